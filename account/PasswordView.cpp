/*
 * Checks the three inputs of a change-password form, sends them to the server and returns to the
 * login screen on success. A failed request leaves the form open.
 */
#include "account/PasswordView.h"

#include "core/ReflectFields.h"
#include "net/UserController.h"
#include "view/ComName.h"

TORVESSA_FIELDS(PasswordView, passCom)

PasswordView* PasswordView::ShowView() { return UIManager::ShowView<PasswordView>(PkgName::Login, ComName::Password); }

namespace {

// The old password's length is tested before the new one is looked at.
std::string ChangeTip(std::string_view account, std::string_view oldPassword, std::string_view newPassword) {
  // Checks run from the top field down and stop at the first failure; an empty return lets the
  // request go out.
  if (account.empty()) return "请输入账号";
  if (accountform::IsShort(account)) return "账号至少6个字符";
  if (oldPassword.empty()) return "请输入旧密码";
  if (accountform::IsShort(oldPassword)) return "密码至少6个字符";
  if (newPassword.empty()) return "请输入新密码";
  if (accountform::IsShort(newPassword)) return "密码至少6个字符";
  return {};
}

}  // namespace

async::Task<void> PasswordView::OnConfirm() {
  const std::string account = accountform::TextOf(accountInput);
  // The shared form's inputs get their own meaning here: passInput holds the old password and
  // passConInput the new one.
  const std::string oldPassword = accountform::TextOf(passInput);
  const std::string newPassword = accountform::TextOf(passConInput);
  const std::string tip = ChangeTip(account, oldPassword, newPassword);
  if (!tip.empty()) {
    PopTip(tip);
    co_return;
  }
  auto alive = weak_from_this();
  const Result result = co_await UserController::ResetPassword(account, oldPassword, newPassword);
  if (!result.IsOk() || alive.expired()) co_return;
  BackToLogin();
  PopTip("修改成功");
}

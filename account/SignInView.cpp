/*
 * Registers the account typed into the form and, on success, returns to the login screen with a
 * notice.
 */
#include "account/SignInView.h"

#include "core/ReflectFields.h"
#include "net/UserController.h"
#include "view/ComName.h"

TORVESSA_FIELDS(SignInView, signInCom)

SignInView* SignInView::ShowView() { return UIManager::ShowView<SignInView>(PkgName::Login, ComName::SignIn); }

async::Task<void> SignInView::OnConfirm() {
  const auto inputs = RegistrationInputs();
  if (!inputs) co_return;
  // Taken before the wait, so a view destroyed meanwhile is not touched afterwards.
  auto alive = weak_from_this();
  const Result result = co_await UserController::Register(inputs->first, inputs->second);
  if (!result.IsOk() || alive.expired()) co_return;
  BackToLogin();
  PopTip("注册成功");
}

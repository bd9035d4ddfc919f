/*
 * Binds the running login to a new account name and password through a single server call. The
 * base form checks the consent before starting OnConfirm, which then validates the inputs, sends
 * them with the current credentials and, on success, updates the user model and closes.
 */
#include "account/BindAccountView.h"

#include "core/ReflectFields.h"
#include "data/UserModel.h"
#include "net/UserController.h"
#include "platform/engine/log.h"
#include "view/ComName.h"

TORVESSA_FIELDS(BindAccountView, signInCom)

BindAccountView* BindAccountView::ShowView() {
  return UIManager::ShowView<BindAccountView>(PkgName::Login, ComName::BindAccount);
}

async::Task<void> BindAccountView::OnConfirm() {
  const auto inputs = RegistrationInputs();
  if (!inputs) co_return;
  if (userModel == nullptr || !userModel->current()) {
    engine::Log::Error("BindAccountView: no account is logged in");
    co_return;
  }
  // Copied into the coroutine's frame, so the credentials stay valid while the call is suspended,
  // even if the model's user changes.
  const User current = *userModel->current();
  // The view can be destroyed during the wait, so this must be tested before userModel or any
  // other member is touched again.
  auto alive = weak_from_this();
  const Result result = co_await UserController::AccountBind(inputs->first, inputs->second, current.account,
                                                                  current.password);
  if (!result.IsOk() || alive.expired()) co_return;
  accountform::SetLogin(*userModel, result);
  Close();
  PopTip("绑定成功");
}

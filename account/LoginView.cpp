/*
 * Wires the four buttons of an entry screen once, when it is created. The handlers keep no state
 * here: the enter button reads the consent from UserModel at each click.
 */
#include "account/LoginView.h"

#include "account/AccountForm.h"
#include "core/ReflectFields.h"
#include "data/UserModel.h"
#include "platform/engine/application.h"
#include "platform/ui/ui.h"
#include "view/ComName.h"

TORVESSA_FIELDS(LoginView, enterBtn, exitBtn, okGButton, priGButton, userModel)

LoginView* LoginView::ShowView() { return UIManager::ShowView<LoginView>(PkgName::Login); }

void LoginView::OnCreate() {
  UIComponent::OnCreate();
  accountform::OnClick(enterBtn, [] {
    if (!UserModel::IsOkPrivacyGlobal()) PopTip(accountform::kConsentTip);
  });
  accountform::OnClick(exitBtn, [] { engine::Application::Quit(); });
  accountform::BindConsentBox(okGButton);
  accountform::OnClick(priGButton, [this] { engine::Application::OpenURL(openUrl); });
  accountform::ShowConsent(okGButton);
}

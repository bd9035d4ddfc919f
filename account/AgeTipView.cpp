/*
 * Shows the age-rating notice: the back button is bound once at creation, and the text is fetched
 * from the App at each activation.
 */
#include "account/AgeTipView.h"

#include "account/AccountForm.h"
#include "core/App.h"
#include "core/ReflectFields.h"
#include "platform/ui/ui.h"
#include "view/ComName.h"

TORVESSA_FIELDS(AgeTipView, tipText, backBtn)

AgeTipView* AgeTipView::ShowView() { return UIManager::ShowView<AgeTipView>(PkgName::Login, ComName::AgeTip); }

void AgeTipView::OnCreate() {
  UIComponent::OnCreate();
  accountform::OnClick(backBtn, [this] { Close(); });
}

void AgeTipView::OnActivate() {
  UIComponent::OnActivate();
  // Without an application object, a temporary App supplies the text.
  if (tipText != nullptr) tipText->SetText(App::Instance != nullptr ? App::Instance->AgeTipText() : App().AgeTipText());
}

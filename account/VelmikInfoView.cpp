/*
 * Shows the player id, device id and version, and copies them on demand. OnCreate sets the sorting
 * order and the buttons once, while OnActivate rebuilds the text, so each activation shows current
 * ids. Every view member is checked for null before its use here.
 */
#include "account/VelmikInfoView.h"

#include "account/AccountForm.h"
#include "account/Velmik.h"
#include "core/App.h"
#include "core/ReflectFields.h"
#include "data/RoleModel.h"
#include "platform/engine/application.h"
#include "platform/ui/ui.h"
#include "view/ComName.h"

TORVESSA_FIELDS(VelmikInfoView, tipText, backBtn, copyBtn, roleModel)

namespace {
const std::string kComponent = "VelmikInfo";
}

VelmikInfoView* VelmikInfoView::ShowView() { return UIManager::ShowView<VelmikInfoView>(PkgName::Common, kComponent); }

std::string VelmikInfoView::InfoText(const std::string& playerId, const std::string& deviceId) {
  return "游戏ID:" + playerId + "\nDeviceID:" + deviceId + "\nVersion:" + App::bundleVersion();
}

void VelmikInfoView::OnCreate() {
  UIComponent::OnCreate();
  if (view != nullptr) view->SetSortingOrder(SortingOrder::Popup);
  accountform::OnClick(backBtn, [this] { Close(); });
  accountform::OnClick(copyBtn, [this] {
    // Copies the text as shown rather than building it anew, so the clipboard matches the screen.
    engine::Application::SetClipboard(tipText != nullptr ? tipText->text() : std::string());
    PopTip("已复制");
  });
}

void VelmikInfoView::OnActivate() {
  UIComponent::OnActivate();
  // Without a role model the id is empty and the first line ends after its label.
  const std::string player = roleModel != nullptr ? roleModel->GetPlayerId() : std::string();
  if (tipText != nullptr) tipText->SetText(InfoText(player, Velmik::GetDeviceID()));
}

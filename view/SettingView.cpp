/*
 * Sets up the settings popup in stages: SetView fits the layout to the channel, OnCreate connects
 * the buttons, and OnActivate refreshes what can change between showings, namely the account
 * state, the toggles and the press count. The toggle handlers write the new value to AudioManager
 * or RoleModel and then call RefreshToggles, which reads the state back instead of keeping a copy
 * here. Actions that lead on to another view, such as the gift code, hide this popup.
 */
#include "view/SettingView.h"

#include <functional>

#include "account/BindAccountView.h"
#include "account/QarvoTools.h"
#include "account/SdkManager.h"
#include "account/Velmik.h"
#include "account/VelmikInfoView.h"
#include "core/App.h"
#include "core/AppHotfix.h"
#include "core/AudioManager.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/RoleModel.h"
#include "data/UserModel.h"
#include "platform/ui/ui.h"
#include "screens/CodeView.h"
#include "view/ConfirmView.h"
#include "view/SaveTip.h"
#include "view/SingleConfirmView.h"

TORVESSA_FIELDS(SettingView, verBtn, qqGroupBtn, musicBtn, effectBtn, logoutBtn, codeBtn, freeAdBtn, privateBtn,
                accountBtn, accountText, userModel, roleModel, viewCtr)

namespace {

constexpr int kVersionClicks = 5;

// Without a running App the channel comes from a default-constructed one, so callers need not
// handle a missing instance.
ChannelID Channel() { return App::Instance != nullptr ? App::Instance->channelID : App().channelID; }

// A toggle shows its state on the first controller of its first child.
void ShowToggle(ui::Button* toggle, bool on) {
  if (toggle == nullptr || toggle->numChildren() == 0) return;
  auto face = std::dynamic_pointer_cast<ui::Component>(toggle->GetChildAt(0));
  // Page 0 is the on face and page 1 the off face.
  if (auto state = face ? face->GetControllerAt(0) : nullptr) state->SetSelectedIndex(on ? 0 : 1);
}

// A null button is passed over, so OnCreate can list the buttons without checking each.
void OnClick(ui::Button* button, std::function<void()> action) {
  if (button != nullptr) button->onClick.Add([action = std::move(action)](ui::InputEvent&) { action(); });
}

// Without a user model the app-level logout still runs.
void Logout(UserModel* user) {
  if (user != nullptr) user->Logout();
  AppHotfix::Logout();
}

}  // namespace

SettingView* SettingView::ShowView(ui::Object* target, ui::PopupDirection direction) {
  return OpenPopup<ui::Component>(classView, ComName::Setting, target, direction);
}

void SettingView::Hide() { popupdetail::Hide(this); }

void SettingView::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  view->SetSortingOrder(SortingOrder::Popup);
  const ChannelID channel = Channel();
  if (verBtn != nullptr) {
    // On other channels the button takes no touches, so its presses never reach OnVersion.
    verBtn->SetTouchable(channel == ChannelID::Velmik || channel == ChannelID::Gorvel);
    verBtn->SetTitle("ver:" + App::bundleVersion());
  }
  if (viewCtr != nullptr)
    viewCtr->SetSelectedIndex(channel == ChannelID::Velmik ? 1 : channel == ChannelID::WeChat ? 2 : 0);
  // The channel's page shows fewer buttons on a shorter panel: the popup is as tall as it.
  if (ui::Object::Ptr bg = view->GetChild("bg")) view->SetSize(view->width(), bg->height());
}

void SettingView::OnCreate() {
  UIComponent::OnCreate();
  OnClick(verBtn, [this] { OnVersion(); });
  OnClick(qqGroupBtn, [this] {
    SingleConfirmView::ShowViewCenter(qqGroupBtn, "确定加入\n官方QQ群?", [this] {
      const std::string key = App::Instance != nullptr ? App::Instance->QQCode() : App().QQCode();
      SdkManager::Instance()->qarvoTools().JoinQQGroup(key);
      Hide();
    }, ui::PopupDirection::Up);
  });
  OnClick(effectBtn, [this] {
    // The setter's result tells whether the new value was stored; false brings up the retry tip.
    TipUnsaved(AudioManager::SetEffectMute(!AudioManager::IsEffectMute()), "设置");
    RefreshToggles();
  });
  OnClick(musicBtn, [this] {
    TipUnsaved(AudioManager::SetMusicMute(!AudioManager::IsMusicMute()), "设置");
    RefreshToggles();
  });
  OnClick(freeAdBtn, [this] {
    // Without a role model nothing is stored and the toggle reads as off.
    if (roleModel != nullptr) roleModel->SetFreeAdSetting(!roleModel->GetFreeAdSetting());
    RefreshToggles();
  });
  OnClick(logoutBtn, [this] {
    SingleConfirmView::ShowWarn(logoutBtn, "确定登出?", [this] { OnLogout(); }, ui::PopupDirection::Up);
  });
  OnClick(codeBtn, [this] {
    CodeView::ShowView();
    Hide();
  });
  OnClick(privateBtn, [this] {
    Velmik::OpenPersonalPrivacySettingWindow();
    Hide();
  });
  OnClick(accountBtn, [this] {
    if (userModel != nullptr && userModel->IsBindAccount()) {
      PopTip("已绑定账号");
      return;
    }
    BindAccountView::ShowView();
    Hide();
  });
}

void SettingView::OnActivate() {
  UIComponent::OnActivate();
  const bool bound = userModel != nullptr && userModel->IsBindAccount();
  if (accountBtn != nullptr) accountBtn->SetTitle(bound ? "已绑定账号" : "未绑定账号");
  if (accountText != nullptr) {
    accountText->SetVisible(bound);
    accountText->SetText(bound ? userModel->account() : std::string());
  }
  // Presses count per showing: four now and one after reopening do not add up to five.
  verClickNum = 0;
  RefreshToggles();
}

void SettingView::RefreshToggles() {
  // The mute flags are inverted for display, so a muted channel gives page 1; the voucher setting
  // is shown as it is.
  ShowToggle(effectBtn, !AudioManager::IsEffectMute());
  ShowToggle(musicBtn, !AudioManager::IsMusicMute());
  ShowToggle(freeAdBtn, roleModel != nullptr && roleModel->GetFreeAdSetting());
}

void SettingView::OnVersion() {
  // The exact match lets just the fifth press through; a sixth in the same showing does nothing.
  if (++verClickNum != kVersionClicks) return;
  VelmikInfoView::ShowView();
  Hide();
}

void SettingView::OnLogout() {
  if (userModel != nullptr && userModel->IsVisitor()) {
    // The confirmation can outlast this popup's showing, which ends below, so its action captures
    // the model pointer and not this. A visitor is asked twice: by the warning popup and then
    // here.
    UserModel* user = userModel;
    ConfirmView::ShowView()
        ->SetTitle("登出游客账号")
        ->SetDesc(StringExtension::Red("确定登出游客账号？\n登出后账号将无法继续登录。"))
        ->SetConfirmAction([user] { Logout(user); });
  } else {
    Logout(userModel);
  }
  Hide();
}

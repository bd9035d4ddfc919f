/*
 * Runs a popup button through loading, offering and playing a rewarded video. Opening it stores
 * the caller's callback in a static slot; activation then starts a repeating refresh that reads
 * the advert manager's state, picks the page and text, and starts a load when nothing is ready,
 * busy or cooling down. A press stops the refresh, hides the popup after a short delay and plays
 * the video, whose result empties the slot and runs the callback. The cool-down time is shared
 * between the refresh and the end of play.
 */
#include "view/ADConfirmView.h"

#include <utility>

#include "account/AdSdkManager.h"
#include "account/SdkManager.h"
#include "core/App.h"
#include "core/GameModel.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "core/TimeExtenstion.h"
#include "data/RoleModel.h"
#include "data/UserModel.h"
#include "net/BaseController.h"
#include "net/Http.h"
#include "net/RoleController.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(ADConfirmView, viewCtr, userModel, roleModel)

namespace {

constexpr float kRefreshInterval = 0.1f;
constexpr float kClickDelay = 0.09f;
constexpr float kLoadTimeout = 30;

AdSdkManager& Ad() { return SdkManager::Instance()->adSdk(); }

// In milliseconds, to match CDTime and the division by 1000 in the countdown.
int64_t NowMs() { return TimeExtenstion::GetNowTime(true); }

// The player id, the access token as the advert's extra data, and a 30 s lock.
void ShowVideo(const UserModel* user, std::function<void(bool)> result) {
  // Refresh uses this call with an empty result to start a load, and Play uses it with a result to
  // show the video. Without a user the id is sent as an empty text.
  Ad().ShowVideo("", user != nullptr ? user->GetUserId() : std::string(), BaseController::GetAccessToken(),
                 std::move(result), kLoadTimeout);
}

}  // namespace

void ADConfirmView::ClaimReward(ui::Object* button, const std::string& desc, std::function<void(bool)> claim,
                                bool center) {
  if (!claim) return;
  const RoleModel* role = GameModel::Get<RoleModel>();
  if (role != nullptr && role->HasAdFree() && role->GetFreeAdSetting()) {
    claim(false);
    return;
  }
  // claim is captured by value at both levels because these callbacks run after ClaimReward has
  // returned.
  auto afterAdvert = [claim](bool) { RoleController::TryGetAdFree([claim] { claim(true); }); };
  if (center)
    ShowViewCenter(button, desc, afterAdvert, ui::PopupDirection::Up);
  else
    ShowView(button, desc, afterAdvert, false);
}

int64_t ADConfirmView::CDTime() {
  const bool velmik = App::Instance != nullptr && App::Instance->channelID == ChannelID::Velmik;
  return velmik ? 30000 : 10000;
}

ADConfirmView* ADConfirmView::Open(ui::Object* target, std::function<void(bool)> cb, ui::PopupDirection direction) {
  // One slot serves the whole class, so opening again replaces a callback that has not run yet.
  callback = std::move(cb);
  return OpenPopup<ui::Button>(classView, ComName::ADConfirm, target, direction);
}

ADConfirmView* ADConfirmView::ShowView(ui::Object* target, const std::string& desc, std::function<void(bool)> cb,
                                       bool isRight) {
  ADConfirmView* popup = Open(target, std::move(cb), ui::PopupDirection::Down);
  if (popup == nullptr) return nullptr;
  if (isRight)
    UIManager::RightToRight(target, popup->view, true);
  else
    UIManager::LeftToLeft(target, popup->view, true);
  popup->view->SetY(popup->view->y() + 20);
  popup->SetDesc(desc);
  return popup;
}

ADConfirmView* ADConfirmView::ShowViewCenter(ui::Object* target, const std::string& desc,
                                             std::function<void(bool)> cb, ui::PopupDirection direction) {
  ADConfirmView* popup = Open(target, std::move(cb), direction);
  if (popup == nullptr) return nullptr;
  popup->CenterX(target, 0);
  popup->SetDesc(desc);
  return popup;
}

void ADConfirmView::SetDesc(const std::string& desc) {
  // Kept because Refresh overwrites the view's text with the countdown or the network message and
  // needs the original to put back.
  tempDesc = desc;
  view->SetText(desc);
}

void ADConfirmView::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  view->onClick.Add([this](ui::InputEvent&) { OnClick(); });
}

void ADConfirmView::OnActivate() {
  UIComponent::OnActivate();
  // Sets page and text at once instead of leaving them stale until the first tick.
  Refresh();
  GetTimerClock()->SetIntervalUpdate(kRefreshInterval).OnUpdate([this] { Refresh(); });
}

int ADConfirmView::Page() const { return viewCtr != nullptr ? viewCtr->selectedIndex() : 0; }

void ADConfirmView::SetPage(int page) {
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(page);
}

// The order of the tests is the priority: no network, video ready, manager busy, cooling down, and
// only then a new load.
void ADConfirmView::Refresh() {
  if (!Http::ConnectNetwork()) {
    view->SetText(StringExtension::Red("网络异常\n请检查网络\n重新再试"));
    SetPage(0);
    return;
  }
  AdSdkManager& ad = Ad();
  if (ad.HasVideoLoaded()) {
    // The text is written only on entering the page, which also clears a countdown left from page
    // 2.
    if (Page() != 1) view->SetText(tempDesc);
    SetPage(1);
    return;
  }
  if (ad.mIsIniting || ad.mIsInitingVideo || ad.mIsPlayVideoLoading || ad.hasVideoLoaded) {
    if (Page() != 0) view->SetText(tempDesc);
    SetPage(0);
    return;
  }
  const int64_t now = NowMs();
  // While the manager holds an error time, its own value replaces the popup's on each refresh.
  if (ad.errorAdTime != 0) lastLoadTime = ad.GetErrorAdTime();
  if (now < lastLoadTime) {
    SetPage(2);
    // Rounds so that 0 is never shown: 2500 ms left gives 2 + 1 = 3, and 1 ms gives 1.
    view->SetText("请" + std::to_string((lastLoadTime - now) / 1000 + 1) + "秒\n后再试");
    return;
  }
  SetPage(0);
  view->SetText(tempDesc);
  // Set before the load starts, so the tick 0.1 s later cannot start another. With a 10 s wait, a
  // load at 50000 blocks the next until 60000.
  lastLoadTime = now + CDTime();
  ShowVideo(userModel, nullptr);
}

void ADConfirmView::OnClick() {
  // Must come before Delay, whose timer is tracked as well and would be killed with the others.
  ClearAllTimerClock();
  Delay(kClickDelay, [this] {
    popupdetail::Hide(this);
    // Tested when the delay ends, as the state may have changed since the press. Neither message
    // branch runs the stored callback.
    if (!Ad().HasVideoLoaded()) {
      PopTip(StringExtension::Red("广告填充中，请稍后再试。"));
    } else if (!Http::ConnectNetwork()) {
      PopTip(StringExtension::Red("网络异常，请检查网络后重新再试"));
    } else {
      Play();
    }
  });
}

void ADConfirmView::Play() {
  // The popup may be gone when the video ends, so it is held weakly; the static callback runs
  // either way.
  ShowVideo(userModel, [weak = weak_from_this()](bool isOk) {
    if (auto self = weak.lock()) {
      auto& popup = static_cast<ADConfirmView&>(*self);
      popup.SetPage(0);
      popup.lastLoadTime = NowMs() + CDTime();
    }
    // The slot is emptied before the call, so a callback that opens this popup again keeps its new
    // entry, and a second report finds nothing to run.
    if (auto cb = std::exchange(callback, nullptr)) cb(isOk);
  });
}

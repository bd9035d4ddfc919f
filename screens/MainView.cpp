/*
 * Keeps the main overlay's counters current and starts the periodic server requests behind it.
 * Model events drive the counters and tips; timers and OnFrame drive the daily-reset, mail,
 * balloon and re-layout checks. Each check tests its condition and then spawns a coroutine, which
 * raises a flag for as long as its request runs. The daily-reset, VIP and balloon requests exclude
 * one another through CanRequest, while the mail poll has a flag of its own. The diamond advert
 * runs apart from these, in a static coroutine that needs no view and can lead on to MakeUpView.
 */
#include "screens/MainView.h"

#include <string>

#include "core/AudioManager.h"
#include "core/EventCenter.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "core/TimeExtenstion.h"
#include "data/RoleModel.h"
#include "data/SysGlobal.h"
#include "data/SysResource.h"
#include "data/SysVip.h"
#include "net/EmailController.h"
#include "net/Http.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "screens/BallView.h"
#include "screens/MakeUpView.h"
#include "screens/MenuView.h"
#include "view/ADConfirmView.h"
#include "view/TipConfirmView.h"
#include "view/VipDescView.h"

TORVESSA_FIELDS(MainView, freeAdBtn, goldBtn, diaBtn, ballBtn, vipBtn, t0, t1, roleModel)

namespace {

// These are seconds. The balloon interval and the re-layout delay are counted down in OnFrame by
// frame time; the others are handed to timers.
constexpr float kWeeInterval = 10;
constexpr float kEmailInterval = 150;
constexpr float kVipDelay = 1;
constexpr float kBalloonInterval = 1;
constexpr float kRelayoutDelay = 1;

// A null button is skipped, so an action may use its own button without testing it, as the ballBtn
// handler does.
void OnClick(ui::Button* button, std::function<void()> action) {
  if (button != nullptr) button->onClick.Add([action = std::move(action)](ui::InputEvent&) { action(); });
}

void SetTitle(ui::Button* button, int32_t value) {
  if (button != nullptr) button->SetTitle(std::to_string(value));
}

}  // namespace

MainView* MainView::ShowView() { return UIManager::ShowView<MainView>("Main", "Main", true, false); }

// The first record whose score lies above the experience is the level not yet reached, so the one
// below it is returned. With levels 1, 2, 3 at scores 0, 100, 300, an experience of 150 gives 2,
// exactly 100 also gives 2, and 300 or more runs off the loop and gives 3. The table must
// therefore be sorted by rising score, with levels that go up by one.
std::optional<int32_t> MainView::VipLevelOf(int32_t experience) {
  const auto& list = SysVipController::GetList();
  if (list.empty()) return std::nullopt;
  for (const SysVip& record : list)
    if (record.score > experience) return record.level - 1;
  return list.back().level;
}

ui::Component* MainView::GetRedManager() const { return goldBtn; }

// A further call restarts the delay, so a run of resize events ends in one re-layout, a second
// after the last of them.
void MainView::ResetTime() {
  changed = true;
  resettime = kRelayoutDelay;
}

// ---- hooks ----

void MainView::OnCreate() {
  UIComponent::OnCreate();
  OnClick(vipBtn, [this] { VipDescView::ShowView(vipBtn); });
  OnClick(ballBtn, [this] {
    // Hiding the button also lets CheckBalloon work again, since it does nothing while the button
    // is visible.
    ballBtn->SetVisible(false);
    BallView::ShowView();
  });
  OnClick(diaBtn, [this] { OnDiaAdClick(); });
  OnClick(freeAdBtn, [this] { OnFreeAdClick(); });
  // The handler is not removed from the root, which can outlive this view; the weak reference
  // turns a late resize into a no-op.
  ui::Root::inst().onSizeChanged.Add([self = weak_from_this()](ui::Root&) {
    if (auto view = self.lock()) static_cast<MainView&>(*view).ResetTime();
  });
}

void MainView::OnActivate() {
  AudioManager::PlayMusic("背景音乐", 1);
  UIComponent::OnActivate();
  EventCenter::AddListener(GameEvent::goldChange, EventCenter::Method(this, &MainView::OnGoldChange));
  EventCenter::AddListener(GameEvent::diaChange, EventCenter::Method(this, &MainView::OnDiaChange));
  EventCenter::AddListener(GameEvent::adFreeChange, EventCenter::Method(this, &MainView::OnAdFreeChange));
  EventCenter::AddListener(GameEvent::itemChange, EventCenter::Method(this, &MainView::OnItemChange));
  EventCenter::AddListener(GameEvent::vipLevelChange, EventCenter::Method(this, &MainView::OnVipChange));
  EventCenter::AddListener(GameEvent::adScoreChange, EventCenter::Method(this, &MainView::OnVipChange));
  // The counters are filled by hand because changes made while the view was inactive reached no
  // listener.
  OnVipChange();
  OnGoldChange();
  OnDiaChange();
  // On its creation the menu looks this view up and hangs its badges on goldBtn, so it is opened
  // from here.
  MenuView::ShowView();
  GetTimerClock()->SetIntervalUpdate(kWeeInterval).OnUpdate([this] {
    // lastWeeTime serves as a due time: once the clock reaches it, the reset is requested again at
    // each tick until the model holds a later value.
    if (roleModel != nullptr && TimeExtenstion::GetNowTime(true) >= roleModel->main().lastWeeTime) CheckWee();
  });
  UpdateEmailList();
  GetTimerClock()->SetIntervalUpdate(kEmailInterval).OnUpdate([this] { UpdateEmailList(); });
  if (ballBtn != nullptr) ballBtn->SetVisible(false);
  OnAdFreeChange();
  Delay(kVipDelay, [this] { CheckVip(); });
}

void MainView::OnDeactivate() {
  AudioManager::StopBgm();
  UIComponent::OnDeactivate();
  // Keep this list in step with OnActivate. OnVipChange listens to two events and has to be taken
  // off both.
  EventCenter::RemoveListener(GameEvent::goldChange, EventCenter::Method(this, &MainView::OnGoldChange));
  EventCenter::RemoveListener(GameEvent::diaChange, EventCenter::Method(this, &MainView::OnDiaChange));
  EventCenter::RemoveListener(GameEvent::adFreeChange, EventCenter::Method(this, &MainView::OnAdFreeChange));
  EventCenter::RemoveListener(GameEvent::itemChange, EventCenter::Method(this, &MainView::OnItemChange));
  EventCenter::RemoveListener(GameEvent::vipLevelChange, EventCenter::Method(this, &MainView::OnVipChange));
  EventCenter::RemoveListener(GameEvent::adScoreChange, EventCenter::Method(this, &MainView::OnVipChange));
}

void MainView::OnFrame() {
  const float dt = engine::Time::deltaTime();
  // ballTime starts at 0, so the first frame already checks. The interval is set afresh instead of
  // added, so one long frame causes one check and not several.
  ballTime -= dt;
  if (ballTime <= 0) {
    ballTime = kBalloonInterval;
    CheckBalloon();
  }
  if (!changed) return;
  resettime -= dt;
  if (resettime <= 0) {
    changed = false;
    UIManager::ResetAllViewMakeFullScreen();
  }
}

// ---- background duties ----

bool MainView::CanRequest() const {
  // One raised flag blocks the three requests alike. Testing roleModel here lets CheckVip use it
  // without a test of its own.
  return !freesWee6 && !freshVip && !freshBalling && roleModel != nullptr && Http::ConnectNetwork();
}

void MainView::CheckWee() {
  if (CanRequest()) async::Spawn(FreshWee(), "MainView.FreshWee");
}

void MainView::CheckVip() {
  if (!CanRequest()) return;
  // The level worked out here only decides whether to ask. It is never written to the model, and
  // an empty table asks nothing.
  const auto level = VipLevelOf(roleModel->GetItemNum(SysResourceController::GetAdScoreSysId()));
  if (level && *level != roleModel->main().vip) async::Spawn(FreshVip(), "MainView.FreshVip");
}

void MainView::CheckBalloon() {
  if (roleModel == nullptr || (ballBtn != nullptr && ballBtn->visible())) return;
  // Before lastBalloonTime nothing happens. After it, type 0 means there is no balloon yet and one
  // is requested; another type plays t0, unless the balloon screen is already open.
  const Role& role = roleModel->main();
  if (TimeExtenstion::GetNowTime(true) < role.lastBalloonTime) return;
  if (role.ballonType == 0) {
    if (CanRequest()) async::Spawn(GetBalloon(), "MainView.GetBalloon");
  } else if (!IsShowing(ComName::Ball) && t0 != nullptr) {
    t0->Play();
  }
}

void MainView::UpdateEmailList() {
  if (!checkingEmail && Http::ConnectNetwork()) async::Spawn(GetEmailList(), "MainView.UpdateEmailList");
}

// Each request clears its flag whatever the answer; the answer reaches the models as changes.
async::Task<void> MainView::FreshWee() {
  // The view may be gone when the answer comes, so the flag is cleared only if the weak reference
  // still holds. The three coroutines below follow the same pattern.
  auto alive = weak_from_this();
  freesWee6 = true;
  co_await RoleController::FreshWee();
  if (!alive.expired()) freesWee6 = false;
}

async::Task<void> MainView::FreshVip() {
  auto alive = weak_from_this();
  freshVip = true;
  co_await RoleController::FreshVip();
  if (!alive.expired()) freshVip = false;
}

async::Task<void> MainView::GetBalloon() {
  auto alive = weak_from_this();
  freshBalling = true;
  co_await RoleController::GetBalloon();
  if (!alive.expired()) freshBalling = false;
}

async::Task<void> MainView::GetEmailList() {
  auto alive = weak_from_this();
  checkingEmail = true;
  co_await EmailController::GetList();
  if (!alive.expired()) checkingEmail = false;
}

// ---- counters and tips ----

void MainView::OnGoldChange() {
  if (roleModel != nullptr) SetTitle(goldBtn, roleModel->GetItemNum(SysResourceController::GetGoldSysId()));
}

void MainView::OnDiaChange() {
  if (roleModel != nullptr) SetTitle(diaBtn, roleModel->GetItemNum(SysResourceController::GetDiaSysId()));
}

void MainView::OnVipChange() {
  if (roleModel != nullptr) SetTitle(vipBtn, roleModel->main().vip);
}

void MainView::OnAdFreeChange() {
  if (freeAdBtn == nullptr || roleModel == nullptr) return;
  const int32_t vouchers = roleModel->GetItemNum(SysResourceController::GetAdFreeSysId());
  if (vouchers <= 0) {
    freeAdBtn->SetVisible(false);
    return;
  }
  freeAdBtn->SetVisible(true);
  if (t1 == nullptr) return;
  // A single voucher restarts t1 and lets it run. With two or more it is started and stopped
  // within this call, so it does not go on playing.
  if (vouchers == 1) {
    t1->Stop();
    freeAdBtn->SetAlpha(0);
    t1->Play();
  } else {
    freeAdBtn->SetAlpha(0);
    t1->Play();
    t1->Stop();
  }
}

void MainView::OnItemChange(int32_t sysId, int32_t num) {
  // num is the change and not the total, so spending an item shows no tip.
  if (num <= 0) return;
  const SysResource* resource = SysResourceController::GetBySysId(sysId);
  if (resource == nullptr) {
    engine::Log::Warning("MainView: no resource " + std::to_string(sysId) + " for the item tip");
    return;
  }
  const std::string text = resource->name + "+" + std::to_string(num);
  if (sysId == SysResourceController::GetGoldSysId())
    PopTip(StringExtension::Gold(text));
  else if (sysId == SysResourceController::GetDiaSysId())
    PopTip(StringExtension::BlueDia(text));
  else
    PopTip(text);
  // CheckVip reads the total from roleModel, which must already include this gain.
  if (sysId == SysResourceController::GetAdScoreSysId()) CheckVip();
}

void MainView::OnFreeAdClick() {
  if (roleModel == nullptr) return;
  const int32_t vouchers = roleModel->GetItemNum(SysResourceController::GetAdFreeSysId());
  const std::string text = "免广告\n可免去观看视频广告\n剩余" + StringExtension::Green(std::to_string(vouchers)) + "次";
  TipConfirmView::ShowViewGlobal(freeAdBtn, text, 400, 200, ui::PopupDirection::Down, ui::Align::Center);
}

// ---- diamond advert ----

void MainView::OnDiaAdClick() {
  if (roleModel == nullptr) return;
  const int32_t left = roleModel->main().adStoneNum;
  if (left < 1) {
    PopTip("今日钻石广告已用完");
    return;
  }
  // The two adStoneNum fields differ: the role's is what is left today, the global one is the
  // limit. With 3 left of 5 the text ends in "3/5".
  const SysGlobal& global = SysGlobalController::main();
  const std::string desc = "观看广告领\n" + StringExtension::BlueDia(std::to_string(global.adStoneRewardNum) + "钻石") +
                           "\n次数" + StringExtension::Green(std::to_string(left)) + "/" +
                           std::to_string(global.adStoneNum);
  // The callback captures nothing and calls a static coroutine, so a claim can finish after this
  // view has gone.
  ADConfirmView::ClaimReward(
      diaBtn, desc, [](bool makeUp) { async::Spawn(GetAdStoneReward(makeUp), "MainView.GetAdStoneReward"); }, false);
}

async::Task<void> MainView::GetAdStoneReward(bool makeUp) {
  const Result result = co_await RoleController::GetAdStoneReward();
  if (result.IsOk())
    PlayEffect("领取", 1);
  else if (makeUp)
    MakeUpView::ShowView(result);
}

/*
 * Takes a draw from button press to reward: it shows what the free draws still offer, checks the
 * cost on the client, sends the draw and hands the answer to roleModel. FreshFree is where the
 * free displays are decided: it reads the count and cooldown from roleModel, picks a page and,
 * while the draw cools down, starts a timer whose TickFree returns to FreshFree at zero.
 * Activation, the daily reset and draw changes lead there as well. Both pools share this code
 * through Pool, and free and paid kinds end in the same Draw coroutine. FreshFree copies its state
 * from roleModel, so the model must be updated first.
 */
#include "screens/LuckyDrawView.h"

#include <array>
#include <string>

#include "core/EventCenter.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "core/TimeExtenstion.h"
#include "data/RoleModel.h"
#include "data/SysLuckyDraw.h"
#include "data/SysResource.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "screens/LuckRankView.h"
#include "screens/UnLuckRankView.h"
#include "view/ComName.h"
#include "view/TipConfirmView.h"

TORVESSA_FIELDS(LuckyDrawView, luckRankBtn, unluckRankBtn, goldCom, diaCom, goldProBtn, freeBtnGold, singleBtnGold,
                tenBtnGold, freeTimesGold, freeTimeGold, viewCtrGold, diaProBtn, freeBtnDia, singleBtnDia, tenBtnDia,
                freeTimesDia, freeTimeDia, viewCtrDia, roleModel)

// The fields of one pool's free draw.
struct LuckyDrawView::Pool {
  // The members are pointers to members of the view, so one constant per pool says where its
  // fields lie and this->*pool.timer picks the field from the view at hand.
  int32_t freeKind;
  ui::TextField* LuckyDrawView::*freeTimes;
  ui::TextField* LuckyDrawView::*freeTime;
  ui::Controller* LuckyDrawView::*viewCtr;
  std::optional<LuckyDraw> LuckyDrawView::*freeDraw;
  TimerRef LuckyDrawView::*timer;
};

namespace {

// Free-draw display pages.
constexpr int kCoolingDown = 0, kReady = 1, kUsedUp = 2;

// The pool constants have static storage, and the timer callbacks rely on it: they keep a
// reference to the pool after FreshFree has returned.
const LuckyDrawView::Pool kGold{LuckyDrawView::kGoldFree,    &LuckyDrawView::freeTimesGold,
                                &LuckyDrawView::freeTimeGold, &LuckyDrawView::viewCtrGold,
                                &LuckyDrawView::freeGoldDraw, &LuckyDrawView::goldTimer};
const LuckyDrawView::Pool kDia{LuckyDrawView::kDiaFree,    &LuckyDrawView::freeTimesDia,
                               &LuckyDrawView::freeTimeDia, &LuckyDrawView::viewCtrDia,
                               &LuckyDrawView::freeDiaDraw, &LuckyDrawView::diaTimer};

// A pool without stored state counts as not cooling down. The end is exclusive: when the clock
// equals endtime the draw is ready.
bool CoolingDown(const std::optional<LuckyDraw>& draw) {
  return draw && TimeExtenstion::GetNowTime(true) < draw->endtime;
}

}  // namespace

LuckyDrawView* LuckyDrawView::ShowView() { return UIManager::PushView<LuckyDrawView>(PkgName::Main, ComName::LuckyDraw); }

// A free kind passes even with a null role, while a paid kind with a null role fails and shows the
// tip. If the resource record is missing, the tip appears without a name.
bool LuckyDrawView::CheckCost(const SysLuckyDraw& kind, const RoleModel* role) {
  if (kind.free || (role != nullptr && role->IsCost(kind.costId, kind.costNum))) return true;
  const SysResource* resource = SysResourceController::GetBySysId(kind.costId);
  PopTip(StringExtension::Red((resource != nullptr ? resource->name : std::string()) + "不足"));
  return false;
}

void LuckyDrawView::OnCreate() {
  UIComponent::OnCreate();
  AutoBindGObject(this, goldCom);
  AutoBindGObject(this, diaCom);
  // The handlers below copy this lambda, because they run after OnCreate has returned. The text
  // comes from the pool's free kind, whose record speaks for the whole pool here.
  auto odds = [](ui::Component* target, int32_t kind) {
    const SysLuckyDraw* record = SysLuckyDrawController::GetBySysId(kind);
    TipConfirmView::ShowView(target, record != nullptr ? record->desc : std::string());
  };
  if (goldProBtn != nullptr) goldProBtn->onClick.Add([this, odds](ui::InputEvent&) { odds(goldCom, kGoldFree); });
  if (diaProBtn != nullptr) diaProBtn->onClick.Add([this, odds](ui::InputEvent&) { odds(diaCom, kDiaFree); });
  if (freeBtnGold != nullptr) freeBtnGold->onClick.Add([this](ui::InputEvent&) { OnFree(kGold); });
  if (freeBtnDia != nullptr) freeBtnDia->onClick.Add([this](ui::InputEvent&) { OnFree(kDia); });
  const std::array<std::pair<ui::Button*, int32_t>, 4> paid{
      {{singleBtnGold, kGoldSingle}, {tenBtnGold, kGoldTen}, {singleBtnDia, kDiaSingle}, {tenBtnDia, kDiaTen}}};
  // The init-capture gives each handler its own copy of the kind; the loop variable is gone by the
  // time of a click.
  for (auto [button, kind] : paid)
    if (button != nullptr)
      button->onClick.Add([this, kind = kind](ui::InputEvent&) { async::Spawn(Draw(kind), "LuckyDrawView.Draw"); });
  if (luckRankBtn != nullptr) luckRankBtn->onClick.Add([](ui::InputEvent&) { LuckRankView::ShowView(); });
  if (unluckRankBtn != nullptr) unluckRankBtn->onClick.Add([](ui::InputEvent&) { UnLuckRankView::ShowView(); });
}

void LuckyDrawView::OnActivate() {
  UIComponent::OnActivate();
  EventCenter::AddListener(GameEvent::luckyDrawChange, EventCenter::Method(this, &LuckyDrawView::OnLuckyDrawChange));
  EventCenter::AddListener(GameEvent::weeTimeChange, EventCenter::Method(this, &LuckyDrawView::DailyRewardChange));
  DailyRewardChange();
}

void LuckyDrawView::OnDeactivate() {
  // With the references emptied, the FreshFree of the next activation finds no old timer to kill.
  goldTimer = {};
  diaTimer = {};
  UIComponent::OnDeactivate();
  EventCenter::RemoveListener(GameEvent::luckyDrawChange,
                              EventCenter::Method(this, &LuckyDrawView::OnLuckyDrawChange));
  EventCenter::RemoveListener(GameEvent::weeTimeChange, EventCenter::Method(this, &LuckyDrawView::DailyRewardChange));
}

void LuckyDrawView::DailyRewardChange() {
  FreshFree(kGold);
  FreshFree(kDia);
}

void LuckyDrawView::OnLuckyDrawChange(const reflect::Json& data) {
  if (!data.is_array()) return;
  for (const reflect::Json& pool : data) {
    // The message only tells which pool to refresh; the numbers come from roleModel. An entry
    // without a sysId becomes 0, which matches no kind, and paid kinds are passed over.
    const int32_t sysId = pool.is_object() && pool.contains("sysId") ? reflect::ToInt32(pool["sysId"]) : 0;
    if (sysId == kDiaFree) FreshFree(kDia);
    if (sysId == kGoldFree) FreshFree(kGold);
  }
}

void LuckyDrawView::FreshFree(const Pool& pool) {
  // The running countdown is dropped before anything else, so repeated refreshes leave one timer
  // per pool and the early returns below leave none.
  TimerRef& timer = this->*pool.timer;
  if (timer) TimerManager::Kill(timer);
  timer = {};
  const SysLuckyDraw* kind = SysLuckyDrawController::GetBySysId(pool.freeKind);
  const int32_t used = roleModel != nullptr ? roleModel->GetDrawNum(pool.freeKind) : 0;
  // An unknown kind has a total of 0. With freeNum 5 and 2 draws used the text is "3/5"; at 5 used
  // it is "0/5" and the used-up page is shown whatever the cooldown says.
  const int32_t total = kind != nullptr ? kind->freeNum : 0;
  if (ui::TextField* times = this->*pool.freeTimes)
    times->SetText(std::to_string(total - used) + "/" + std::to_string(total));
  ui::Controller* page = this->*pool.viewCtr;
  if (used == total) {
    if (page != nullptr) page->SetSelectedIndex(kUsedUp);
    return;
  }
  std::optional<LuckyDraw>& draw = this->*pool.freeDraw;
  const LuckyDraw* state = roleModel != nullptr ? roleModel->GetLuckyDraw(pool.freeKind) : nullptr;
  // A copy is kept, so TickFree and OnFree can test the cooldown without asking the model again.
  draw = state != nullptr ? std::optional<LuckyDraw>(*state) : std::nullopt;
  if (!CoolingDown(draw)) {
    if (page != nullptr) page->SetSelectedIndex(kReady);
    return;
  }
  if (page != nullptr) page->SetSelectedIndex(kCoolingDown);
  timer = GetTimerClock();
  timer->SetIntervalUpdate(1).OnStart([this, &pool] { TickFree(pool); }).OnUpdate([this, &pool] { TickFree(pool); });
}

void LuckyDrawView::TickFree(const Pool& pool) {
  const std::optional<LuckyDraw>& draw = this->*pool.freeDraw;
  // The times are in milliseconds and the division cuts to whole seconds: 65500 ms left shows as
  // 65.
  const int64_t left = draw ? (draw->endtime - TimeExtenstion::GetNowTime(true)) / 1000 : 0;
  if (ui::TextField* text = this->*pool.freeTime) text->SetText(TimeExtenstion::GetTimeFormatBySecondLow(left));
  if (left <= 0) FreshFree(pool);
}

void LuckyDrawView::OnFree(const Pool& pool) {
  if (CoolingDown(this->*pool.freeDraw)) return PopTip("冷却中，请稍后再试");
  async::Spawn(Draw(pool.freeKind), "LuckyDrawView.Draw");
}

async::Task<void> LuckyDrawView::Draw(int32_t sysId) {
  const SysLuckyDraw* kind = SysLuckyDrawController::GetBySysId(sysId);
  if (kind == nullptr) {
    engine::Log::Warning("LuckyDrawView: no draw kind " + std::to_string(sysId));
    co_return;
  }
  if (!CheckCost(*kind, roleModel)) co_return;
  // The view can be destroyed while the request runs. The weak reference is tested before
  // roleModel is read, since that member would be gone with the view.
  auto alive = weak_from_this();
  const Result result = co_await RoleController::LuckyDraw(sysId, true);
  if (!result.IsOk() || alive.expired() || roleModel == nullptr) co_return;
  const reflect::Json* pools = result.GetData(GameEvent::luckyDrawChange);
  const reflect::Json* rewards = result.GetData(GameEvent::luckyDrawResult);
  // An answer that lacks either part is passed on as a null JSON value, so the model is told of
  // the draw in any case.
  roleModel->LuckyDrawResult(pools != nullptr ? *pools : reflect::Json(), rewards != nullptr ? *rewards : reflect::Json(),
                             true);
}

/*
 * Works out the red badge counts and announces them. Role, draw, hero, achievement and mail
 * events, weeTimeChange and a polling timer start the rules; a rule reads current state from
 * roleModel or emailModel and passes its result to ChangeMainRedPoint, which stores it in
 * redPointDict and broadcasts the key. RedPointView reads a count back through the callback set on
 * registration. A rule whose model is null leaves its badge as it was.
 */
#include "data/RedPointModel.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "core/EventCenter.h"
#include "core/ReflectFields.h"
#include "core/TimeExtenstion.h"
#include "core/Utility.h"
#include "data/EmailModel.h"
#include "data/RoleModel.h"
#include "data/SysActive.h"
#include "data/SysGlobal.h"
#include "data/SysLuckyDraw.h"
#include "platform/engine/log.h"
#include "view/RedPointView.h"

TORVESSA_FIELDS(RedPointModel, redPointDict, roleModel, emailModel)

namespace {

using Json = reflect::Json;

constexpr int64_t kOneHourMs = 3600000;
// A pool outside this list never lights the draw badge.
constexpr int32_t kCardPools[] = {1, 4};
constexpr int32_t kAchiCategories[] = {1, 2, 3, 4};
// Upper bound on the turrets the squad is asked to hold: owning 8 still asks for 5.
constexpr size_t kMaxSquadNeed = 5;

bool HasAnyKey(const Json& data, std::initializer_list<std::string_view> keys) {
  return std::any_of(keys.begin(), keys.end(), [&](std::string_view key) { return data.contains(key); });
}

int32_t Flag(bool on) { return on ? 1 : 0; }

}  // namespace

// ---- registration ----

const std::array<RedPointModel::Subscription, 11>& RedPointModel::Subscriptions() {
  // Registration and removal both walk this table, so the two stay in step.
  static const std::array<Subscription, 11> kSubscriptions{{
      {GameEvent::roleChange, &RedPointModel::RoleChange},
      {GameEvent::itemsChange, &RedPointModel::ItemsChange},
      {GameEvent::luckyDrawChange, &RedPointModel::LuckyDrawChange},
      {GameEvent::heroesChange, &RedPointModel::HeroesChange},
      {GameEvent::heroChange, &RedPointModel::HeroChange},
      {GameEvent::achiDone, &RedPointModel::AchiDone},
      {GameEvent::emailListChange, &RedPointModel::OnEmailChange},
      {GameEvent::emailAddChange, &RedPointModel::OnEmailChange},
      {GameEvent::emailReadChange, &RedPointModel::OnEmailChange},
      {GameEvent::emailGetChange, &RedPointModel::OnEmailChange},
      {GameEvent::emailDeleteChange, &RedPointModel::OnEmailChange},
  }};
  return kSubscriptions;
}

void RedPointModel::RegisterListeners() {
  BaseModel::RegisterListeners();
  RedPointView::freshCallBack = [this](const std::string& key) { return GetRedPoint(key); };
  for (const auto& [event, handler] : Subscriptions()) EventCenter::AddListener(event, EventCenter::Method(this, handler));
  // Subscribed apart from the table: its handler takes no Json, so it does not fit the table's
  // handler type.
  EventCenter::AddListener(GameEvent::weeTimeChange, EventCenter::Method(this, &RedPointModel::OnWeeTimeChange));
  AddPollings();
}

void RedPointModel::RemoveListeners() {
  BaseModel::RemoveListeners();
  for (const auto& [event, handler] : Subscriptions())
    EventCenter::RemoveListener(event, EventCenter::Method(this, handler));
  EventCenter::RemoveListener(GameEvent::weeTimeChange, EventCenter::Method(this, &RedPointModel::OnWeeTimeChange));
}

// ---- counts ----

int32_t RedPointModel::GetRedPoint(const std::string& key) const {
  auto it = redPointDict.find(key);
  // A key no rule has set yet counts as 0.
  return it != redPointDict.end() ? it->second : 0;
}

void RedPointModel::ChangeMainRedPoint(const std::string& key, int32_t pointNum) {
  // Stored before the broadcast, so a listener that asks GetRedPoint gets the new count. An
  // unchanged count is broadcast too.
  redPointDict.insert_or_assign(key, pointNum);
  EventCenter::Broadcast(GameEvent::redPointChange, key);
}

void RedPointModel::AddPollings() {
  // Registering again would otherwise leave the old timer polling beside the new one.
  if (timerClock) TimerManager::Kill(timerClock);
  timerClock = TimerManager::Get();
  timerClock->SetIntervalUpdate(kPollingInterval).OnUpdate([this] { Polling(); });
}

void RedPointModel::Polling() {
  if (roleModel == nullptr || !roleModel->logined()) return;
  // Free draws and idle time come due as the clock advances, without a data change to announce
  // them, so these two rules are polled.
  OnUpdateCardChange();
  FreshFightRedPoint();
}

// ---- listeners ----

void RedPointModel::RoleChange(const Json& data) {
  if (!data.is_object()) return;
  // The tests are independent, not alternatives: lastDailyTime refreshes both the daily badge and
  // the activity badge, which takes in HasDailyReward.
  if (data.contains("lastDailyTime")) FreshDailyReward();
  if (data.contains("lastWeekTime")) FreshWeekReward();
  if (HasAnyKey(data, {"lastDailyTime", "lastWeekTime", "tasks", "actives"})) FreshActiveRedPoint();
  if (HasAnyKey(data, {"diaNum", "lastDiaTime", "cardBenNum", "gemBenNum", "squad"})) FreshFightRedPoint();
  if (data.contains("notices")) FreshNoticePoint();
  if (HasAnyKey(data, {"number", "diaDamage", "s_diamond10", "s_gold10"})) FreshAchiPoint();
}

// Subscribed like the other change kinds, but no badge rule reads item counts: nothing to do.
void RedPointModel::ItemsChange(const Json&) {}

void RedPointModel::LuckyDrawChange(const Json& data) {
  if (!data.is_array()) return;
  for (const Json& pool : data) {
    auto sysId = pool.is_object() ? pool.find("sysId") : pool.end();
    if (sysId == pool.end() || sysId->is_null()) continue;
    const SysLuckyDraw* row = SysLuckyDrawController::GetBySysId(reflect::ToInt32(*sysId));
    // The badge is worked out again over kCardPools, not just for the pool that changed.
    if (row != nullptr && row->free) OnUpdateCardChange();
  }
}

void RedPointModel::HeroesChange(const Json&) { FreshAchiPoint(); }

void RedPointModel::HeroChange(const Json&) { FreshAchiPoint(); }

void RedPointModel::AchiDone(const Json&) { FreshAchiPoint(); }

// The payload is ignored; the count comes from emailModel.
void RedPointModel::OnEmailChange(const Json&) { FreshEmailPoint(); }

void RedPointModel::OnWeeTimeChange() {
  FreshWeekReward();
  FreshDailyReward();
  OnUpdateCardChange();
}

// ---- rules ----

void RedPointModel::FreshDailyReward() {
  if (roleModel != nullptr) ChangeMainRedPoint("每日VIP奖励", Flag(roleModel->HasDailyReward()));
}

void RedPointModel::FreshWeekReward() {
  if (roleModel != nullptr) ChangeMainRedPoint("签到", Flag(roleModel->HasWeekReward()));
}

void RedPointModel::FreshNoticePoint() {
  if (roleModel != nullptr) ChangeMainRedPoint("公告", Flag(roleModel->HasNoticeReward()));
}

void RedPointModel::FreshEmailPoint() {
  // The mail badge carries a real count; the other rules give 0 or 1.
  if (emailModel != nullptr) ChangeMainRedPoint("邮件", emailModel->GetPointNum());
}

void RedPointModel::FreshActiveRedPoint() {
  if (roleModel == nullptr) return;
  bool due = roleModel->HasWeekReward() || roleModel->HasDailyReward();
  // The boxes are checked only when no reward already lights the badge. With value 60, an
  // uncollected box with done 50 lights it and one with done 80 does not.
  if (!due) {
    const int32_t value = roleModel->GetActiveValue();
    const auto& boxes = SysActiveController::GetList();
    due = std::any_of(boxes.begin(), boxes.end(), [&](const SysActive& box) {
      return !roleModel->IsGetActive(box.sysId) && box.done <= value;
    });
  }
  ChangeMainRedPoint("活动", Flag(due));
}

void RedPointModel::FreshFightRedPoint() {
  if (roleModel == nullptr) return;
  const Role& role = roleModel->main();
  // The cap in 64 bits: a large configured ceiling must not wrap to a negative cap.
  const int64_t cap = static_cast<int64_t>(SysGlobalController::main().hangCeiling) * 60000;
  // A collection time at the ends of the clock saturates the idle time instead of wrapping it.
  const int64_t idle = std::min(Utility::SaturatingSub(TimeExtenstion::GetNowTime(true), role.lastGetSquadTime), cap);
  // An id of 0 is an empty slot: {12, 0, 7, 0, 0} counts 2.
  const auto placed = static_cast<size_t>(std::count_if(role.squad.begin(), role.squad.end(), [](int32_t id) { return id != 0; }));
  const size_t wanted = std::min(static_cast<size_t>(roleModel->GetHeroNum()), kMaxSquadNeed);
  // The badge goes out when none of these conditions is waiting. With hangCeiling 120 the cap is
  // 7200000 ms, so 90 idle minutes (5400000) pass the hour and light it; a ceiling of 30 caps idle
  // at 1800000, which never does.
  const bool nothingToDo = !roleModel->HasDiaFight() && role.cardBenNum <= 0 && role.gemBenNum <= 0 &&
                           idle < kOneHourMs && placed >= wanted;
  ChangeMainRedPoint("挑战", Flag(!nothingToDo));
}

// The caller must have checked roleModel for null, as OnUpdateCardChange does.
bool RedPointModel::HasFreeDraw(int32_t pool) {
  const LuckyDraw* state = roleModel->GetLuckyDraw(pool);
  // A pool the player has no state for counts as free, before the table is consulted.
  if (state == nullptr) return true;
  const SysLuckyDraw* row = SysLuckyDrawController::GetBySysId(pool);
  if (row == nullptr) {
    engine::Log::Warning("RedPointModel: no draw pool " + std::to_string(pool) + " in SysLuckyDraw");
    return false;
  }
  // With freeNum 1, num 0 is free once endtime is reached; num 1 is not.
  return TimeExtenstion::GetNowTime(true) >= state->endtime && state->num < row->freeNum;
}

void RedPointModel::OnUpdateCardChange() {
  if (roleModel == nullptr) return;
  const bool free = std::any_of(std::begin(kCardPools), std::end(kCardPools), [&](int32_t p) { return HasFreeDraw(p); });
  ChangeMainRedPoint("召唤", Flag(free));
}

void RedPointModel::FreshAchiPoint() {
  if (roleModel == nullptr) return;
  // One category with a finished achievement is enough to light the badge.
  const bool done = std::any_of(std::begin(kAchiCategories), std::end(kAchiCategories),
                                [&](int32_t c) { return roleModel->HasDoneAchiByType(c); });
  ChangeMainRedPoint("成就", Flag(done));
}

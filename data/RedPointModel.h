#pragma once
// The badge counts: one count per badge key, each kept by one rule over the player and mail
// models and re-evaluated when a change that can affect it arrives, at the daily reset and
// every 5 seconds for the two clock-driven rules. Every evaluation stores the count and
// announces the key with redPointChange (9). Registered last, so its listeners see every
// change entry after the player and mail models have merged it.
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "core/BaseModel.h"
#include "core/GameEvent.h"
#include "core/TimerManager.h"

class EmailModel;
class RoleModel;

class RedPointModel : public BaseModel {
 public:
  TORVESSA_REFLECT(RedPointModel, BaseModel)

  // Seconds between two runs of the clock-driven rules.
  static constexpr float kPollingInterval = 5;

  // Counts by badge key; kept across registrations until a rule runs again.
  std::map<std::string, int32_t> redPointDict;
  TimerRef timerClock;
  RoleModel* roleModel = nullptr;
  EmailModel* emailModel = nullptr;

  // The stored count; 0 for a key no rule has set.
  int32_t GetRedPoint(const std::string& key) const;
  // Stores the count and announces the key.
  void ChangeMainRedPoint(const std::string& key, int32_t pointNum);
  // (Re)starts the 5-second polling of "召唤" and "挑战".
  void AddPollings();

  void FreshWeekReward();       // "签到"
  void FreshActiveRedPoint();   // "活动"
  void FreshFightRedPoint();    // "挑战"
  void OnUpdateCardChange();    // "召唤"
  void FreshAchiPoint();        // "成就"

 protected:
  void RegisterListeners() override;
  void RemoveListeners() override;

 private:
  using Handler = void (RedPointModel::*)(const reflect::Json&);
  struct Subscription {
    GameEvent event;
    Handler handler;
  };
  // The change listeners, in subscription order.
  static const std::array<Subscription, 11>& Subscriptions();

  void RoleChange(const reflect::Json& data);
  void ItemsChange(const reflect::Json& data);
  void LuckyDrawChange(const reflect::Json& data);
  void HeroesChange(const reflect::Json& data);
  void HeroChange(const reflect::Json& data);
  void AchiDone(const reflect::Json& data);
  void OnEmailChange(const reflect::Json& data);
  void OnWeeTimeChange();
  void FreshDailyReward();
  void FreshNoticePoint();
  void FreshEmailPoint();
  void Polling();
  // Whether pool p offers a free draw now.
  bool HasFreeDraw(int32_t pool);
};

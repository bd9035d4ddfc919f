#pragma once
// Player actions on the game server: entering the game, renaming, resets, rewards, the lucky
// draw, gems, squads, idle income, battles and sweeps, turret purchases and upgrades.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/BaseController.h"

class RoleController : public BaseController {
 public:
  static async::Task<Result> Init(const std::string& token, const std::string& openId);
  static async::Task<Result> InitQuick(const std::string& openId);
  static async::Task<Result> ChangeName(const std::string& playerName);
  static async::Task<Result> GetAdFree();
  static async::Task<Result> AddResource(int32_t sysId, int32_t num);
  static async::Task<Result> FreshWee();
  static async::Task<Result> MakeUp();
  static async::Task<Result> FreshVip();
  static async::Task<Result> GetDailyReward();
  static async::Task<Result> LuckyDraw(int32_t sysId, bool showLock = true);
  static async::Task<Result> GetActive(int32_t sysId);
  static async::Task<Result> GetCode(const std::string& code);
  static async::Task<Result> GetAchievement(int32_t sysId);
  static async::Task<Result> GetBalloon();
  static async::Task<Result> GetBalloonReward(bool ad);
  static async::Task<Result> GetAdStoneReward();
  static async::Task<Result> GetWeek(bool ad);
  static async::Task<Result> GetNoticeReward(int32_t sysId);
  static async::Task<Result> GetNoticeRewards();
  static async::Task<Result> CompoundGem(int32_t sysId, bool all);
  static async::Task<Result> GemInset(int32_t id, int32_t index, int32_t resSysId);
  static async::Task<Result> GemUnload(int32_t id, int32_t index);
  static async::Task<Result> CompoundGemByHero(int32_t id, int32_t index);
  static async::Task<Result> ChangeSquad(const std::vector<int32_t>& heroes);
  static async::Task<Result> GetQuickHandUp();
  static async::Task<Result> GetHandUp(bool ad);
  // The four battle reports are sent up to three times when the transport fails.
  static async::Task<Result> FightNumber(int32_t number, const std::string& data);
  static async::Task<Result> FightDia(int32_t number, const std::string& data);
  static async::Task<Result> ResetFightDiaNum();
  static async::Task<Result> GetFightDia();
  static async::Task<Result> FightGem(int32_t number, const std::string& data);
  static async::Task<Result> QuickFightGem(int32_t number);
  static async::Task<Result> FightCard(int32_t number, const std::string& data);
  static async::Task<Result> QuickFightCard(int32_t number);
  static async::Task<Result> HeroName(int32_t id, const std::string& name);
  static async::Task<Result> HeroUpStar(int32_t id);
  static async::Task<Result> HeroUpLevel(int32_t id);
  static async::Task<Result> HeroBuy(int32_t sysId);
  static async::Task<Result> HeroOpenHole(int32_t id, int32_t index);

  // After a rewarded advert: shows the loading overlay, asks "/role/getAdFree" up to three
  // times 0.3 s apart (while there is network) until the ad-free voucher has arrived or a call
  // fails, closes the overlay and then runs `action`, voucher or not. Nothing waits for it.
  static void TryGetAdFree(std::function<void()> action);

  // What the voucher poll needs from the player model: whether the player holds an ad-free
  // voucher (default: never).
  static void OnHasAdFree(std::function<bool()> hasAdFree);
  static void ResetForTests();

 private:
  static async::Task<void> PollAdFree(std::function<void()> action);
  static void ShowAdFreeOverlay(bool visible);

  static inline std::function<bool()> hasAdFreeVoucher;
};

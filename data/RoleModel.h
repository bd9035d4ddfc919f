#pragma once
// The client's copy of the player's stored state: the player record, the item counts, the owned
// turrets and the four squads kept on the phone. Merges the server's change entries, re-announces
// the changes screens wait for, supplies the request pipeline's item hooks, and computes the
// player rules (turret stats, idle income, achievements, squads and queries).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/BaseModel.h"
#include "core/GameEvent.h"
#include "data/Hero.h"
#include "data/Item.h"
#include "data/Role.h"
#include "net/StatusCode.h"

class SysAchi;
class TimerRef;

// Battle mode; the value names also name the mode in the battle-speed preference key.
enum class SelectType : int32_t {
  选择挂机英雄 = 0,  // idle battle: Role.squad, kept by the server
  关卡 = 1,          // stage battle
  钻石本 = 2,        // diamond battle
  宝石本 = 3,        // gem battle
  碎片本 = 4,        // fragment battle
};

// The value's name ("关卡"); empty for a value without one.
std::string_view SelectTypeName(SelectType type);

class RoleModel : public BaseModel {
 public:
  TORVESSA_REFLECT(RoleModel, BaseModel)

  // Idle gold per minute that every player earns on top of the squad's share.
  static constexpr int32_t handUpBase = 10;
  // Slots of the local squads.
  static constexpr size_t kSquadSlots = 18;
  static constexpr size_t kDiaSquadSlots = 16;

  RoleModel();
  ~RoleModel() override;

  std::string accessToken;                       // empty: none
  std::map<int32_t, Item> itemDict;              // by sysId; entries are never removed
  std::map<int32_t, Hero> heroDict;              // by turret id; entries are never removed
  std::optional<std::map<int32_t, Item>> itemChange;  // the current answer's snapshot, then its differences
  // Per turret type: owned turrets with level at least 10, 30, 50 / stars at least 3, 5, 7.
  std::map<int32_t, std::array<int32_t, 3>> heroLvCache;
  std::map<int32_t, std::array<int32_t, 3>> heroStarCache;
  bool showFightPage = true;
  std::array<std::string, 7> gemArray;      // gem kind 1..7 names in colour
  std::array<std::string, 7> gemCharArray;  // gem kind 1..7 marks in colour

  bool logined() const { return logined_; }
  Role& main() { return main_; }
  const Role& main() const { return main_; }
  // The local squads; null until OnLogined loads them. Changed in place by their users, who
  // then call the matching Save.
  std::vector<int32_t>* numberSquad() { return Loaded(numberSquad_); }
  std::vector<int32_t>* diaSquad() { return Loaded(diaSquad_); }
  std::vector<int32_t>* gemSquad() { return Loaded(gemSquad_); }
  std::vector<int32_t>* cardSquad() { return Loaded(cardSquad_); }

  // After "/role/init" has been answered and merged: logged in, item snapshot, local squads.
  void OnLogined();

  // The pipeline's hooks around one answer's change entries.
  void ChangeItemPrev();
  void ChangeItemNext();
  std::vector<Item> GetItemChange();
  // The answer's item differences, VIP experience first, then by sysId; each announced as
  // itemChange(sysId, difference) 0.3 s of game time after the one before.
  std::vector<Item> AutoBroadcastItemsChange();

  void SaveNumberSquad();
  void SaveDiaSquad();
  void SaveGemSquad();
  void SaveCardSquad();
  // The preference key of a mode's local squad for a player.
  static std::string SquadKey(SelectType type, const std::string& playerId);

  // ---- queries ----
  const std::string& GetPlayerId() const { return main_.playerId; }
  int32_t GetItemNum(int32_t sysId) const;
  bool IsCost(int32_t sysId, int32_t cost) const { return GetItemNum(sysId) >= cost; }
  bool HasAdFree() const { return GetAdFree() > 0; }
  int32_t GetAdFree() const;
  // Ad-free vouchers are used instead of adverts (stored per player; default yes).
  bool GetFreeAdSetting() const;
  void SetFreeAdSetting(bool useFreeAd);
  std::string FreeAdKey() const { return main_.playerId + ":使用免广告券"; }
  bool HasDailyReward() const;
  bool HasWeekReward() const;
  bool HasDiaFight() const;
  bool HasDiaFightReward() const;
  bool HasCardFight() const { return main_.cardBenNum > 0; }
  bool HasGemFight() const { return main_.gemBenNum > 0; }
  bool HasQuickNum() const { return main_.quickNum > 0; }
  // The idle squad holds a turret.
  bool IsHandUp() const;
  // True once after each registration.
  bool IsShowFightPage();
  bool HasUpStarHero() const { return false; }

  Hero* GetHero(int32_t id);
  const Hero* GetHero(int32_t id) const;
  int32_t GetHeroNum() const { return static_cast<int32_t>(heroDict.size()); }
  int32_t GetHeroNumBySysId(int32_t sysId) const;
  // "0": every turret; else the turrets of that type. Damage per minute refreshed; sorted by
  // damage per minute, level and star (each descending), then type.
  std::vector<Hero*> GetHeroes(const std::string& type);
  // The ids of GetHeroes(type), in its order: what a screen keeps of a list it shows, since the
  // records themselves go with the next registration.
  std::vector<int32_t> GetHeroIds(const std::string& type);
  // 6 for the diamond battle, 5 otherwise.
  static int32_t GetMaxHeroNum(SelectType type) { return type == SelectType::钻石本 ? 6 : 5; }
  // 0: Role.squad; 1..4: the local squad (null before OnLogined); other values: null.
  std::vector<int32_t>* GetSquad(SelectType type);
  // Empties the first slot of a local squad holding the turret and saves the squad; a red tip
  // when the turret is not in it.
  void DonwHero(SelectType type, int32_t id);

  LuckyDraw* GetLuckyDraw(int32_t sysId);
  int32_t GetDrawNum(int32_t drawId) const;
  // One result per element of the array `datas`.
  static std::vector<LuckyDrawItem> LuckyDrawResult(const reflect::Json& datas);
  // The results, with the pool state of the "sysId" of luckyDraw's first element, handed to the
  // result screen (LuckyDrawResultView.ShowView).
  void LuckyDrawResult(const reflect::Json& luckyDraw, const reflect::Json& datas, bool isShow);

  // The player's counts of the gems of one kind, in gem table order, non-zero ones only.
  std::vector<Item> GetGems(int32_t type) const;
  bool HasGem() const;
  // True when the player owns no turret `id`, or one of its holes holds a gem of that kind.
  bool HasSameGem(int32_t id, int32_t type) const;
  std::string GetGemName(int32_t type) const;
  // "\n" and the marks of the turret's gems in hole order; empty without gems.
  std::string GetGemsDescChar(int32_t id) const;

  int32_t GetActiveMax() const;
  int32_t GetActiveValue() const;
  bool IsDoneTask(int32_t taskId) const;
  bool IsGetActive(int32_t taskId) const;
  bool IsGetAchi(int32_t sysId) const;
  // Progress of an achievement, capped at max.
  int32_t GetAchiDoneNum(int32_t type, int32_t max, const SysAchi& cfg) const;
  // Some achievement of the category is done and not claimed.
  bool HasDoneAchiByType(int32_t type) const;
  bool HasNoticeReward() const;
  // True while the notice's reward is still to be claimed.
  bool IsGetNoticeReward(int32_t sysId) const;

  // Idle gold per minute, cut to two decimals; 0 without a turret in the idle squad.
  double CalcHandUpMinuteReward() const;
  // Idle gold waiting to be collected.
  double CalcHandUp() const;

 protected:
  void RegisterListeners() override;
  void RemoveListeners() override;

 private:
  using Handler = void (RoleModel::*)(const reflect::Json&);
  struct Listener {
    GameEvent event;
    Handler handler;
  };
  static const std::array<Listener, 7>& Listeners();

  void OnErrorEvent(StatusCode code, const std::string& msg);
  void OnTokenChange(const reflect::Json& data);
  void RoleChange(const reflect::Json& data);
  void ItemsChange(const reflect::Json& data);
  void HeroesChange(const reflect::Json& data);
  void OnHeroChange(const reflect::Json& data);
  void LuckyDrawChange(const reflect::Json& data);
  void AchiDone(const reflect::Json& data);

  bool MergeHero(const reflect::Json& data);
  void RebuildHeroCaches();
  void LoadSquads();
  void SaveSquad(SelectType type);
  std::optional<std::vector<int32_t>>* LocalSquad(SelectType type);
  // Total damage per minute of the owned turrets of the idle squad; none without one.
  std::optional<int64_t> SquadDamageByMinute() const;
  double GetGoldValue(int64_t totalDamage) const;
  void CancelItemChanges();

  static std::vector<int32_t>* Loaded(std::optional<std::vector<int32_t>>& squad) {
    return squad ? &*squad : nullptr;
  }

  bool logined_ = false;
  Role main_;
  std::optional<std::vector<int32_t>> numberSquad_;
  std::optional<std::vector<int32_t>> diaSquad_;
  std::optional<std::vector<int32_t>> gemSquad_;
  std::optional<std::vector<int32_t>> cardSquad_;
  std::vector<TimerRef> pendingItemChanges_;  // staggered announcements not yet made
};

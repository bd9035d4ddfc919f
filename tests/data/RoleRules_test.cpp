// The player rules: turret stats with their gems, idle income and its cap, achievement progress,
// activity points, squads and the queries screens and the battle ask.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "core/TimeExtenstion.h"
#include "data/SysAchi.h"
#include "data/SysBattery.h"
#include "data/SysGem.h"
#include "data/SysGlobal.h"
#include "data/SysGrowth.h"
#include "data/SysNotice.h"
#include "data/SysNumber.h"
#include "data/SysTask.h"
#include "platform/engine/prefs.h"
#include "screens/LuckyDrawResultView.h"
#include "tests/data/role_fixture.h"

namespace {

using Json = nlohmann::ordered_json;

// Milliseconds, as in the player's recorded times.
constexpr int64_t kMinute = 60000;

// Replaces the balance tables with a few rows whose results can be worked out by hand. Turrets are
// either added to the player through a server change or built on their own when only their stats
// matter.
class RoleRulesTest : public testsupport::RoleTest {
 protected:
  void SetUp() override {
    RoleTest::SetUp();
    // Types: 1 speed 1.5; 2 speed 2/3 (40 attacks a minute); 3 and 5 never attack; 4 speed 2.
    Table<SysBatteryController>("SysBattery", R"([
        {"sysId": 1, "speed": 1.5, "range": 301}, {"sysId": 2, "speed": 0.6666666666666666, "range": 100},
        {"sysId": 3, "speed": 0, "range": 100}, {"sysId": 4, "speed": 2.0, "range": 100},
        {"sysId": 5, "speed": 0, "range": 100}])");
    // Base damage by type and level, with one column per star: type 1 at level 1 has 333 with one
    // star and 400 with two.
    Table<SysGrowthController>("SysGrowth", R"([
        {"level": 1, "type": 1, "star1": 333, "star2": 400}, {"level": 1, "type": 2, "star1": 6250},
        {"level": 2, "type": 2, "star1": 1750}, {"level": 1, "type": 3, "star1": 100, "star2": 100},
        {"level": 1, "type": 4, "star1": 30000000}, {"level": 1, "type": 5, "star1": 1},
        {"level": 2, "type": 5, "star1": 1}])");
    // The type decides which stat a gem raises, 4 for speed, 3 for damage and 5 for range, and
    // effect is the percentage. resSysId is the id under which the player's items count that gem.
    Table<SysGemController>("SysGem", R"([
        {"sysId": 401, "type": 4, "effect": 20, "resSysId": 1401}, {"sysId": 402, "type": 4, "effect": 50, "resSysId": 1402},
        {"sysId": 301, "type": 3, "effect": 15, "resSysId": 1301}, {"sysId": 501, "type": 5, "effect": 10, "resSysId": 1501},
        {"sysId": 101, "type": 1, "effect": 20, "resSysId": 1101}, {"sysId": 701, "type": 7, "effect": 30, "resSysId": 1701}])");
    // The only stage with a row. Tests use another number, such as 99, for a stage that adds no
    // reward.
    Table<SysNumberController>("SysNumber", R"([{"number": 7, "handUpReward": 5}])");
    // In minutes: 480 is eight hours.
    Table<SysGlobalController>("SysGlobal", R"({"hangCeiling": 480})");
    Login("p1");
  }

  // Goes through the server's change, so the model's level and star counters follow. The result
  // refers to the turret held by the model, so edits made through it are real.
  Hero& AddHero(int id, int type, int level, int star, std::vector<int> gems = {}) {
    Change(GameEvent::heroChange, {{"id", id}, {"sysId", type}, {"level", level}, {"star", star}, {"gems", gems}});
    return *role->GetHero(id);
  }
  // A turret the player does not own, for stats that depend on the tables alone.
  static Hero Turret(int type, std::vector<int32_t> gems, int star = 1) {
    Hero h;
    h.sysId = type;
    h.level = 1;
    h.star = star;
    h.gems = std::move(gems);
    return h;
  }
  void SetRole(const Json& fields) { Change(GameEvent::roleChange, fields); }
  static int64_t Now() { return TimeExtenstion::GetNowTime(true); }
};

// Gems of one kind do not add up or multiply. With 20 and then 50 the speed is 1.5 x 1.5 = 2.25,
// not 1.5 x 1.2 x 1.5 = 2.7. Locked, empty and unknown holes leave the earlier choice standing.
TEST_F(RoleRulesTest, TheLastGemOfAKindDecidesItsStatAndOtherHolesAreSkipped) {
  const struct {
    std::vector<int32_t> gems;
    double speed;
    int damage;
    int range;
  } cases[] = {
      {{}, 1.5, 333, 301},
      {{401, 0, 402}, 2.25, 333, 301},   // 20 then 50: x150
      {{402, -1, 401}, 1.8, 333, 301},   // 50 then 20: x120
      {{9999, 401}, 1.8, 333, 301},      // an unknown gem is skipped
      {{301}, 1.5, 382, 301},            // 333 x 115 / 100, truncated
      {{501, 101, 701}, 1.5, 333, 331},  // 301 x 110 / 100, truncated
  };
  for (const auto& c : cases) {
    const Hero h = Turret(1, c.gems);
    EXPECT_DOUBLE_EQ(h.GetSpeed(), c.speed) << testing::PrintToString(c.gems);
    EXPECT_EQ(h.GetDamage(), c.damage) << testing::PrintToString(c.gems);
    // Checked in each row together with the other stats, so a gem that raised the wrong one would
    // be noticed.
    EXPECT_EQ(h.GetRange(), c.range) << testing::PrintToString(c.gems);
  }
  EXPECT_EQ(Turret(1, {}, 2).GetDamage(), 400) << "the star picks the base";
}

TEST_F(RoleRulesTest, DamagePerMinuteCountsWholeAttacksAtTheSinglePrecisionInterval) {
  // The interval is 1 / 1.5 s stored as a float, slightly above two thirds. Dividing 60 by it in
  // double precision gives just under 90, which would count as 89 whole attacks; the
  // single-precision quotient rounds to 90.
  Hero speed15 = Turret(1, {301});
  speed15.SetAttackInterval();
  EXPECT_EQ(speed15.attInt, static_cast<float>(1 / 1.5));
  EXPECT_EQ(speed15.GetDamageByMinute(), 382 * 90);
  EXPECT_EQ(Turret(2, {}).GetDamageByMinute(), 6250 * 40);
  // The speed is 0, so the interval has no finite value and the result must be 0 rather than come
  // from a division by zero.
  EXPECT_EQ(Turret(3, {}).GetDamageByMinute(), 0) << "a turret that never attacks";
  // 30 000 000 x 120 does not fit 32 bits.
  EXPECT_EQ(Turret(4, {}).GetDamageByMinute(), int64_t{3600000000});
  // A type without a table row has no stats.
  EXPECT_EQ(Turret(99, {}).GetDamageByMinute(), 0);
  // A missing row is reported in the log and does not stop the calculation.
  EXPECT_TRUE(log.Contains("no SysBattery row for type 99"));
}

// The expected rates follow from damage / (damage + 500 000) x 60, plus the stage's reward and a
// base of 10. 500 000 gives 0.5 x 60 + 5 + 10 = 45; 70 000 gives 7.368 + 15 = 22.368, cut to
// 22.36.
TEST_F(RoleRulesTest, IdleGoldPerMinuteIsCutToTwoDecimalsFromTheSquadsDamage) {
  AddHero(10, 2, 1, 1);  // 250 000 a minute
  AddHero(11, 2, 2, 1);  // 70 000 a minute
  const struct {
    // A turret listed twice counts twice, while ids of 0 and turrets not owned add nothing.
    std::vector<int> squad;
    int number;
    double rate;
  } cases[] = {
      {{10, 0, 10, 77}, 7, 45.0},  // 500 000 in all (listed twice, 77 not owned): 0.5 x 60 + 5 + 10
      {{10, 10}, 99, 40.0},        // a stage without a row: the base 10 only
      {{11}, 7, 22.36},            // 22.368...: cut, not rounded
      {{0, 0, 0}, 7, 0.0},
      {{}, 7, 0.0},
  };
  for (const auto& c : cases) {
    SetRole({{"squad", c.squad}, {"number", c.number}});
    EXPECT_DOUBLE_EQ(role->CalcHandUpMinuteReward(), c.rate) << testing::PrintToString(c.squad);
    // Idle income runs exactly when the rate is not 0. A squad without a turret gets nothing at
    // all, not even the base.
    EXPECT_EQ(role->IsHandUp(), c.rate != 0.0);
  }
}

// The waiting gold is the amount saved in changeTimeGold plus the rate times the whole minutes
// since the later of the last collection and the last squad change, up to the ceiling.
TEST_F(RoleRulesTest, IdleGoldWaitingCountsWholeMinutesUpToTheCap) {
  AddHero(10, 2, 1, 1);
  // The turret is listed twice for a damage of 500 000 a minute, which makes the rate a round 45.
  // The 7 is gold from before a squad change and is part of each result below.
  SetRole({{"squad", {10, 10}}, {"number", 7}, {"changeTimeGold", 7}});  // 45 a minute
  // Read once, so all rows count from the same moment. The first row lies a single millisecond
  // short of a minute and holds only while the clock stands still.
  const int64_t now = Now();
  const struct {
    const char* what;
    int64_t lastGet;
    int64_t changeTime;
    // In minutes. 50000 of them are 3 000 000 000 ms, more than 32 bits hold; ten days, 14400
    // minutes, stay below that cap and count in full.
    int hangCeiling;
    double gold;
  } cases[] = {
      {"under a minute", now - 59999, 0, 480, 7},
      {"one minute", now - kMinute, 0, 480, 7 + 45},
      {"away a day, 8-hour cap", now - 24 * 60 * kMinute, 0, 480, 7 + 45 * 480},
      {"since the squad change", now - 60 * kMinute, now - 2 * kMinute - 1, 480, 7 + 45 * 2},
      {"a cap beyond 32 bits of ms", now - 10LL * 24 * 60 * kMinute, 0, 50000, 7 + 45.0 * 14400},
      // Collection times at the ends of the clock: the cap and the idle time saturate.
      {"collected at the clock's end", std::numeric_limits<int64_t>::max(), 0, 480, 7},
      {"collected at the clock's start", std::numeric_limits<int64_t>::min(), 0, 480, 7 + 45 * 480},
  };
  for (const auto& c : cases) {
    // The table is replaced for each row, before the gold is calculated from it.
    Table<SysGlobalController>("SysGlobal", Json({{"hangCeiling", c.hangCeiling}}).dump());
    SetRole({{"lastGetSquadTime", c.lastGet}, {"changeTime", c.changeTime}});
    EXPECT_DOUBLE_EQ(role->CalcHandUp(), c.gold) << c.what;
  }
  // A day has passed but the rate is 0, so only the saved 7 remain.
  SetRole({{"squad", {0, 0}}, {"lastGetSquadTime", now - 24 * 60 * kMinute}});
  EXPECT_DOUBLE_EQ(role->CalcHandUp(), 7) << "an empty idle squad";
}

TEST_F(RoleRulesTest, AchievementProgressIsCappedAndReadFromTheCountersAndTheRecord) {
  // One turret below the first counted limit and one on each, so the counters are 3, 2 and 1 for
  // levels as well as stars.
  for (auto [id, level, star] : {std::tuple{1, 9, 2}, {2, 10, 3}, {3, 30, 5}, {4, 50, 7}}) AddHero(id, 4, level, star);
  // One field for each of the other kinds: 3 reads number, 4 diaDamage, 11 s_gold10 and 12
  // s_diamond10.
  SetRole({{"number", 7}, {"diaDamage", 1234}, {"s_gold10", 3}, {"s_diamond10", 4}});
  const struct {
    int kind;
    // The type is what remains once "heroId_" has been removed. "heroheroId_Id_4" turns into
    // "heroId_4" after that single pass, which is not a number, so its progress is 0.
    const char* target;
    int value;
    int max;
    // Never above max: three turrets reach level 10, but a goal of 2 shows 2. Kinds without a rule
    // give 0.
    int progress;
  } cases[] = {
      {1, "heroId_4", 10, 5, 3}, {1, "heroId_4", 30, 5, 2}, {1, "heroId_4", 50, 5, 1},
      {1, "heroId_4", 20, 5, 0},  // not a counted level
      {1, "heroId_4", 10, 2, 2},  // capped
      {1, "heroId_9", 10, 5, 0},  // no turret of the type
      {1, "heroId_heroId_4", 10, 5, 3}, {1, "heroId_4heroId_", 10, 5, 3},  // every "heroId_" goes
      {1, "heroheroId_Id_4", 10, 5, 0},  // removed once over, not again in what is left
      {2, "heroId_4", 3, 5, 3},  {2, "heroId_4", 5, 5, 2},  {2, "heroId_4", 7, 5, 1},
      {3, "", 0, 100, 7},        {3, "", 0, 5, 5},          {4, "", 0, 5000, 1234},
      {11, "", 0, 10, 3},        {12, "", 0, 10, 4},        {5, "", 0, 10, 0},
  };
  for (const auto& c : cases) {
    SysAchi cfg;
    cfg.doneType = c.kind;
    cfg.target = c.target;
    cfg.value = c.value;
    cfg.done = c.max;
    EXPECT_EQ(role->GetAchiDoneNum(c.kind, c.max, cfg), c.progress) << c.kind << " " << c.value << " " << c.max;
  }

  // Number stands at 7, so achievement 2 with its goal of 10 is open and achievement 3 with its
  // goal of 7 is done.
  Table<SysAchiController>("SysAchi", R"([
      {"sysId": 1, "doneType": 1, "target": "heroId_4", "value": 10, "done": 3, "type": 1},
      {"sysId": 2, "doneType": 3, "done": 10, "type": 1},
      {"sysId": 3, "doneType": 3, "done": 7, "type": 2}])");
  // Achievement 1 has three of three turrets but is claimed here, which leaves type 1 with nothing
  // to collect.
  Change(GameEvent::achiDone, Json::array({1}));
  EXPECT_FALSE(role->HasDoneAchiByType(1)) << "done but claimed, and not done";
  EXPECT_TRUE(role->HasDoneAchiByType(2));
  EXPECT_FALSE(role->HasDoneAchiByType(3)) << "no achievements";
  // Claiming the last finished one of a type turns its answer to false.
  Change(GameEvent::achiDone, Json::array({3}));
  EXPECT_FALSE(role->HasDoneAchiByType(2));
  EXPECT_TRUE(role->IsGetAchi(3));
}

TEST_F(RoleRulesTest, ActivityPointsTasksBoxesAndNoticeRewards) {
  // done is the number of times a task must be completed and num its points: 20 + 30 + 50 make the
  // maximum of 100.
  Table<SysTaskController>("SysTask", R"([{"sysId": 1, "done": 1, "num": 20}, {"sysId": 2, "done": 5, "num": 30},
                                          {"sysId": 3, "done": 2, "num": 50}])");
  Table<SysNoticeController>("SysNotice", R"([{"sysId": 1, "rewards": [2, 200]}, {"sysId": 2, "rewards": []}])");
  SetRole({{"tasks", {{"1", {{"sysId", 1}, {"done", 1}}}, {"2", {{"sysId", 2}, {"done", 4}}},
                      {"3", {{"sysId", 3}, {"done", 9}}}, {"9", {{"sysId", 9}, {"done", 100}}}}},
           {"actives", {60}}});
  EXPECT_EQ(role->GetActiveMax(), 100);
  // Tasks 1 and 3 are complete, 20 + 50. Task 2 has four of five and gives nothing, progress
  // beyond the goal earns no extra, and task 9 has no table row.
  EXPECT_EQ(role->GetActiveValue(), 70);
  EXPECT_TRUE(role->IsDoneTask(1));
  EXPECT_FALSE(role->IsDoneTask(2));
  // The player has no record of task 4, which reads as not done.
  EXPECT_FALSE(role->IsDoneTask(4));
  EXPECT_TRUE(role->IsGetActive(60));
  EXPECT_FALSE(role->IsGetActive(61));

  EXPECT_TRUE(role->HasNoticeReward());
  EXPECT_TRUE(role->IsGetNoticeReward(1));
  // Notice 1 is now claimed. Notice 2 is unclaimed but its reward list is empty, so there is
  // nothing left to collect.
  SetRole({{"notices", {1}}});
  EXPECT_FALSE(role->HasNoticeReward()) << "the other notice has no reward";
  EXPECT_FALSE(role->IsGetNoticeReward(1));
}

// Sorted by damage a minute, then level, then stars, all falling, then by type, rising. Types 3
// and 5 never attack, so their 0 damage leaves the order to the later keys: 29 by level, 26 by
// stars, then 24 before 28 by type.
TEST_F(RoleRulesTest, TurretListsAreFilteredByTypeAndSortedByDamageLevelStarAndType) {
  for (auto [id, type, level, star] : {std::tuple{24, 3, 1, 1}, {20, 2, 1, 1}, {28, 5, 1, 1}, {22, 1, 1, 1},
                                       {29, 5, 2, 1}, {21, 2, 2, 1}, {26, 3, 1, 2}, {23, 1, 1, 2}})
    AddHero(id, type, level, star);
  auto ids = [](const std::vector<Hero*>& heroes) {
    std::vector<int> out;
    for (const Hero* h : heroes) out.push_back(h->id);
    return out;
  };
  // "0" stands for all types. A text that is neither that nor a type gives an empty list.
  const std::vector<Hero*> all = role->GetHeroes("0");
  EXPECT_EQ(ids(all), (std::vector<int>{20, 21, 23, 22, 29, 26, 24, 28}));
  // The list call fills in the damage it sorted by, so the turrets carry the value afterwards:
  // 6250 x 40.
  EXPECT_EQ(all.front()->damageByMinute, 250000);
  EXPECT_EQ(ids(role->GetHeroes("1")), (std::vector<int>{23, 22}));
  EXPECT_TRUE(role->GetHeroes("x").empty());
  EXPECT_EQ(role->GetHeroNum(), 8);
  EXPECT_EQ(role->GetHeroNumBySysId(5), 2);
  EXPECT_EQ(role->GetHero(99), nullptr);
}

TEST_F(RoleRulesTest, GemQueriesSkipLockedEmptyAndUnknownHoles) {
  // Gems are counted as items under their resSysId: two of 1401, none of 1402, one of 1301.
  Change(GameEvent::itemsChange, Items({{1401, 2}, {1402, 0}, {1301, 1}}));
  // In a turret's holes -1 is a locked one and 0 an empty one; other values are gem ids.
  AddHero(1, 1, 1, 1, {301, -1, 0, 401});
  AddHero(2, 1, 1, 1, {});
  AddHero(3, 1, 1, 1, {-1, 0, 9999});

  // Gem 402 is of the same kind, but the player has 0 of its item, so it is left out.
  EXPECT_EQ(Pairs(role->GetGems(4)), (std::vector<std::pair<int, int>>{{1401, 2}}));
  EXPECT_EQ(Pairs(role->GetGems(3)), (std::vector<std::pair<int, int>>{{1301, 1}}));
  EXPECT_TRUE(role->GetGems(6).empty());
  EXPECT_TRUE(role->HasGem());

  EXPECT_TRUE(role->HasSameGem(1, 4));
  EXPECT_FALSE(role->HasSameGem(1, 5));
  EXPECT_FALSE(role->HasSameGem(3, 4));
  // A turret that is not owned answers true, as if the gem were already set, so a caller cannot
  // take false as the answer for an unknown id.
  EXPECT_TRUE(role->HasSameGem(42, 4)) << "a turret the player does not own";

  EXPECT_EQ(role->GetGemName(1), StringExtension::Color("减速宝石", "02E702"));
  EXPECT_EQ(role->GetGemName(7), StringExtension::Color("暴击宝石", "F22425"));
  EXPECT_EQ(role->GetGemName(8), "");
  // One mark per known gem in hole order, after a line break. Without such a gem the text is
  // wholly empty, without the break.
  EXPECT_EQ(role->GetGemsDescChar(1),
            "\n" + StringExtension::Color("◆", "FE7E4F") + StringExtension::Color("◆", "FEFE00"));
  for (int id : {2, 3, 42}) EXPECT_EQ(role->GetGemsDescChar(id), "") << id;

  // The item entries stay with a count of 0, so the answer must come from the counts and not from
  // their presence.
  Change(GameEvent::itemsChange, Items({{1401, 0}, {1301, 0}}));
  EXPECT_FALSE(role->HasGem());
}

TEST_F(RoleRulesTest, CountsTimesAndTicketsAgainstNow) {
  Change(GameEvent::itemsChange, Items({{kGold, 50}}));
  EXPECT_EQ(role->GetPlayerId(), "p1");
  EXPECT_EQ(role->GetItemNum(kGold), 50);
  EXPECT_EQ(role->GetItemNum(12345), 0);
  // Having exactly the price is enough.
  EXPECT_TRUE(role->IsCost(kGold, 50));
  EXPECT_FALSE(role->IsCost(kGold, 51));
  EXPECT_FALSE(role->HasAdFree());
  Change(GameEvent::itemsChange, Items({{kAdFree, 2}}));
  EXPECT_TRUE(role->HasAdFree());
  EXPECT_EQ(role->GetAdFree(), 2);

  // The rows sit one millisecond either side of this moment to pin down the comparisons, so it is
  // read once for all of them.
  const int64_t now = Now();
  const struct {
    Json fields;
    // Daily and weekly rewards are due from the recorded time on, that moment included. The battle
    // is open at damage 0 or once its time has come. Its reward needs damage above 0 and a time
    // already past: at exactly now it is still false.
    bool daily, week, diaFight, diaReward;
  } cases[] = {
      {{{"lastDailyTime", now}, {"lastWeekTime", now}, {"diaDamage", 0}, {"lastDiaTime", now + 1}}, true, true, true, false},
      {{{"lastDailyTime", now + 1}, {"lastWeekTime", now + 1}, {"diaDamage", 5}, {"lastDiaTime", now + 1}}, false, false, false, false},
      {{{"diaDamage", 5}, {"lastDiaTime", now}}, false, false, true, false},
      {{{"diaDamage", 5}, {"lastDiaTime", now - 1}}, false, false, true, true},
  };
  // Fields merge, so the last two rows keep the second row's reward times and stay false for both.
  for (const auto& c : cases) {
    SetRole(c.fields);
    EXPECT_EQ(role->HasDailyReward(), c.daily) << c.fields.dump();
    EXPECT_EQ(role->HasWeekReward(), c.week) << c.fields.dump();
    EXPECT_EQ(role->HasDiaFight(), c.diaFight) << c.fields.dump();
    EXPECT_EQ(role->HasDiaFightReward(), c.diaReward) << c.fields.dump();
  }

  // The logged-in player starts without any of the three, so the change below is what turns them
  // on.
  EXPECT_FALSE(role->HasCardFight() || role->HasGemFight() || role->HasQuickNum());
  SetRole({{"cardBenNum", 1}, {"gemBenNum", 1}, {"quickNum", 1}});
  EXPECT_TRUE(role->HasCardFight() && role->HasGemFight() && role->HasQuickNum());
}

TEST_F(RoleRulesTest, SquadsPerModeAndTheirTurretLimits) {
  // Compares addresses: the caller gets the player's own list, and editing it edits the record.
  EXPECT_EQ(role->GetSquad(SelectType::选择挂机英雄), &role->main().squad);
  EXPECT_EQ(role->GetSquad(SelectType::关卡), role->numberSquad());
  EXPECT_EQ(role->GetSquad(SelectType::钻石本)->size(), 16u);
  EXPECT_EQ(role->GetSquad(SelectType::宝石本), role->gemSquad());
  EXPECT_EQ(role->GetSquad(SelectType::碎片本), role->cardSquad());
  // A value outside the modes gives null, so callers that cast a number must check the result.
  EXPECT_EQ(role->GetSquad(static_cast<SelectType>(7)), nullptr);
  for (auto [type, max] : {std::pair{SelectType::选择挂机英雄, 5}, {SelectType::关卡, 5}, {SelectType::钻石本, 6},
                           {SelectType::宝石本, 5}, {SelectType::碎片本, 5}})
    EXPECT_EQ(RoleModel::GetMaxHeroNum(type), max) << SelectTypeName(type);
  EXPECT_EQ(SelectTypeName(SelectType::宝石本), "宝石本");
}

TEST_F(RoleRulesTest, PlayerPreferencesForAdvertsAndTargeting) {
  EXPECT_TRUE(role->GetFreeAdSetting()) << "default: vouchers are used";
  role->SetFreeAdSetting(false);
  // The default of -1 tells a stored 0 from a setting that was never written.
  EXPECT_EQ(engine::Prefs::GetInt("p1:使用免广告券", -1), 0);
  EXPECT_FALSE(role->GetFreeAdSetting());

  Hero& fresh = AddHero(5, 1, 1, 1);
  // Nothing is stored for this turret, so it gets the default choice.
  EXPECT_EQ(fresh.GetAttackType("p1"), AttackType::攻击近身怪);
  // Written before the turret is first asked, since the choice is read from the preferences once
  // and then kept in the turret.
  engine::Prefs::SetInt("p1:6,炮台攻击方式", 3);
  Hero& stored = AddHero(6, 1, 1, 1);
  EXPECT_EQ(stored.GetAttackType("p1"), AttackType::攻击少血怪);
  engine::Prefs::SetInt("p1:6,炮台攻击方式", 2);
  EXPECT_EQ(stored.GetAttackType("p1"), AttackType::攻击少血怪) << "cached";
  // Updates the preference and the kept value together; changing only the preference would go
  // unnoticed, as the lines above show.
  fresh.SetAttackType("p1", AttackType::攻击终点怪);
  EXPECT_EQ(engine::Prefs::GetInt("p1:5,炮台攻击方式"), 2);
  EXPECT_EQ(fresh.GetAttackType("p1"), AttackType::攻击终点怪);

  // The number could come from anywhere in the preferences, so one outside the choices falls back
  // to the default.
  engine::Prefs::SetInt("p1:7,炮台攻击方式", 9);
  EXPECT_EQ(AddHero(7, 1, 1, 1).GetAttackType("p1"), AttackType::攻击近身怪) << "a stored value that is no choice";
}

TEST_F(RoleRulesTest, DrawResultsGoToTheResultScreenWithTheirPoolState) {
  // Gives the player's record one draw from pool 3, which GetDrawNum reads further down. Pool 4 is
  // never mentioned and counts as 0.
  Change(GameEvent::luckyDrawChange, Json::array({{{"sysId", 3}, {"num", 1}}}));
  const Json datas = Json::array({{{"type", 1}, {"sysId", 21}, {"num", 5}, {"toSoul", true}},
                                  {{"type", 2}, {"sysId", 1}, {"num", 100}}});
  // Stored in the result screen without showing it; the draw screens' tests show it.
  role->LuckyDrawResult(Json::array({{{"sysId", 3}, {"num", 1}}}), datas, false);
  EXPECT_EQ(LuckyDrawResultView::luckyDraw.sysId, 3);
  EXPECT_EQ(LuckyDrawResultView::luckyDraw.num, 1);
  // The result screen holds these in static members, so they can be read without opening it.
  const std::vector<LuckyDrawItem>& shown = LuckyDrawResultView::result;
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].toSoul);
  EXPECT_EQ(shown[1].num, 100);
  EXPECT_EQ(role->GetDrawNum(3), 1);
  EXPECT_EQ(role->GetDrawNum(4), 0);

  // This overload only turns the list into items. Data that is no list gives an empty result
  // rather than an error.
  EXPECT_EQ(RoleModel::LuckyDrawResult(datas).size(), 2u);
  EXPECT_TRUE(RoleModel::LuckyDrawResult(Json::object()).empty());
}

}  // namespace

// JSON fill by field name of a player-sized record: nested objects, lists and maps.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/GameModel.h"
#include "core/ReflectFields.h"
#include "platform/engine/log.h"

namespace {

using Json = reflect::Json;

struct LuckyDraw {
  TORVESSA_REFLECT(LuckyDraw, void)
  int32_t sysId = 0;
  int32_t num = 0;
  // Millisecond timestamps such as 1767614400000 exceed the 32-bit range, so the time fields are
  // 64-bit.
  int64_t endtime = 0;
  int32_t ouValue = 0;
};
TORVESSA_FIELDS(LuckyDraw, sysId, num, endtime, ouValue)

struct TaskInfo {
  TORVESSA_REFLECT(TaskInfo, void)
  int32_t sysId = 0;
  int32_t done = 0;
};
TORVESSA_FIELDS(TaskInfo, sysId, done)

enum class AttackType : int32_t { none = 0, near = 1, last = 2, weak = 3 };

// Used both as a list element and behind Player's pointer, so one fill meets the same record in
// two kinds of holder.
struct Hero {
  TORVESSA_REFLECT(Hero, void)
  int32_t id = 0;
  int32_t sysId = 0;
  int32_t star = 0;
  int32_t level = 0;
  std::vector<int32_t> gems;
  float attInt = 0;
  int32_t damageByMinute = 0;
  std::string name;
  // PlayerJson sends this as the number 1, which is AttackType::near.
  AttackType attackType = AttackType::none;
};
TORVESSA_FIELDS(Hero, id, sysId, star, level, gems, attInt, damageByMinute, name, attackType)

struct Role {
  TORVESSA_REFLECT(Role, void)
  std::string playerId, playerName;
  int32_t wee = 0, vip = 0, number = 0;
  int64_t lastDailyTime = 0, lastBalloonTime = 0, lastWeekTime = 0, lastDiaTime = 0;
  // The spelling is part of the contract: the fill goes by field name, and PlayerJson writes the
  // key "ballonType" with the same single l.
  int32_t ballonType = 0;
  int64_t lastGetSquadTime = 0, changeTime = 0;
  int32_t changeTimeGold = 0, cardBen = 0;
  std::vector<int32_t> squad, gemBen;
  int64_t lastWeeTime = 0;
  int32_t diaDamage = 0, makeUpNum = 0, quickNum = 0, adStoneNum = 0, balloonNum = 0, diaNum = 0,
          diaResetNum = 0, gemBenNum = 0, cardBenNum = 0;
  // Keyed by the decimal text of sysId, "1" to "6" in PlayerJson, since JSON object keys are
  // strings.
  std::map<std::string, LuckyDraw> luckys;
  std::map<std::string, TaskInfo> tasks;
  std::vector<int32_t> actives;
  int32_t s_gold = 0, s_diamond = 0, s_gold10 = 0, s_diamond10 = 0;
  std::vector<int32_t> notices, achis;
};
TORVESSA_FIELDS(Role, playerId, playerName, wee, vip, number, lastDailyTime, lastBalloonTime, lastWeekTime,
                lastDiaTime, ballonType, lastGetSquadTime, changeTime, changeTimeGold, cardBen, squad, gemBen,
                lastWeeTime, diaDamage, makeUpNum, quickNum, adStoneNum, balloonNum, diaNum, diaResetNum,
                gemBenNum, cardBenNum, luckys, tasks, actives, s_gold, s_diamond, s_gold10, s_diamond10, notices,
                achis)

struct Player {
  TORVESSA_REFLECT(Player, void)
  Role main;
  std::vector<Hero> heroes;
  std::map<std::string, int32_t> items;
  // Null in a new Player; the JSON holds an object here, so the fill also covers a record held by
  // pointer.
  std::shared_ptr<Hero> favourite;
};
TORVESSA_FIELDS(Player, main, heroes, items, favourite)

Json PlayerJson() {
  // A braced list whose elements are all pairs starting with a string becomes a JSON object; the
  // plain number lists below become arrays.
  Json role = {{"playerId", "100234"}, {"playerName", "玩家一"}, {"wee", 3}, {"vip", 5}, {"number", 120},
               {"lastDailyTime", 1767614400000}, {"lastBalloonTime", 1767614400000},
               {"lastWeekTime", 1767614400000}, {"lastDiaTime", 1767614400000}, {"ballonType", 2},
               {"lastGetSquadTime", 1767614400000}, {"changeTime", 0}, {"changeTimeGold", 0}, {"cardBen", 12},
               {"lastWeeTime", 1767614400000}, {"diaDamage", 123456}, {"makeUpNum", 1}, {"quickNum", 3},
               {"adStoneNum", 5}, {"balloonNum", 4}, {"diaNum", 2}, {"diaResetNum", 1}, {"gemBenNum", 6},
               {"cardBenNum", 6}, {"s_gold", 10}, {"s_diamond", 3}, {"s_gold10", 1}, {"s_diamond10", 0}};
  role["squad"] = {101, 102, 103, 104, 105};
  role["gemBen"] = {3, 4, 5, 6};
  role["actives"] = {1, 2, 3};
  role["notices"] = {1, 2, 3, 4, 5, 6};
  role["achis"] = Json::array();
  for (int i = 1; i <= 40; ++i) role["achis"].push_back(i);
  // Indexing the missing "luckys" member creates it, and indexing that null value with a string
  // key turns it into an object, so neither map needs setting up first.
  for (int i = 1; i <= 6; ++i)
    role["luckys"][std::to_string(i)] = {{"sysId", i}, {"num", 2}, {"endtime", 1767614400000}, {"ouValue", 50}};
  for (int i = 1; i <= 20; ++i) role["tasks"][std::to_string(i)] = {{"sysId", i}, {"done", i % 3}};

  Json heroes = Json::array();
  for (int i = 1; i <= 30; ++i)
    heroes.push_back({{"id", 1000 + i}, {"sysId", i % 12}, {"star", i % 7}, {"level", i * 2},
                      {"gems", {-1, 0, 3005, 0}}, {"attInt", 1.25}, {"damageByMinute", 9000 + i},
                      {"name", "炮台"}, {"attackType", 1}});
  Json items = Json::object();
  for (int i = 1; i <= 30; ++i) items[std::to_string(i)] = i * 100;
  // The braces copy their values, so "favourite" is a separate copy of the first hero (id 1001),
  // not a link into the list.
  return {{"main", role}, {"heroes", heroes}, {"items", items}, {"favourite", heroes[0]}};
}

// Object members and array elements, at every depth.
int CountValues(const Json& v) {
  int n = 0;
  if (v.is_structured())
    for (const Json& e : v) n += 1 + CountValues(e);
  return n;
}

void BM_AutoOverriedPlayer(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  const Json data = PlayerJson();
  // One player serves every iteration, so after the first pass the fill meets lists, maps and a
  // pointer left by the pass before. Moving it into the loop would time construction and
  // destruction as well.
  Player player;
  for (auto _ : state) {
    GameModel::AutoOverried(&player, data);
    benchmark::DoNotOptimize(player.main.vip);
  }
  // Dividing the time of an iteration by this count gives the cost per value.
  state.counters["values"] = CountValues(data);
}
BENCHMARK(BM_AutoOverriedPlayer);

// The same record handed over as text, so reading the JSON is timed along with the fill; the gap
// to BM_AutoOverriedPlayer is roughly the cost of parsing.
void BM_AutoOverriedPlayerText(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  const std::string text = PlayerJson().dump();
  Player player;
  for (auto _ : state) {
    GameModel::AutoOverried(&player, text);
    benchmark::DoNotOptimize(player.main.vip);
  }
  // size() counts UTF-8 bytes, so each Chinese character in the names adds three.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AutoOverriedPlayerText);

}  // namespace

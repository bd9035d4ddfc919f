// The lucky draw: each kind's cost and free draws from the draw table, results from its pool
// (the odds its help text lists), and the luck statistics the luck rankings read.
#include <algorithm>
#include <regex>

#include "server/Crypto.h"
#include "server/Rules.h"

namespace server {

namespace {

// 600000 ms, ten minutes, between two free draws of the same kind.
constexpr int32_t kFreeCooldownMs = 10 * 60 * 1000;
constexpr int32_t kTurretLuck = 10;  // luck of drawing a turret

enum class Prize { Currency, Fragments, Gems, Turret };
// One line of a pool: percent is its weight in the roll, and the levels matter for gems alone.
struct Odds {
  Prize prize;
  int32_t percent;
  int32_t minLevel = 1, maxLevel = 1;  // gems
};

// The pool of a kind from its help text ("金币 55%", "炮台碎片 30%", "1~2级宝石 14%", "炮台 1%").
std::vector<Odds> PoolOf(const Json& kind) {
  // Text that lacks the shape of label, space, whole number and '%' is skipped.
  static const std::regex kLine(R"((\S+)\s+(\d+)%)");
  static const std::regex kGems(R"((\d+)~(\d+)级宝石)");
  std::vector<Odds> pool;
  const std::string desc = kind.value("desc", std::string());
  for (std::sregex_iterator it(desc.begin(), desc.end(), kLine), end; it != end; ++it) {
    const std::string label = (*it)[1];
    const int32_t percent = std::stoi((*it)[2]);
    std::smatch gems;
    // The whole label must match, so "1~2级宝石" gives levels 1 to 2. Labels that fit none of the
    // cases below count as currency.
    if (std::regex_match(label, gems, kGems))
      pool.push_back({Prize::Gems, percent, std::stoi(gems[1]), std::stoi(gems[2])});
    else if (label == "炮台碎片")
      pool.push_back({Prize::Fragments, percent});
    else if (label == "炮台")
      pool.push_back({Prize::Turret, percent});
    else
      pool.push_back({Prize::Currency, percent});
  }
  // Keeps the pool from being empty, which DrawOne needs for pool.back().
  if (pool.empty()) pool.push_back({Prize::Currency, 100});
  return pool;
}

// The list must not be empty: RandomBelow(0) answers 0 and list[0] would still be read. The result
// refers into the list and lives no longer than it.
template <class T>
const T& Pick(const std::vector<T>& list) {
  return list[crypto::RandomBelow(static_cast<uint32_t>(list.size()))];
}

int32_t Between(int32_t low, int32_t high) {
  // Both ends are included: 500 to 2000 spans 1501 values. A high below low gives low.
  return low + static_cast<int32_t>(crypto::RandomBelow(static_cast<uint32_t>(std::max(1, high - low + 1))));
}

// One result: the item sent to the client, the luck it adds to the statistics, and whether it ends
// a dry streak.
struct Drawn {
  Json item;  // LuckyDrawItem
  int32_t luck = 0;
  bool rare = false;
};

int32_t Luck(const Turn& turn, int32_t sysId, int32_t num) {
  const Json* r = turn.tables.Find("SysResource", "sysId", sysId);
  // Luck grows with the amount: an "ouqi" of 2 on 3 pieces gives 6. An unknown resource gives 0.
  return r ? IntOf(*r, "ouqi") * num : 0;
}

Drawn GrantResource(Turn& turn, int32_t sysId, int32_t num) {
  turn.Add(sysId, num);
  return {{{"type", 0}, {"sysId", sysId}, {"num", num}, {"toSoul", false}}, Luck(turn, sysId, num), false};
}

Drawn DrawOne(Turn& turn, const Json& kind, const std::vector<Odds>& pool) {
  int32_t total = 0;
  for (const Odds& o : pool) total += std::max(0, o.percent);
  // Weighted by percent, whatever the sum. With 55, 30, 14 and 1, a roll of 60 drops to 5 after
  // the first entry and to -25 after the second, which wins.
  int32_t roll = static_cast<int32_t>(crypto::RandomBelow(static_cast<uint32_t>(std::max(1, total))));
  // Stands when no entry takes the roll, as when all percents are 0.
  const Odds* odds = &pool.back();
  for (const Odds& o : pool) {
    roll -= std::max(0, o.percent);
    if (roll < 0) {
      odds = &o;
      break;
    }
  }
  const bool gold = IntOf(kind, "costId") == turn.tables.gold;
  const Json& batteries = turn.tables.List("SysBattery");
  switch (odds->prize) {
    case Prize::Currency:
      return gold ? GrantResource(turn, turn.tables.gold, Between(500, 2000))
                  : GrantResource(turn, turn.tables.diamond, Between(10, 50));
    case Prize::Fragments:
      // Breaking out of the switch leads to the fixed currency prize at the end.
      if (batteries.empty()) break;
      // The temporary vector lives until this statement ends, long enough for IntOf to read the
      // picked row.
      return GrantResource(turn, IntOf(Pick(std::vector<Json>(batteries.begin(), batteries.end())), "resSysId"),
                           gold ? Between(1, 3) : Between(2, 5));
    case Prize::Gems: {
      std::vector<int32_t> gems;
      for (const Json& g : turn.tables.List("SysGem"))
        if (IntOf(g, "level") >= odds->minLevel && IntOf(g, "level") <= odds->maxLevel) gems.push_back(IntOf(g, "resSysId"));
      if (gems.empty()) break;
      return GrantResource(turn, Pick(gems), 1);
    }
    case Prize::Turret: {
      std::vector<Json> open;
      // A turret is open once the role's "number" has reached the turret's own.
      for (const Json& b : batteries)
        if (IntOf(b, "number") <= turn.RoleInt("number")) open.push_back(b);
      if (open.empty()) break;
      const Json& battery = Pick(open);
      if (turn.HeroCount(IntOf(battery, "sysId")) >= IntOf(battery, "limit")) {
        // A turret of a type already owned to the limit comes as its fragments.
        Drawn soul = GrantResource(turn, IntOf(battery, "resSysId"), 10);
        soul.item["toSoul"] = true;
        // Replaces the fragments' own luck, so a converted turret scores like a new one and also
        // ends the dry streak.
        soul.luck = kTurretLuck;
        soul.rare = true;
        return soul;
      }
      const int32_t id = turn.AddHero(IntOf(battery, "sysId"))["id"].get<int32_t>();
      // For type 1 the sysId field carries the id of the turret just added, not its table id.
      return {{{"type", 1}, {"sysId", id}, {"num", 1}, {"toSoul", false}}, kTurretLuck, true};
    }
  }
  // Reached when a prize had nothing to pick from: no turret rows, no gem in the level range or no
  // open turret.
  return GrantResource(turn, gold ? turn.tables.gold : turn.tables.diamond, gold ? 1000 : 20);
}

// A draw record row of the rankings: {"t", "i", "n", "s"} per result.
Json RecordOf(const Json& results) {
  Json rs = Json::array();
  for (const Json& r : results) rs.push_back({{"t", r["type"]}, {"i", r["sysId"]}, {"n", r["num"]}, {"s", r["toSoul"]}});
  return rs;
}

}  // namespace

// A draw runs in a fixed order: check and pay, roll the results, update role and statistics, then
// emit the events. Refuse does not return, so a refused draw never reaches the roll.
void AddDrawRules(Routes& routes) {
  routes.Game("/Role/luckyDraw", [](GameCall& call) {
    Turn& turn = call.T();
    const int32_t sysId = call.body.Int("sysId");
    const Json* kind = turn.tables.Find("SysLuckyDraw", "sysId", sysId);
    if (!kind) Refuse(code::kLuckyDrawNoExist, "召唤不存在");
    Json& luckys = ObjectMember(turn.role(), "luckys");
    Json& pool = luckys[std::to_string(sysId)];
    // A kind drawn for the first time has a null entry; these defaults give it no draws and no
    // cooldown.
    if (!pool.is_object()) pool = {{"sysId", sysId}, {"num", 0}, {"endtime", 0}, {"ouValue", 0}};
    if (kind->value("free", false)) {
      if (pool.value("num", 0) >= IntOf(*kind, "freeNum")) Refuse(code::kLuckyDrawFreeZore, "今日免费次数已用完");
      if (call.now < pool.value("endtime", int64_t{0})) Refuse(code::kLuckyDrawCD, "冷却中，请稍后再试");
      pool["endtime"] = call.now + kFreeCooldownMs;
    } else {
      turn.Spend(IntOf(*kind, "costId"), IntOf(*kind, "costNum"));
    }
    // Counts requests, not results: a ten-result draw adds 1. Free kinds are held to freeNum by
    // this count.
    pool["num"] = pool.value("num", 0) + 1;

    const std::vector<Odds> odds = PoolOf(*kind);
    // A missing or zero "num" still draws once.
    const int32_t count = std::max(1, IntOf(*kind, "num"));
    Json results = Json::array();
    int32_t luck = 0;
    bool rare = false;
    for (int32_t i = 0; i < count; ++i) {
      Drawn d = DrawOne(turn, *kind, odds);
      luck += d.luck;
      rare = rare || d.rare;
      results.push_back(std::move(d.item));
    }
    // The luck of this request alone; the running sum is kept in the statistics.
    pool["ouValue"] = luck;
    turn.Touch("luckys");
    const Json state = pool;  // the references into the role end here

    const bool gold = IntOf(*kind, "costId") == turn.tables.gold;
    // Exactly ten results count as a ten-draw; other sizes share the plain counter.
    const char* counter = gold ? (count == 10 ? "s_gold10" : "s_gold") : (count == 10 ? "s_diamond10" : "s_diamond");
    turn.SetRole(counter, turn.RoleInt(counter) + 1);
    // Statistics of the luck rankings, per currency.
    Json& stats = ObjectMember(turn.state()["luck"], gold ? "gold" : "diamond");
    stats["total"] = stats.value("total", 0) + luck;
    stats["last"] = RecordOf(results);
    // Starting from -1 lets a first ten-draw with luck 0 be recorded as the best.
    if (count == 10 && luck > stats.value("best10", -1)) {
      stats["best10"] = luck;
      stats["best10rs"] = RecordOf(results);
    }
    // Requests in a row without a turret: one turret among ten results resets it to 0, ten results
    // without one add 1.
    stats["dry"] = rare ? 0 : stats.value("dry", 0) + 1;
    // Runs after "dry" is updated, so the longest streak includes this request.
    stats["maxDry"] = std::max(stats.value("maxDry", 0), stats["dry"].get<int32_t>());
    turn.Progress(5);

    turn.Emit(Change(event::kLuckyDraw, Json::array({state})));
    // Moves the results away, so it must follow both RecordOf calls.
    turn.Emit(Change(event::kLuckyDrawResult, std::move(results)));
  });
}

}  // namespace server

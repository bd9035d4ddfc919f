// Turret stats and idle income, computed as the client computes them so that what the idle
// page shows is what a claim pays.
#include <algorithm>
#include <cmath>
#include <limits>

#include "server/Rules.h"

namespace server {

namespace {

// The factor of the last hole whose gem has `kind`; 100 without one.
int32_t GemFactor(const Tables& tables, const Json& hero, int32_t kind) {
  int32_t factor = 100;
  // A later hole overwrites an earlier one, so factors don't add up. The result is a percentage
  // that callers divide by 100: an effect of 20 gives 120.
  for (const Json* gem : HeroGems(tables, hero))
    if (IntOf(*gem, "type") == kind) factor = IntOf(*gem, "effect") + 100;
  return factor;
}

// Gold per minute on a curve that flattens towards 60 plus the bonus: 500000 damage earns 30, and
// with no stage record the bonus is 10, so 40.
double GoldValue(Turn& turn, int32_t totalDamage) {
  double bonus = 10.0;
  if (const Json* stage = turn.tables.Find("SysNumber", "number", turn.RoleInt("number")))
    bonus = DoubleOf(*stage, "handUpReward") + 10.0;
  return totalDamage / (totalDamage + 500000.0) * 60.0 + bonus;
}

// The idle squad's damage per minute; none when no slot names an owned turret.
std::optional<int32_t> SquadDamage(Turn& turn) {
  // Stays empty until a turret is found, because a total of 0 still earns the bonus in GoldValue
  // while an empty one earns nothing.
  std::optional<int32_t> total;
  const Json& squad = turn.role()["squad"];
  if (!squad.is_array()) return total;
  for (const Json& id : squad) {
    if (!id.is_number_integer() || id.get<int32_t>() == 0) continue;
    if (const Json* hero = turn.FindHero(id.get<int32_t>()))
      total = static_cast<int32_t>(total.value_or(0) + static_cast<uint32_t>(HeroDamagePerMinute(turn.tables, *hero)));
  }
  return total;
}

}  // namespace

// Keeps the order of the holes, which GemFactor relies on. Locked (-1) and empty (0) holes are
// left out, as are ids without a gem record.
std::vector<const Json*> HeroGems(const Tables& tables, const Json& hero) {
  std::vector<const Json*> out;
  auto gems = hero.find("gems");
  if (gems == hero.end() || !gems->is_array()) return out;
  for (const Json& g : *gems)
    if (g.is_number_integer() && g.get<int64_t>() > 0)
      if (const Json* gem = tables.Find("SysGem", "sysId", g.get<int64_t>())) out.push_back(gem);
  return out;
}

double HeroSpeed(const Tables& tables, const Json& hero) {
  const Json* battery = tables.Find("SysBattery", "sysId", IntOf(hero, "sysId"));
  return battery ? DoubleOf(*battery, "speed") * GemFactor(tables, hero, 4) / 100.0 : 0;
}

int32_t HeroDamage(const Tables& tables, const Json& hero) {
  const int32_t sysId = IntOf(hero, "sysId");
  int32_t base = 0;
  // The first row matching level and turret type decides; without one the base stays 0. Stars
  // outside 2 to 7 read the "star1" column.
  for (const Json& g : tables.List("SysGrowth"))
    if (IntOf(g, "level") == IntOf(hero, "level") && IntOf(g, "type") == sysId) {
      const int32_t star = IntOf(hero, "star");
      base = IntOf(g, ("star" + std::to_string(star >= 2 && star <= 7 ? star : 1)).c_str());
      break;
    }
  // The product is taken in 64 bits and the division truncates: base 55 at factor 125 gives 6875 /
  // 100 = 68.
  return static_cast<int32_t>(int64_t{base} * GemFactor(tables, hero, 3) / 100);
}

int32_t HeroDamagePerMinute(const Tables& tables, const Json& hero) {
  if (!tables.Find("SysBattery", "sysId", IntOf(hero, "sysId"))) return 0;
  const double speed = HeroSpeed(tables, hero);
  const int32_t damage = HeroDamage(tables, hero);
  // Single precision and the detour through the interval are part of the result: speed 2 gives
  // 0.5, then 120 attacks. Simplifying to speed * 60 could truncate to another count.
  const float interval = static_cast<float>(1.0 / speed);
  const float attacks = 60.0f / interval;
  // Converting a float that doesn't fit an int is undefined, so such values become the smallest
  // int32 instead.
  const int32_t n = std::isfinite(attacks) && std::fabs(attacks) < 2.1e9f ? static_cast<int32_t>(attacks)
                                                                          : std::numeric_limits<int32_t>::min();
  // Unsigned multiplication wraps on overflow, where signed would be undefined.
  return static_cast<int32_t>(static_cast<uint32_t>(damage) * static_cast<uint32_t>(n));
}

double IdleGoldPerMinute(Turn& turn) {
  auto t = SquadDamage(turn);
  if (!t) return 0;
  // Cut, not rounded, to two decimals: 40.129 becomes 40.12. IdleGoldWaiting uses the uncut value.
  return std::trunc(GoldValue(turn, *t) * 100) / 100.0;
}

double IdleGoldWaiting(Turn& turn) {
  const int64_t last = turn.RoleInt("lastGetSquadTime");
  // The ceiling in 32-bit arithmetic, as the client takes it.
  const auto ceiling = static_cast<int32_t>(static_cast<uint32_t>(turn.tables.GlobalInt("hangCeiling")) * 60000u);
  // The ceiling counts from lastGetSquadTime even when changeTime is set, so a squad change
  // doesn't extend it.
  const int64_t end = std::min<int64_t>(last + ceiling, turn.now);
  const int64_t change = turn.RoleInt("changeTime");
  const int64_t start = change != 0 ? change : last;
  const double base = static_cast<double>(turn.RoleInt("changeTimeGold"));
  // Also covers a start later than the end, where the difference is negative.
  if (end - start < 60000) return base;
  auto t = SquadDamage(turn);
  if (!t) return base;
  // Only whole minutes pay: 150000 ms counts as 2. The present squad's rate applies from `start`
  // on; earlier gold is in `base`.
  return base + GoldValue(turn, *t) * static_cast<int32_t>((end - start) / 60000);
}

}  // namespace server

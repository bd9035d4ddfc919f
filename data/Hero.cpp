/*
 * Computes a turret's stats by looking up its base values in the battery and growth tables and
 * scaling them by a percentage from its gems. Damage per minute combines damage and speed. A
 * missing battery or growth row is logged and gives 0. The targeting choice is separate: cached in
 * the object and kept in the preferences per player and turret.
 */
#include "data/Hero.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ReflectFields.h"
#include "data/SysBattery.h"
#include "data/SysGem.h"
#include "data/SysGrowth.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "view/SaveTip.h"

TORVESSA_FIELDS(Hero, id, sysId, star, level, gems, attInt, damageByMinute, name)

namespace {

constexpr int32_t kSpeedGem = 4;
constexpr int32_t kDamageGem = 3;
constexpr int32_t kRangeGem = 5;

const SysBattery* Battery(const Hero& hero) {
  const SysBattery* battery = SysBatteryController::GetBySysId(hero.sysId);
  if (battery == nullptr)
    engine::Log::Error("Hero " + std::to_string(hero.id) + ": no SysBattery row for type " + std::to_string(hero.sysId));
  return battery;
}

// base x factor / 100, truncating toward zero, kept within 32 bits.
int32_t Scaled(int32_t base, int32_t factor) {
  // The product is formed in 64 bits: 1000000 x 5000 does not fit in 32, yet the result 50000000
  // does. 15 x 110 / 100 gives 16.
  const int64_t value = int64_t{base} * factor / 100;
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t Hero::GemFactor(int32_t kind) const {
  int32_t factor = 100;
  for (int32_t hole : gems) {
    if (hole == kHoleLocked || hole == kHoleEmpty) continue;
    const SysGem* gem = SysGemController::GetBySysId(hole);
    // Gems of one kind do not add up: effects 10 and then 20 give 120, not 130. A gem without a
    // table row is passed over.
    if (gem != nullptr && gem->type == kind) factor = gem->effect + 100;
  }
  return factor;
}

double Hero::GetSpeed() const {
  const SysBattery* battery = Battery(*this);
  if (battery == nullptr) return 0;
  return battery->speed * GemFactor(kSpeedGem) / 100.0;
}

void Hero::SetAttackInterval() { attInt = static_cast<float>(1.0 / GetSpeed()); }

int32_t Hero::GetDamage() const {
  const SysGrowth* growth = SysGrowthController::GetByTagTypeAndLevel(level, sysId);
  if (growth == nullptr) {
    engine::Log::Error("Hero " + std::to_string(id) + ": no SysGrowth row for level " + std::to_string(level) +
                       " and type " + std::to_string(sysId));
    return 0;
  }
  return Scaled(growth->GetDamageByStar(star), GemFactor(kDamageGem));
}

int32_t Hero::GetRange() const {
  const SysBattery* battery = Battery(*this);
  if (battery == nullptr) return 0;
  return Scaled(battery->range, GemFactor(kRangeGem));
}

int64_t Hero::GetDamageByMinute() const {
  // Single precision matters because the count is truncated below: rounding can push it just under
  // a whole number and cost one attack.
  const float interval = static_cast<float>(1.0 / GetSpeed());
  const float attacks = 60.0f / interval;
  // A speed of 0 or an absurd one gives no whole count of attacks.
  if (!std::isfinite(attacks) || attacks < 0 || attacks >= 2147483648.0f) return 0;
  // The check above keeps the cast within int32_t. Speed 2 gives 120 attacks, so damage 10 yields
  // 1200.
  return int64_t{GetDamage()} * static_cast<int32_t>(attacks);
}

std::string Hero::AttackTypeKey(const std::string& playerId, int32_t heroId) {
  // Stored choices are found by this exact text; changing it loses them.
  return playerId + ":" + std::to_string(heroId) + ",炮台攻击方式";
}

AttackType Hero::GetAttackType(const std::string& playerId) {
  // Once a choice is cached, playerId plays no part.
  if (attackType != AttackType::未设置) return attackType;
  const int stored = engine::Prefs::GetInt(AttackTypeKey(playerId, id), static_cast<int>(AttackType::攻击近身怪));
  if (stored < static_cast<int>(AttackType::攻击近身怪) || stored > static_cast<int>(AttackType::攻击少血怪)) {
    engine::Log::Warning("Hero " + std::to_string(id) + ": stored attack type " + std::to_string(stored) +
                         " is not a choice; the nearest enemy is used");
    // The replacement is cached but not written back to the preferences.
    attackType = AttackType::攻击近身怪;
  } else {
    attackType = static_cast<AttackType>(stored);
  }
  return attackType;
}

void Hero::SetAttackType(const std::string& playerId, AttackType type) {
  // Cached before saving, so the choice holds in this object whatever SetInt returns.
  attackType = type;
  TipUnsaved(engine::Prefs::SetInt(AttackTypeKey(playerId, id), static_cast<int>(type)), "攻击方式");
}

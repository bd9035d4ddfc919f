#pragma once
// An owned turret (the game calls turrets heroes) and its stats with the effect of its gems.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Reflect.h"

// A turret's targeting choice.
enum class AttackType : int32_t {
  未设置 = 0,      // not chosen
  攻击近身怪 = 1,  // the nearest enemy
  攻击终点怪 = 2,  // the enemy nearest its path's end
  攻击少血怪 = 3,  // the enemy with the fewest hit points
};

class Hero {
 public:
  TORVESSA_REFLECT(Hero, void)

  // Gem hole values besides a gem's SysGem.sysId.
  static constexpr int32_t kHoleLocked = -1;
  static constexpr int32_t kHoleEmpty = 0;

  int32_t id = 0;     // the turret's own id
  int32_t sysId = 0;  // turret type (SysBattery.sysId)
  int32_t star = 0;
  int32_t level = 0;
  std::vector<int32_t> gems;   // one entry per hole: -1 locked, 0 empty, else SysGem.sysId
  float attInt = 0;            // attack interval in seconds (SetAttackInterval)
  int64_t damageByMinute = 0;  // refreshed by RoleModel::GetHeroes
  std::string name;

  // Attacks per second: SysBattery.speed x the last attack-speed gem's (effect + 100) / 100.
  double GetSpeed() const;
  // attInt = 1 / GetSpeed().
  void SetAttackInterval();
  // Damage per hit: the SysGrowth base at this level and star, raised by the last damage gem.
  int32_t GetDamage() const;
  // Attack range: SysBattery.range, raised by the last range gem.
  int32_t GetRange() const;
  // GetDamage() x the whole attacks in 60 s at the single-precision attack interval.
  int64_t GetDamageByMinute() const;

  // The cached choice; when none is cached, the stored preference (default 攻击近身怪), which
  // is then cached.
  AttackType GetAttackType(const std::string& playerId);
  // Caches the choice and stores it under the player and this turret.
  void SetAttackType(const std::string& playerId, AttackType type);

  // The preference key of a player's choice for one turret.
  static std::string AttackTypeKey(const std::string& playerId, int32_t heroId);

 private:
  // 100, or (effect + 100) of the last inlaid gem of that kind.
  int32_t GemFactor(int32_t kind) const;

  AttackType attackType = AttackType::未设置;
};

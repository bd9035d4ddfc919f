#pragma once
// Turret damage by level and type.
#include <cstdint>
#include <vector>

#include "core/Reflect.h"
#include "data/ConfigController.h"

class SysGrowth {
 public:
  TORVESSA_REFLECT(SysGrowth, void)

  int32_t level = 0;
  int32_t type = 0;                   // turret type (SysBattery sysId)
  int32_t star1 = 0;                  // base damage for 1 to 7 stars
  int32_t star2 = 0;
  int32_t star3 = 0;
  int32_t star4 = 0;
  int32_t star5 = 0;
  int32_t star6 = 0;
  int32_t star7 = 0;

  // star2 ... star7 for 2 to 7; star1 for any other value.
  int32_t GetDamageByStar(int star) const;
};

class SysGrowthController : public ConfigController<SysGrowth> {
 public:
  static const std::vector<const SysGrowth*>* GetListByType(int type);
  // Note the order: level, then type.
  static const SysGrowth* GetByTagTypeAndLevel(int level, int type);
  static std::vector<const SysGrowth*> GetListByTagTypeAndLevel(int level, int type);
};

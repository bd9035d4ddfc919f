#pragma once
// VIP levels, in ascending order; the last row is the highest level.
#include <cstdint>
#include <vector>

#include "core/Reflect.h"
#include "data/ConfigController.h"

class SysVip {
 public:
  TORVESSA_REFLECT(SysVip, void)

  int32_t level = 0;
  int32_t score = 0;                  // VIP experience needed for this level
  std::vector<int32_t> rewards;       // (resource sysId, count) pairs
};

class SysVipController : public ConfigController<SysVip> {
 public:
  static const SysVip* GetByLevel(int level);
  // The level of the last row in file order; 0 (logged) when the table has no rows.
  static int GetMaxLevel();
};

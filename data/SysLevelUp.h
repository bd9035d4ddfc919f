#pragma once
// Turret level costs.
#include <cstdint>
#include <vector>

#include "core/Reflect.h"
#include "data/ConfigController.h"

class SysLevelUp {
 public:
  TORVESSA_REFLECT(SysLevelUp, void)

  int32_t level = 0;
  int32_t cost = 0;                   // gold to reach this level from the one below
};

class SysLevelUpController : public ConfigController<SysLevelUp> {
 public:
  static const SysLevelUp* GetByLevel(int level);
};

#pragma once
// Turret star costs.
#include <cstdint>
#include <vector>

#include "core/Reflect.h"
#include "data/ConfigController.h"

class SysStar {
 public:
  TORVESSA_REFLECT(SysStar, void)

  int32_t star = 0;
  int32_t num = 0;                    // fragments to reach this star from the one below
};

class SysStarController : public ConfigController<SysStar> {
 public:
  static const SysStar* GetByStar(int star);
};

#pragma once
// Weekly sign-in rewards.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Reflect.h"
#include "data/ConfigController.h"

class SysWeek {
 public:
  TORVESSA_REFLECT(SysWeek, void)

  int32_t week = 0;                   // day of the sign-in week
  std::string date;
  std::vector<int32_t> rewards;       // (resource sysId, count) pairs
};

class SysWeekController : public ConfigController<SysWeek> {
 public:
  static const SysWeek* GetByWeek(int week);
};

#pragma once
// Gem battles by weekday.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Reflect.h"
#include "data/ConfigController.h"

class SysGemBen {
 public:
  TORVESSA_REFLECT(SysGemBen, void)

  int32_t week = 0;                   // day number as the role's wee gives it
  std::string date;
  std::vector<int32_t> gemBenList;    // gem battle stages offered that day
};

class SysGemBenController : public ConfigController<SysGemBen> {
 public:
  static const SysGemBen* GetByWeek(int week);
};

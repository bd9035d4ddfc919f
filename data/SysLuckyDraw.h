#pragma once
// Lucky-draw pools.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Reflect.h"
#include "data/ConfigController.h"

class SysLuckyDraw {
 public:
  TORVESSA_REFLECT(SysLuckyDraw, void)

  int32_t sysId = 0;                  // pool id
  std::string name;
  int32_t num = 0;                    // results per draw
  int32_t costId = 0;                 // resource id paid per draw
  int32_t costNum = 0;                // amount paid per draw
  int32_t freeNum = 0;                // free draws per cooldown period
  bool free = false;                  // the draw costs nothing
  std::string desc;                   // help text
};

class SysLuckyDrawController : public ConfigController<SysLuckyDraw> {
 public:
  static const SysLuckyDraw* GetBySysId(int sysId);
};

#pragma once
// Activity reward boxes.
#include <cstdint>
#include <vector>

#include "core/Reflect.h"
#include "data/ConfigController.h"

class SysActive {
 public:
  TORVESSA_REFLECT(SysActive, void)

  int32_t sysId = 0;                  // box id; also the id in the role's claimed boxes
  int32_t done = 0;                   // activity points needed to claim the box
  std::vector<int32_t> rewards;       // (resource sysId, count) pairs
};

class SysActiveController : public ConfigController<SysActive> {
 public:
  static const SysActive* GetBySysId(int sysId);
};

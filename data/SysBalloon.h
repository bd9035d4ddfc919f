#pragma once
// Balloon rewards.
#include <cstdint>
#include <vector>

#include "core/Reflect.h"
#include "data/ConfigController.h"

class SysBalloon {
 public:
  TORVESSA_REFLECT(SysBalloon, void)

  int32_t sysId = 0;
  int32_t pro = 0;
  int32_t radio = 0;                  // the first reward's count is shown multiplied by this
  std::vector<int32_t> rewards;       // (resource sysId, count) pairs
};

class SysBalloonController : public ConfigController<SysBalloon> {
 public:
  static const SysBalloon* GetBySysId(int sysId);
};

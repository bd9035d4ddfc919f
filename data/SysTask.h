#pragma once
// Daily tasks.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Reflect.h"
#include "data/ConfigController.h"

class SysTask {
 public:
  TORVESSA_REFLECT(SysTask, void)

  int32_t sysId = 0;                  // task id; the role's task progress is keyed by it
  std::string desc;
  int32_t done = 0;                   // progress needed
  int32_t num = 0;                    // activity points the finished task gives
};

class SysTaskController : public ConfigController<SysTask> {
 public:
  static const SysTask* GetBySysId(int sysId);
};

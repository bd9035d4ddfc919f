#pragma once
// Achievements.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Reflect.h"
#include "data/ConfigController.h"

class SysAchi {
 public:
  TORVESSA_REFLECT(SysAchi, void)

  int32_t sysId = 0;                  // also the id in the role's claimed achievements
  std::string name;
  std::vector<int32_t> rewards;       // (resource sysId, count) pairs
  int32_t doneType = 0;               // condition kind
  std::string target;                 // condition subject, e.g. "heroId_" + turret type
  int32_t done = 0;                   // goal count
  int32_t value = 0;                  // condition parameter
  int32_t type = 0;                   // category: the achievement screen's tab
};

class SysAchiController : public ConfigController<SysAchi> {
 public:
  static const SysAchi* GetBySysId(int sysId);
  static const std::vector<const SysAchi*>* GetListByType(int type);
};

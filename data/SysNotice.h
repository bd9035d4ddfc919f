#pragma once
// Notices.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Reflect.h"
#include "data/ConfigController.h"

class SysNotice {
 public:
  TORVESSA_REFLECT(SysNotice, void)

  int32_t sysId = 0;                  // notice id; also the id in the role's claimed notices
  std::string version;
  std::string title;
  std::string description;
  std::string updateTime;             // shown unchanged
  std::vector<int32_t> rewards;       // (resource sysId, count) pairs; non-empty: claimable
};

class SysNoticeController : public ConfigController<SysNotice> {
 public:
  static const SysNotice* GetBySysId(int sysId);
};

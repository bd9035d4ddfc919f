#pragma once
// Gems.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Reflect.h"
#include "data/ConfigController.h"

class SysGem {
 public:
  TORVESSA_REFLECT(SysGem, void)

  int32_t sysId = 0;                  // the value stored in a turret's gem hole
  std::string desc;
  int32_t resSysId = 0;               // resource id under which the player's count is kept
  int32_t comPro = 0;                 // upgrade success chance in percent
  int32_t comReward = 0;              // non-zero when the gem can be upgraded further
  int32_t type = 0;                   // effect kind 1 to 7
  int32_t level = 0;
  int32_t skillPro = 0;               // chance in percent that the effect triggers on a hit
  double duration = 0;                // seconds a triggered effect lasts
  int32_t effect = 0;                 // effect strength in percent
};

class SysGemController : public ConfigController<SysGem> {
 public:
  static const SysGem* GetBySysId(int sysId);
  static const SysGem* GetByResSysId(int resSysId);
  static const std::vector<const SysGem*>* GetListByType(int type);
  // Note the order: type, then level.
  static const SysGem* GetByTagTypeAndLevel(int type, int level);
  static std::vector<const SysGem*> GetListByTagTypeAndLevel(int type, int level);
};

#pragma once
// Resources and items.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Reflect.h"
#include "data/ConfigController.h"

class SysResource {
 public:
  TORVESSA_REFLECT(SysResource, void)

  int32_t sysId = 0;                  // an item's sysId
  std::string name;                   // unique
  std::string tileName;               // title shown on the resource widget
  int32_t ouqi = 0;
  int32_t uiIndex = 0;                // icon page of the resource widget
  std::string toColor;                // colour of the name in rich text
};

class SysResourceController : public ConfigController<SysResource> {
 public:
  static const SysResource* GetBySysId(int sysId);
  // Null for an empty name.
  static const SysResource* GetByName(std::string_view name);

  // The sysId of the resources named "金币", "钻石", "免广告券", "VIP经验" and "扫荡券";
  // 0 (logged) when the table has no such record.
  static int GetGoldSysId();
  static int GetDiaSysId();
  static int GetAdFreeSysId();
  static int GetAdScoreSysId();
  static int GetQuickBenSysId();

 private:
  static int GetSysIdByName(std::string_view name);
};

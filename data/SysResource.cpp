/*
 * Binds the resource table's columns to SysResource and finds its records by id or by name. The
 * fixed getters go through GetSysIdByName, which turns a missing record into a logged 0, so their
 * callers get a plain number and no pointer to check.
 */
#include "data/SysResource.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"

TORVESSA_FIELDS(SysResource, sysId, name, tileName, ouqi, uiIndex, toColor)

template class ConfigController<SysResource>;

const SysResource* SysResourceController::GetBySysId(int sysId) { return FindBy<&SysResource::sysId>(sysId); }

const SysResource* SysResourceController::GetByName(std::string_view name) {
  if (name.empty()) return nullptr;
  return FindBy<&SysResource::name>(name);
}

int SysResourceController::GetSysIdByName(std::string_view name) {
  if (const SysResource* record = GetByName(name)) return record->sysId;
  configtable::Fail(SysResource::ReflectClass().name, "no record named " + std::string(name));
  return 0;
}

// These literals are lookup keys into the table's name column, not display text: renaming a record
// there makes its getter return 0.
int SysResourceController::GetGoldSysId() { return GetSysIdByName("金币"); }
int SysResourceController::GetDiaSysId() { return GetSysIdByName("钻石"); }
int SysResourceController::GetAdFreeSysId() { return GetSysIdByName("免广告券"); }
int SysResourceController::GetAdScoreSysId() { return GetSysIdByName("VIP经验"); }
int SysResourceController::GetQuickBenSysId() { return GetSysIdByName("扫荡券"); }

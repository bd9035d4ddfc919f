/*
 * Finds gems by id, by inventory resource, by kind, or by kind and level together.
 */
#include "data/SysGem.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"

TORVESSA_FIELDS(SysGem, sysId, desc, resSysId, comPro, comReward, type, level, skillPro, duration, effect)

template class ConfigController<SysGem>;

const SysGem* SysGemController::GetBySysId(int sysId) { return FindBy<&SysGem::sysId>(sysId); }

// For callers holding an inventory id; a gem hole stores sysId, which needs GetBySysId.
const SysGem* SysGemController::GetByResSysId(int resSysId) { return FindBy<&SysGem::resSysId>(resSysId); }

const std::vector<const SysGem*>* SysGemController::GetListByType(int type) { return GroupBy<&SysGem::type>(type); }

const SysGem* SysGemController::GetByTagTypeAndLevel(int type, int level) {
  return FirstWhere([&](const SysGem& g) { return g.type == type && g.level == level; });
}

// The caller owns the vector, but its pointers still refer to the table's own records.
std::vector<const SysGem*> SysGemController::GetListByTagTypeAndLevel(int type, int level) {
  return AllWhere([&](const SysGem& g) { return g.type == type && g.level == level; });
}

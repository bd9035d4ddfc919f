/*
 * Lists the achievement fields for reflection and finds achievements singly by id or as a
 * category's list.
 */
#include "data/SysAchi.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"

TORVESSA_FIELDS(SysAchi, sysId, name, rewards, doneType, target, done, value, type)

template class ConfigController<SysAchi>;

const SysAchi* SysAchiController::GetBySysId(int sysId) { return FindBy<&SysAchi::sysId>(sysId); }

// Groups by the category, not by doneType.
const std::vector<const SysAchi*>* SysAchiController::GetListByType(int type) {
  return GroupBy<&SysAchi::type>(type);
}

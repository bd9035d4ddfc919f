/*
 * Finds a level's cost by the level reached: going from 4 to 5 reads row 5.
 */
#include "data/SysLevelUp.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"

TORVESSA_FIELDS(SysLevelUp, level, cost)

template class ConfigController<SysLevelUp>;

const SysLevelUp* SysLevelUpController::GetByLevel(int level) { return FindBy<&SysLevelUp::level>(level); }

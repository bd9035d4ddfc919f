/*
 * Lists the reward box fields for reflection and finds a box by its sysId.
 */
#include "data/SysActive.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"

TORVESSA_FIELDS(SysActive, sysId, done, rewards)

template class ConfigController<SysActive>;

const SysActive* SysActiveController::GetBySysId(int sysId) { return FindBy<&SysActive::sysId>(sysId); }

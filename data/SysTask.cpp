/*
 * Binds the daily task rows to SysTask and finds one by its task id.
 */
#include "data/SysTask.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"

TORVESSA_FIELDS(SysTask, sysId, desc, done, num)

template class ConfigController<SysTask>;

const SysTask* SysTaskController::GetBySysId(int sysId) { return FindBy<&SysTask::sysId>(sysId); }

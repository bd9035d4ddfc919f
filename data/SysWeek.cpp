/*
 * Binds the sign-in reward rows to SysWeek and finds one by its week value.
 */
#include "data/SysWeek.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"

TORVESSA_FIELDS(SysWeek, week, date, rewards)

template class ConfigController<SysWeek>;

const SysWeek* SysWeekController::GetByWeek(int week) { return FindBy<&SysWeek::week>(week); }

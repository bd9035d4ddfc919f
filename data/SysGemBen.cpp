/*
 * Lists the gem battle fields for reflection and finds a day's record by its number.
 */
#include "data/SysGemBen.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"

TORVESSA_FIELDS(SysGemBen, week, date, gemBenList)

template class ConfigController<SysGemBen>;

const SysGemBen* SysGemBenController::GetByWeek(int week) { return FindBy<&SysGemBen::week>(week); }

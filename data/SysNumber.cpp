/*
 * Lists the fields of stages and waves for reflection; only stages are looked up, and waves come
 * inside their stage.
 */
#include "data/SysNumber.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"

TORVESSA_FIELDS(SysNumberData, time, inter, num, mov, hp, size)
TORVESSA_FIELDS(SysNumber, number, name, data, time, timetype, handUpReward, rewards)

template class ConfigController<SysNumber>;

const SysNumber* SysNumberController::GetByNumber(int number) { return FindBy<&SysNumber::number>(number); }

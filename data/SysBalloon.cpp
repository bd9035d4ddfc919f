/*
 * Lists the balloon reward fields for reflection and finds a record by its sysId.
 */
#include "data/SysBalloon.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"

TORVESSA_FIELDS(SysBalloon, sysId, pro, radio, rewards)

template class ConfigController<SysBalloon>;

const SysBalloon* SysBalloonController::GetBySysId(int sysId) { return FindBy<&SysBalloon::sysId>(sysId); }

/*
 * Lists the turret type fields for reflection and finds a type by sysId, not by its fragments'
 * resSysId.
 */
#include "data/SysBattery.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"

TORVESSA_FIELDS(SysBattery, sysId, name, resSysId, limit, price, number, speed, range, bSpeed, bSize, bBoom, bThrough, toColor)

template class ConfigController<SysBattery>;

const SysBattery* SysBatteryController::GetBySysId(int sysId) { return FindBy<&SysBattery::sysId>(sysId); }

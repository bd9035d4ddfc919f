/*
 * Lists the lucky-draw pool fields for reflection and finds a pool's price and draw rules by its
 * sysId.
 */
#include "data/SysLuckyDraw.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"

TORVESSA_FIELDS(SysLuckyDraw, sysId, name, num, costId, costNum, freeNum, free, desc)

template class ConfigController<SysLuckyDraw>;

const SysLuckyDraw* SysLuckyDrawController::GetBySysId(int sysId) { return FindBy<&SysLuckyDraw::sysId>(sysId); }

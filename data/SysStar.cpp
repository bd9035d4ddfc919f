/*
 * Binds the star cost rows to SysStar and finds one by its star number.
 */
#include "data/SysStar.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"

TORVESSA_FIELDS(SysStar, star, num)

template class ConfigController<SysStar>;

const SysStar* SysStarController::GetByStar(int star) { return FindBy<&SysStar::star>(star); }

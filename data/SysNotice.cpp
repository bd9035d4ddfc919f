/*
 * Lists the notice fields for reflection and finds a notice, with its rewards, by its sysId.
 */
#include "data/SysNotice.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"

TORVESSA_FIELDS(SysNotice, sysId, version, title, description, updateTime, rewards)

template class ConfigController<SysNotice>;

const SysNotice* SysNoticeController::GetBySysId(int sysId) { return FindBy<&SysNotice::sysId>(sysId); }

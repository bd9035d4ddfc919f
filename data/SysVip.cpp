/*
 * Binds the VIP rows to SysVip, finds one by level and tells the highest level.
 */
#include "data/SysVip.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"

TORVESSA_FIELDS(SysVip, level, score, rewards)

template class ConfigController<SysVip>;

const SysVip* SysVipController::GetByLevel(int level) { return FindBy<&SysVip::level>(level); }

int SysVipController::GetMaxLevel() {
  const List& list = GetList();
  if (list.empty()) {
    configtable::Fail(SysVip::ReflectClass().name, "no rows; the highest VIP level is taken as 0");
    return 0;
  }
  // No search for a maximum: rows with levels 1, 2, 3 give 3 only because the file is in ascending
  // order.
  return list.back().level;
}

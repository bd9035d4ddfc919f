/*
 * Serves the one record of global constants, so callers get a reference and need no null check.
 */
#include "data/SysGlobal.h"

#include "core/ReflectFields.h"
#include "data/ConfigControllerImpl.h"

TORVESSA_FIELDS(SysGlobal, ad_csj, ad_yhl, emailSendNum, emailRcNum, ballLimitNum, balloonTime, quickNum,
                quickEarnTime, hangCeiling, systemId, modifyNameCostStone, maxRank, adStoneNum, adStoneRewardNum,
                makeUpNum, ouqiDesc, unouqiDesc, costDia3Num, diaBenNum, diaBenResetNum, gemBenNum, cardBenNum,
                diaDesc, numberDesc, gemDesc, cardDesc, taskDesc, gemUpDesc, hangUpDesc)

template class ConfigController<SysGlobal, ConfigShape::Single>;

const SysGlobal& SysGlobalController::main() {
  // Static, so the reference returned for an empty list outlives the call; front() on an empty
  // list would be undefined.
  static const SysGlobal defaults;
  const List& list = GetList();
  return list.empty() ? defaults : list.front();
}

#pragma once
// The global constants and help texts: one record.
#include <cstdint>
#include <string>

#include "core/Reflect.h"
#include "data/ConfigController.h"

class SysGlobal {
 public:
  TORVESSA_REFLECT(SysGlobal, void)

  int32_t ad_csj = 0;
  int32_t ad_yhl = 0;
  int32_t emailSendNum = 0;           // mails a player may send
  int32_t emailRcNum = 0;             // mails a player may receive
  int32_t ballLimitNum = 0;
  int32_t balloonTime = 0;
  int32_t quickNum = 0;               // quick idle collections allowed
  int32_t quickEarnTime = 0;
  int32_t hangCeiling = 0;            // idle-income cap in minutes
  int32_t systemId = 0;
  int32_t modifyNameCostStone = 0;    // diamond cost of renaming
  int32_t maxRank = 0;                // length of the rank lists
  int32_t adStoneNum = 0;             // daily diamond rewards by advert
  int32_t adStoneRewardNum = 0;       // diamonds per advert reward
  int32_t makeUpNum = 0;              // compensations allowed
  std::string ouqiDesc;
  std::string unouqiDesc;
  int32_t costDia3Num = 0;            // diamond cost of unlocking a gem hole
  int32_t diaBenNum = 0;
  int32_t diaBenResetNum = 0;
  int32_t gemBenNum = 0;              // gem battle tickets allowed
  int32_t cardBenNum = 0;             // fragment battle tickets allowed
  std::string diaDesc;
  std::string numberDesc;
  std::string gemDesc;
  std::string cardDesc;
  std::string taskDesc;
  std::string gemUpDesc;
  std::string hangUpDesc;
};

class SysGlobalController : private ConfigController<SysGlobal, ConfigShape::Single> {
  using Base = ConfigController<SysGlobal, ConfigShape::Single>;

 public:
  // The single record; a record of defaults (0 and empty texts) while the table does not load.
  static const SysGlobal& main();

  using Base::Reset;
  using Base::SetJson;
  using Base::SetLoadFunc;
};

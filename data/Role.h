#pragma once
// The player record and the small records it holds, merged field by field from the server.
// Times are Unix milliseconds of the server clock.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Reflect.h"

// The state of one draw pool.
class LuckyDraw {
 public:
  TORVESSA_REFLECT(LuckyDraw, void)

  int32_t sysId = 0;    // SysLuckyDraw.sysId
  int32_t num = 0;      // free draws used in the current period
  int64_t endtime = 0;  // end of the pool's cooldown
  int32_t ouValue = 0;  // the pool's luck value
};

// One draw result.
class LuckyDrawItem {
 public:
  TORVESSA_REFLECT(LuckyDrawItem, void)

  int32_t type = 0;  // result kind: selects the look of the result cell
  int32_t sysId = 0;
  int32_t num = 0;
  bool toSoul = false;  // turned into fragments
};

// Progress of one daily task.
class TaskInfo {
 public:
  TORVESSA_REFLECT(TaskInfo, void)

  int32_t sysId = 0;  // SysTask.sysId
  int32_t done = 0;
};

class Role {
 public:
  TORVESSA_REFLECT(Role, void)

  std::string playerId;
  std::string playerName;  // may be empty
  int32_t wee = 0;         // day number that selects the gem battle's daily stages
  int32_t vip = 0;
  int32_t number = 0;  // the last stage passed
  int64_t lastDailyTime = 0;
  int64_t lastBalloonTime = 0;
  int64_t lastWeekTime = 0;
  int64_t lastDiaTime = 0;
  int32_t ballonType = 0;  // SysBalloon id of the current balloon
  int64_t lastGetSquadTime = 0;  // idle income last collected
  int64_t changeTime = 0;        // idle squad last changed since then; 0: not changed
  int32_t changeTimeGold = 0;    // idle gold earned up to changeTime
  int32_t cardBen = 0;           // highest fragment battle stage open
  std::vector<int32_t> squad;    // the idle squad: turret ids, 0 for an empty slot
  std::vector<int32_t> gemBen;   // highest gem battle stage open, per series
  int64_t lastWeeTime = 0;       // last daily reset
  int32_t diaDamage = 0;         // damage recorded in the diamond battle; 0: none
  int32_t makeUpNum = 0;
  int32_t quickNum = 0;
  int32_t adStoneNum = 0;
  int32_t balloonNum = 0;
  int32_t diaNum = 0;
  int32_t diaResetNum = 0;
  int32_t gemBenNum = 0;
  int32_t cardBenNum = 0;
  std::map<std::string, LuckyDraw> luckys;  // by the pool's sysId in decimal
  std::map<std::string, TaskInfo> tasks;    // by the task's sysId in decimal
  std::vector<int32_t> actives;             // claimed activity boxes
  int32_t s_gold = 0;
  int32_t s_diamond = 0;
  int32_t s_gold10 = 0;
  int32_t s_diamond10 = 0;
  std::vector<int32_t> notices;  // notices whose reward was claimed
  std::vector<int32_t> achis;    // claimed achievements

  // playerName, or "PID" + playerId when the name is empty.
  std::string GetName() const;
};

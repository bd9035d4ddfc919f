/*
 * Gives reflection the field lists of the player record and its small records, and builds a
 * display name that falls back to the player id.
 */
#include "data/Role.h"

#include "core/ReflectFields.h"

// Each list names every field its class declares in Role.h.
TORVESSA_FIELDS(LuckyDraw, sysId, num, endtime, ouValue)
TORVESSA_FIELDS(LuckyDrawItem, type, sysId, num, toSoul)
TORVESSA_FIELDS(TaskInfo, sysId, done)
TORVESSA_FIELDS(Role, playerId, playerName, wee, vip, number, lastDailyTime, lastBalloonTime, lastWeekTime,
                lastDiaTime, ballonType, lastGetSquadTime, changeTime, changeTimeGold, cardBen, squad, gemBen,
                lastWeeTime, diaDamage, makeUpNum, quickNum, adStoneNum, balloonNum, diaNum, diaResetNum, gemBenNum,
                cardBenNum, luckys, tasks, actives, s_gold, s_diamond, s_gold10, s_diamond10, notices, achis)

std::string Role::GetName() const { return playerName.empty() ? "PID" + playerId : playerName; }

/*
 * Names to the reflection layer the fields of each record in data/RoleRecords.h, nested ones
 * included; a field added there but not here stays out of its list.
 */
#include "data/RoleRecords.h"

#include "core/ReflectFields.h"

TORVESSA_FIELDS(HeroLow, i, s)
TORVESSA_FIELDS(HotHero, times, ssr, normals)
TORVESSA_FIELDS(Arenas, i, n, r, h)
TORVESSA_FIELDS(ArenaResult, res, i1, i2, p1, p2, r1, r2, h1, h2, aHp1, aHp2)
TORVESSA_FIELDS(ArenaRecord, time, playerId, playerName, type, res, rank1, rank2, result, pop)
TORVESSA_FIELDS(BossResult, id, res, bossP, hp, level, heroes, bossHp)
TORVESSA_FIELDS(BossTeam, type, heroes)
TORVESSA_FIELDS(FuBen, sysId, endtime, heroes)
TORVESSA_FIELDS(TestResult, i, s, d, p)

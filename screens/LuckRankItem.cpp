/*
 * Passes the screen name "LuckRank" to the shared rank row.
 */
#include "screens/LuckRankItem.h"

#include "core/ReflectFields.h"

TORVESSA_FIELDS(LuckRankItem)

LuckRankItem::LuckRankItem() : LuckRankRow("LuckRank") {}

/*
 * Builds a luck rank row under the name "UnLuckRank".
 */
#include "screens/UnLuckRankItem.h"

#include "core/ReflectFields.h"

TORVESSA_FIELDS(UnLuckRankItem)

UnLuckRankItem::UnLuckRankItem() : LuckRankRow("UnLuckRank") {}

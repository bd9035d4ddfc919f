/*
 * Binds the shared row to key "k" and screen "Rank".
 */
#include "screens/RankItem.h"

#include "core/ReflectFields.h"

TORVESSA_FIELDS(RankItem)

RankItem::RankItem() : RankRow("k", "Rank") {}

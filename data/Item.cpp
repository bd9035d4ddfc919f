/*
 * Names the Item members that binding by field name fills.
 */
#include "data/Item.h"

#include "core/ReflectFields.h"

TORVESSA_FIELDS(Item, sysId, num)

#include "data/RedPointModel.h"

#include "core/ReflectFields.h"

TORVESSA_FIELDS(RedPointModel)

#include "data/ADModel.h"

#include "core/ReflectFields.h"

TORVESSA_FIELDS(ADModel)

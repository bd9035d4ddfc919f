#include "data/ConfigModel.h"

#include "core/ReflectFields.h"

TORVESSA_FIELDS(ConfigModel)

#include "data/RoleModel.h"

#include "core/ReflectFields.h"

TORVESSA_FIELDS(RoleModel)

#include "data/UserModel.h"

#include "core/ReflectFields.h"

TORVESSA_FIELDS(UserModel)

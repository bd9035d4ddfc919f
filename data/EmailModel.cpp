#include "data/EmailModel.h"

#include "core/ReflectFields.h"

TORVESSA_FIELDS(EmailModel)

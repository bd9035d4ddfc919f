#pragma once
#include "core/BaseModel.h"

class EmailModel : public BaseModel {
 public:
  TORVESSA_REFLECT(EmailModel, BaseModel)
};

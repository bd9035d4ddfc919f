#pragma once
#include "core/BaseModel.h"

class ADModel : public BaseModel {
 public:
  TORVESSA_REFLECT(ADModel, BaseModel)
};

#pragma once
#include "core/BaseModel.h"

class RedPointModel : public BaseModel {
 public:
  TORVESSA_REFLECT(RedPointModel, BaseModel)
};

#pragma once
#include "core/BaseModel.h"

class RoleModel : public BaseModel {
 public:
  TORVESSA_REFLECT(RoleModel, BaseModel)
};

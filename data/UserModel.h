#pragma once
#include "core/BaseModel.h"

class UserModel : public BaseModel {
 public:
  TORVESSA_REFLECT(UserModel, BaseModel)
};

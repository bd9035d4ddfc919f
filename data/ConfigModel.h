#pragma once
#include "core/BaseModel.h"

class ConfigModel : public BaseModel {
 public:
  TORVESSA_REFLECT(ConfigModel, BaseModel)
};

/*
 * Initialises a model by dropping an earlier registration first, then letting GameModel bind the
 * model and marking it registered, so Init can be repeated.
 */
#include "core/BaseModel.h"

#include "core/ReflectFields.h"

TORVESSA_FIELDS(BaseModel, isReg)

void BaseModel::Init() {
  if (isReg) RemoveListeners();
  RegisterListeners();
}

void BaseModel::RegisterListeners() {
  GameModel::AutoBindModel(this);
  isReg = true;
}

void BaseModel::RemoveListeners() { isReg = false; }

reflect::Json BaseModel::MergeData(reflect::Json source, const reflect::Json& target) const {
  return GameModel::MergeData(std::move(source), target);
}

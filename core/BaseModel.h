#pragma once
// Base of the models: initialising a model removes and re-adds its listeners.
#include <string>

#include "core/GameModel.h"
#include "core/Reflect.h"

class BaseModel : public reflect::Reflected {
 public:
  TORVESSA_REFLECT(BaseModel, void)

  BaseModel() = default;
  BaseModel(const BaseModel&) = delete;
  BaseModel& operator=(const BaseModel&) = delete;

  // True while the model's listeners are registered.
  bool isReg = false;

  // RemoveListeners() when registered, then RegisterListeners().
  virtual void Init();

 protected:
  // Overrides call the base first (model fields are then filled) and then subscribe.
  virtual void RegisterListeners();
  // Overrides unsubscribe and call the base.
  virtual void RemoveListeners();

  template <class TModel>
  TModel* GetModel() const {
    return GameModel::Get<TModel>();
  }
  reflect::Json MergeData(reflect::Json source, const reflect::Json& target) const;
  template <reflect::ReflectedClass T, class Data>
  void AutoOverried(T* target, const Data& data) const {
    GameModel::AutoOverried(target, data);
  }
};

TORVESSA_BIND_ROOT(BaseModel)

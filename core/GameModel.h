#pragma once
// The model registry: one object of each model class under its short name, created once
// and initialised in a fixed order, handed out by type and injected into every field typed
// as a pointer to a model. Also the JSON binding that fills an object's fields by name
// (rules in core/ReflectFields.h).
#include <string>
#include <string_view>

#include "core/Reflect.h"

class BaseModel;

class GameModel {
 public:
  using Json = reflect::Json;

  // First call: creates UserModel, ConfigModel, RoleModel, ADModel, EmailModel and
  // RedPointModel. Every call: Init() on each model, in that order.
  static void Init();

  // The registered T. When T is not registered: logs how to register it and returns null.
  template <class T>
  static T* Get() {
    return dynamic_cast<T*>(Find(T::ReflectClass().name));
  }

  // Sets every model field (pointer to BaseModel or a class derived from it) of the
  // target's run-time class and of each base class to the registered model of the field's
  // type; an unregistered type is logged as in Get and its field left unchanged.
  template <reflect::ReflectedClass T>
  static void AutoBindModel(T* target) {
    AutoBindModel(reflect::RefOf(target));
  }
  static void AutoBindModel(reflect::Ref target);

  // Merge of two JSON values: target's members are set on source, objects recursively.
  static Json MergeData(Json source, const Json& target);

  // Fills the target's fields from the members of a JSON object (or its text) by name.
  // Empty data, data that is not an object and an empty target are logged and change
  // nothing.
  template <reflect::ReflectedClass T, class Data>
  static void AutoOverried(T* target, const Data& data) {
    AutoOverried(reflect::RefOf(target), data);
  }
  static void AutoOverried(reflect::Ref target, const Json& data);
  static void AutoOverried(reflect::Ref target, const std::string& json);
  static void AutoOverried(reflect::Ref target, const char* json) { AutoOverried(target, std::string(json)); }

  // Forgets the registry and its models (test fixtures only).
  static void ResetForTests();

 private:
  template <class T>
  static void Add();
  // The model registered under a short name; logs and returns null when there is none.
  static BaseModel* Find(std::string_view shortName);
  static void SetFieldInfo(reflect::Ref target);
  static bool IsModel(const reflect::TypeInfo& type);
};

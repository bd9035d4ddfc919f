#pragma once
// The registry of entities: plain objects derived from ETComponent that are bound to scene
// objects, kept under a text key, and the binding of a scene object's children to the
// same-named fields of an object.
//
// Keys: the entity class's reflected short name (the class name without namespace, as
// declared with TORVESSA_REFLECT and TORVESSA_FIELDS), then ":" and the entity id when one
// is given (ShowEntity, GetEntity, HideEntity) or ":" and the scene object's instance id
// (BindEntity). Every entity class declares TORVESSA_REFLECT itself, so classes never share
// a key by inheriting one.
//
// The registry holds the entities; they see their scene objects through weak handles. An
// entry whose scene object has been destroyed is dropped when its key is next used, and
// Dispose empties the registry, so no entry outlives its scene object.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Reflect.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "view/BaseComponent.h"

class ETComponent;

template <class T>
concept EntityClass = std::is_base_of_v<ETComponent, T> &&
                      std::is_same_v<decltype(&T::ReflectSelf), reflect::Ref (T::*)()>;

class ETManager {
 public:
  static constexpr std::string_view kArrayTag = "Array";
  static constexpr std::string_view kDictionaryTag = "Dictionary";

  // Creates the persistent root "ETManager" (once) as the first root object.
  static void Init();

  // The entity under T's key: made on first use as an inactive child of the root (OnCreate
  // then runs on its first Show), then Reset and, when isActive, shown. Nothing (logged)
  // when the key belongs to another class.
  template <EntityClass T>
  static std::shared_ptr<T> ShowEntity(const std::string& entityId = {}, bool isActive = true);
  template <EntityClass T>
  static void HideEntity(const std::string& entityId = {});
  // The registered entity, or nothing (a key of another class is logged).
  template <EntityClass T>
  static std::shared_ptr<T> GetEntity(const std::string& entityId = {});
  // The entity bound to an existing scene object (Reset on every call); with isAddAdapater
  // its lifecycle adapters are attached at once (the object may already be active).
  template <EntityClass T>
  static std::shared_ptr<T> BindEntity(engine::SceneObject* sceneObject, bool isAddAdapater);

  // Binds the direct children of the scene object (or of its descendant at rootPath) to the
  // target's fields of the same name, declared by its class or a base, any access:
  //  - a child tagged "Array": its children, in order, into a std::vector or std::array
  //    (C array) of pointers;
  //  - a child tagged "Dictionary": its children by name into a std::map or
  //    std::unordered_map with std::string keys; unnamed and repeated names are skipped with
  //    a warning, the first of a name is kept;
  //  - any other child: into an engine::SceneObject* field, or its first behaviour that fits
  //    into a pointer-to-behaviour field (the field is left alone when it has none).
  // Container elements are the scene object or its fitting behaviour (null when none).
  // Children without a field are skipped; a field that cannot hold the value is logged and
  // left alone, and binding goes on.
  template <reflect::ReflectedClass T>
  static void AutoBindSceneObject(T* target, engine::SceneObject* sceneObject, std::string_view rootPath = {}) {
    AutoBindSceneObject(reflect::RefOf(target), sceneObject, rootPath);
  }
  static void AutoBindSceneObject(reflect::Ref target, engine::SceneObject* sceneObject, std::string_view rootPath);

  // The root objects of the scene.
  static std::vector<engine::SceneObject*> GetActiveScene();

  // Disposes every entity, destroys the root and empties the registry.
  static void Dispose();

  // The key of T and an entity id (empty: the class name alone).
  template <EntityClass T>
  static std::string KeyOf(const std::string& entityId) {
    std::string key(T::ReflectClass().name);
    if (!entityId.empty()) key.append(":").append(entityId);
    return key;
  }

  // Forgets the registry and the root (test fixtures only).
  static void ResetForTests();

 private:
  // The entry under key; an entry whose scene object is gone is dropped first.
  static std::shared_ptr<ETComponent> Find(const std::string& key);
  static void Add(const std::string& key, std::shared_ptr<ETComponent> entity);
  // The entry as a T; logs and gives nothing when it is another class.
  template <class T>
  static std::shared_ptr<T> As(const std::shared_ptr<ETComponent>& entry, const std::string& key);
  static void LogMismatch(const std::string& key, std::string_view wanted);
  // A new inactive child of the root.
  static engine::SceneObject* MakeObject(const std::string& name);
  static engine::SceneObject* Root();
};

template <class T>
std::shared_ptr<T> ETManager::As(const std::shared_ptr<ETComponent>& entry, const std::string& key) {
  if (!entry) return nullptr;
  auto entity = std::dynamic_pointer_cast<T>(entry);
  if (!entity) LogMismatch(key, T::ReflectClass().name);
  return entity;
}

template <EntityClass T>
std::shared_ptr<T> ETManager::ShowEntity(const std::string& entityId, bool isActive) {
  const std::string key = KeyOf<T>(entityId);
  std::shared_ptr<ETComponent> entry = Find(key);
  if (!entry) {
    auto made = BaseComponent::New<T>();
    engine::SceneObject* sceneObject = MakeObject(key);
    made->SetEntity(sceneObject, entityId);
    made->AddAdapater(sceneObject, false);
    Add(key, made);
    entry = std::move(made);
  }
  auto entity = As<T>(entry, key);
  if (!entity) return nullptr;
  entity->Reset();
  if (isActive) entity->Show();
  return entity;
}

template <EntityClass T>
void ETManager::HideEntity(const std::string& entityId) {
  if (auto entity = GetEntity<T>(entityId)) entity->Hide();
}

template <EntityClass T>
std::shared_ptr<T> ETManager::GetEntity(const std::string& entityId) {
  const std::string key = KeyOf<T>(entityId);
  return As<T>(Find(key), key);
}

template <EntityClass T>
std::shared_ptr<T> ETManager::BindEntity(engine::SceneObject* sceneObject, bool isAddAdapater) {
  if (!engine::IsAlive(sceneObject)) {
    engine::Log::Error("ETManager.BindEntity: the scene object does not exist");
    return nullptr;
  }
  const std::string id = std::to_string(sceneObject->GetInstanceID());
  const std::string key = KeyOf<T>(id);
  if (std::shared_ptr<ETComponent> entry = Find(key)) {
    auto entity = As<T>(entry, key);
    if (entity) entity->Reset();
    return entity;
  }
  auto entity = BaseComponent::New<T>();
  entity->SetEntity(sceneObject, id);
  entity->Reset();
  if (isAddAdapater) entity->AddAdapater(sceneObject, true);
  Add(key, entity);
  return entity;
}

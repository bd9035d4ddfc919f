/*
 * Keeps the registry of entities by key, parents the objects it makes under one scene root, and
 * fills reflected pointer fields from a scene object's children. Binding matches each direct child
 * to the field of the same name; the child's tag then decides whether the child itself, a list of
 * its children or a name-to-child map is stored. Registry and root share one state, and the root
 * is held weakly, so code that uses it first checks that it still exists.
 */
#include "view/ETManager.h"

#include <algorithm>
#include <map>

#include "view/ETComponent.h"

namespace {

using engine::SceneObject;
using reflect::FieldRef;
using reflect::TypeInfo;

struct State {
  std::weak_ptr<SceneObject> root;
  std::map<std::string, std::shared_ptr<ETComponent>, std::less<>> entityDic;
};

// Allocated once and not freed, so entities still registered at process exit are not destructed
// along with other statics.
State& S() {
  static auto* s = new State();
  return *s;
}

// Pointer types a scene object's value can be stored in: the scene object itself, or one of
// its behaviours.
bool CanHold(const TypeInfo& type) {
  return type.PointsTo<SceneObject>() || type.PointsInto<engine::Behaviour>();
}

// Writes the object, or its first behaviour that fits, into a slot of a type CanHold accepts;
// false (slot unchanged) when it has no such behaviour.
bool StoreValue(const TypeInfo& type, void* slot, SceneObject& object) {
  if (type.PointsTo<SceneObject>()) {
    *static_cast<SceneObject**>(slot) = &object;
    return true;
  }
  for (engine::Behaviour* behaviour : object.GetBehaviours<engine::Behaviour>())
    if (type.Store<engine::Behaviour>(slot, behaviour)) return true;
  return false;
}

void LogUnfit(reflect::Ref target, const SceneObject& child, std::string_view what) {
  engine::Log::Error("ETManager.AutoBindSceneObject: " + std::string(target.cls->name) + "." + child.name() + " " +
                     std::string(what));
}

// "Array": the grandchildren in order into a list or array of pointers.
void BindArray(reflect::Ref target, const FieldRef& field, const SceneObject& child) {
  const TypeInfo& type = field.type();
  const bool list = type.kind == reflect::Kind::List && type.add != nullptr;
  const bool array = type.kind == reflect::Kind::Array && type.at != nullptr;
  if ((!list && !array) || !CanHold(*type.element)) {
    LogUnfit(target, child, "is not a list or array of scene objects or behaviours; not bound");
    return;
  }
  const auto& items = child.children();
  // Cleared after the type checks, so an unfit field keeps its old contents and a repeated bind
  // does not pile up entries.
  type.clear(field.address);
  if (list) {
    // A list gets one entry per child even where StoreValue finds no fitting behaviour, which
    // keeps list indexes equal to child positions.
    for (const SceneObject::Ptr& item : items) StoreValue(*type.element, type.add(field.address, {}), *item);
    return;
  }
  if (items.size() > type.extent)
    LogUnfit(target, child, "holds " + std::to_string(type.extent) + " of " + std::to_string(items.size()) +
                                " children; the rest are not bound");
  // With extent 3 and 5 children, slots 0 to 2 are visited; with extent 5 and 3 children, slots 3
  // and 4 stay as clear left them.
  for (size_t i = 0; i < std::min(items.size(), type.extent); ++i)
    StoreValue(*type.element, type.at(field.address, i), *items[i]);
}

// "Dictionary": the grandchildren by name into a map with text keys; the first of a name wins.
void BindDictionary(reflect::Ref target, const FieldRef& field, const SceneObject& child) {
  const TypeInfo& type = field.type();
  if (type.kind != reflect::Kind::Map || type.add == nullptr || !CanHold(*type.element)) {
    LogUnfit(target, child, "is not a map from text to scene objects or behaviours; not bound");
    return;
  }
  type.clear(field.address);
  for (const SceneObject::Ptr& item : child.children()) {
    if (item->name().empty()) {
      engine::Log::Warning("未命名,无法载入字典");
      continue;
    }
    void* slot = type.add(field.address, item->name());
    // For children named A, B, A the second A gets no slot and is skipped with a warning, leaving
    // the first in place.
    if (slot == nullptr) {
      engine::Log::Warning("名称重复，无法载入字典");
      continue;
    }
    StoreValue(*type.element, slot, *item);
  }
}

void BindChild(reflect::Ref target, const FieldRef& field, SceneObject& child) {
  // The tag is tested before the field's type, so a list field needs a child tagged kArrayTag; an
  // untagged one ends in the error below.
  if (child.tag == ETManager::kArrayTag) return BindArray(target, field, child);
  if (child.tag == ETManager::kDictionaryTag) return BindDictionary(target, field, child);
  if (!CanHold(field.type())) return LogUnfit(target, child, "cannot hold a scene object or behaviour; not bound");
  StoreValue(field.type(), field.address, child);
}

}  // namespace

void ETManager::Init() { Root(); }

SceneObject* ETManager::Root() {
  if (auto root = S().root.lock(); engine::IsAlive(root)) return root.get();
  SceneObject* root = SceneObject::Create("ETManager");
  root->DontDestroyOnLoad();
  root->SetAsFirstSibling();
  S().root = root->weak();
  return root;
}

SceneObject* ETManager::MakeObject(const std::string& name) {
  SceneObject* object = SceneObject::Create(name, false);
  object->SetParent(Root());
  return object;
}

std::shared_ptr<ETComponent> ETManager::Find(const std::string& key) {
  auto& entities = S().entityDic;
  auto it = entities.find(key);
  if (it == entities.end()) return nullptr;
  // An entity whose scene object was destroyed counts as absent: its entry is erased, and if that
  // was the last reference, its destructor destroys the loaded objects it owns.
  if (it->second->sceneObject() == nullptr) {
    entities.erase(it);
    return nullptr;
  }
  return it->second;
}

void ETManager::Add(const std::string& key, std::shared_ptr<ETComponent> entity) {
  // An entity already under the key is replaced without a Dispose call.
  S().entityDic.insert_or_assign(key, std::move(entity));
}

void ETManager::LogMismatch(const std::string& key, std::string_view wanted) {
  engine::Log::Error("ETManager: the entity \"" + key + "\" is not a " + std::string(wanted));
}

void ETManager::AutoBindSceneObject(reflect::Ref target, SceneObject* sceneObject, std::string_view rootPath) {
  if (!target || !engine::IsAlive(sceneObject)) return;
  SceneObject* start = rootPath.empty() ? sceneObject : sceneObject->FindPath(rootPath);
  if (start == nullptr) {
    engine::Log::Error("ETManager.AutoBindSceneObject: " + sceneObject->name() + " has no \"" +
                       std::string(rootPath) + "\"");
    return;
  }
  for (const SceneObject::Ptr& child : start->children())
    if (FieldRef field = reflect::FindField(target, child->name())) BindChild(target, field, *child);
}

std::vector<SceneObject*> ETManager::GetActiveScene() { return SceneObject::Roots(); }

void ETManager::Dispose() {
  // Taken out first: the hooks that run below may come back to the registry.
  auto entities = std::move(S().entityDic);
  S().entityDic.clear();
  // Disposing comes before the root is destroyed, so the entities' hooks can still reach their
  // objects under it.
  for (const auto& [key, entity] : entities) entity->Dispose();
  if (auto root = S().root.lock(); engine::IsAlive(root)) root->Destroy();
  S().root.reset();
}

// Calls neither Dispose on the entities nor Destroy on the root, whose weak handle is simply
// forgotten.
void ETManager::ResetForTests() { S() = State{}; }

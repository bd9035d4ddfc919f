#pragma once
// The base of entities: plain objects bound to scene objects rather than UI components, with
// pointer, drag and animation-event hooks. ETManager makes them (with BaseComponent::New) and
// keeps them under their keys. A subclass declares TORVESSA_REFLECT(Class, Base) itself and
// lists its fields with TORVESSA_FIELDS (its short name is its key); model fields are filled
// when the entity is bound, scene fields by AutoBindSceneObject.
//
// Objects loaded by LoadAssetsAsync have one owner. Without autoRelease the entity owns them:
// they are kept in loadedAsset and destroyed by Dispose. With autoRelease the pool owns them:
// each goes back to its pool right after loading and the entity keeps no handle. An entity
// that goes away without Dispose still destroys what it owns.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async/task.h"
#include "platform/engine/scene.h"
#include "view/BaseComponent.h"
#include "view/BaseMonoAdapter.h"
#include "view/ETManager.h"

class ETComponent : public BaseComponent {
 public:
  TORVESSA_REFLECT(ETComponent, BaseComponent)

  ETComponent() = default;
  // The owned loaded objects go with the entity.
  ~ETComponent() override;

  // Binds the entity to its scene object and id, and fills its model fields.
  virtual void SetEntity(engine::SceneObject* sceneObject, const std::string& id);
  // Activates the scene object when it is inactive.
  virtual ETComponent& Show();
  // Deactivates the scene object when it is active, then disposes.
  virtual ETComponent& Hide();
  virtual void Reset() {}
  // Takes each named object from its pool in order; completes when all are loaded, and then
  // the loaded objects replace loadedAsset (the objects it held before are destroyed). Names
  // that give nothing are logged and skipped.
  virtual async::Task<void> LoadAssetsAsync(std::vector<std::string> names, bool autoRelease);

  virtual void AddClickEvents(engine::SceneObject* sceneObject);
  virtual void OnPointerClick(PointerEvent&) {}
  virtual void OnPointerDown(PointerEvent&) {}
  virtual void OnPointerUp(PointerEvent&) {}
  virtual void OnPointerEnter(PointerEvent&) {}
  virtual void OnPointerExit(PointerEvent&) {}
  virtual void OnPointerMove(PointerEvent&) {}
  virtual void AddDragEvents(engine::SceneObject* sceneObject);
  virtual void OnBeginDrag(PointerEvent&) {}
  virtual void OnDrag(PointerEvent&) {}
  virtual void OnEndDrag(PointerEvent&) {}
  virtual void AddAnimationEvent(engine::SceneObject* sceneObject);
  virtual void SetAnimationEvent(const std::string&) {}

  // Disposes the children, then destroys the owned loaded objects and forgets them.
  void Dispose() override;

  // Destroys a scene object; a template outside the scene is refused (logged).
  void Destroy(engine::SceneObject* object);
  // Destroys the entity's own scene object.
  void Destroy();
  // As Destroy; allowDestroyingAssets also lets it destroy a template outside the scene.
  void DestroyImmediate(engine::SceneObject* object, bool allowDestroyingAssets = false);

  // The bound scene object while it exists; nullptr once it has been destroyed.
  engine::SceneObject* sceneObject() const;

 protected:
  template <EntityClass T>
  std::shared_ptr<T> ShowEntity(const std::string& id = {}, bool isActive = true) {
    return ETManager::ShowEntity<T>(id, isActive);
  }
  template <EntityClass T>
  void HideEntity(const std::string& id = {}) {
    ETManager::HideEntity<T>(id);
  }
  template <EntityClass T>
  std::shared_ptr<T> GetEntity(const std::string& id = {}) {
    return ETManager::GetEntity<T>(id);
  }
  // As ETManager::BindEntity, and registered as a child component (disposed with this one).
  template <EntityClass T>
  std::shared_ptr<T> BindEntity(engine::SceneObject* object, bool isAddAdapater) {
    auto entity = ETManager::BindEntity<T>(object, isAddAdapater);
    if (entity) AddChildClass(entity.get());
    return entity;
  }
  template <reflect::ReflectedClass T>
  void AutoBindSceneObject(T* target, engine::SceneObject* object, std::string_view rootPath = {}) {
    ETManager::AutoBindSceneObject(target, object, rootPath);
  }

  // The entity's id, or its scene object's instance id for bound entities.
  std::string entityId;
  // The bound scene object (it carries its own placement, so transform is the same object).
  // Raw views for convenience: use sceneObject() where the object may have been destroyed.
  engine::SceneObject* gameObject = nullptr;
  engine::SceneObject* transform = nullptr;
  // Loaded objects the entity owns.
  std::vector<engine::SceneObject::Ptr> loadedAsset;

 private:
  void DestroyOwned();

  std::weak_ptr<engine::SceneObject> bound_;
};

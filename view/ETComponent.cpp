/*
 * Ties an entity to a scene object it does not own and to loaded objects it may own. SetEntity
 * stores a weak handle, which Show, Hide and the argument-free Destroy go through, so they do
 * nothing once the scene object is gone. The methods that add events put adapters on scene
 * objects, and these call back into the entity's virtual hooks through weak references. Objects
 * kept by LoadAssetsAsync stay in loadedAsset until Dispose, the destructor or a later load
 * destroys them.
 */
#include "view/ETComponent.h"

#include <algorithm>
#include <utility>

#include "core/GameModel.h"
#include "core/PoolerManager.h"
#include "core/ReflectFields.h"
#include "platform/engine/log.h"

// Framework state is not listed: a child named like it cannot be bound over it.
TORVESSA_FIELDS(ETComponent)

namespace {

using engine::SceneObject;

// A callback that runs a hook of the entity while the entity lives.
template <class... A>
auto Relay(std::weak_ptr<BaseComponent> self, void (ETComponent::*hook)(A...)) {
  // The adapter may outlive the entity, so the callback holds it weakly and keeps it alive just
  // for the call; a late event does nothing. The call through the member pointer is virtual, so a
  // subclass's override runs. weak_from_this is empty until a shared_ptr owns the entity, so
  // relays made in a constructor would stay silent.
  return [self = std::move(self), hook](A... args) {
    if (auto object = self.lock()) (static_cast<ETComponent&>(*object).*hook)(args...);
  };
}

bool InScene(const SceneObject& object) {
  const SceneObject* top = &object;
  while (top->parent() != nullptr) top = top->parent();
  // Just the topmost ancestor is compared: for an icon inside a panel inside a root, the search
  // looks for the root.
  const auto roots = SceneObject::Roots();
  return std::find(roots.begin(), roots.end(), top) != roots.end();
}

void DestroyObject(SceneObject* object, bool allowDestroyingAssets) {
  if (!engine::IsAlive(object)) return;
  if (!allowDestroyingAssets && !InScene(*object)) {
    engine::Log::Error("ETComponent.Destroy: " + object->name() + " is a template outside the scene; not destroyed");
    return;
  }
  object->Destroy();
}

}  // namespace

void ETComponent::SetEntity(SceneObject* object, const std::string& id) {
  gameObject = object;
  transform = object;
  bound_ = object != nullptr ? object->weak() : std::weak_ptr<SceneObject>();
  entityId = id;
  GameModel::AutoBindModel(reflect::RefOf(this));
}

SceneObject* ETComponent::sceneObject() const {
  auto object = bound_.lock();
  return engine::IsAlive(object) ? object.get() : nullptr;
}

ETComponent& ETComponent::Show() {
  if (SceneObject* object = sceneObject(); object && !object->activeSelf()) object->SetActive(true);
  return *this;
}

ETComponent& ETComponent::Hide() {
  // An object that is already inactive skips Dispose as well, so the owned loaded objects stay.
  if (SceneObject* object = sceneObject(); object && object->activeSelf()) {
    object->SetActive(false);
    Dispose();
  }
  return *this;
}

ETComponent::~ETComponent() { DestroyOwned(); }

void ETComponent::Dispose() {
  BaseComponent::Dispose();
  DestroyOwned();
}

void ETComponent::DestroyOwned() {
  // Taken out first: teardown hooks of the destroyed objects may load again.
  auto owned = std::move(loadedAsset);
  loadedAsset.clear();
  for (const SceneObject::Ptr& object : owned)
    if (object->alive()) object->Destroy();
}

// The names come by value because the coroutine may suspend at each load, and a caller's list
// could be gone by the time it resumes.
async::Task<void> ETComponent::LoadAssetsAsync(std::vector<std::string> names, bool autoRelease) {
  // The entity lives until the last load has been handed over.
  const std::shared_ptr<BaseComponent> keep = weak_from_this().lock();
  std::vector<SceneObject::Ptr> loaded;
  for (const std::string& name : names) {
    SceneObject* object = co_await PoolerManager::GetAsync(name);
    if (!engine::IsAlive(object)) {
      engine::Log::Warning("ETComponent.LoadAssetsAsync: nothing loaded for \"" + name + "\"");
      continue;
    }
    if (autoRelease)
      PoolerManager::Set(name, object);
    else
      loaded.push_back(object->shared());
  }
  // The new list replaces the old one; what the old one owned and the new one does not hold
  // is destroyed rather than left in the scene without an owner.
  auto replaced = std::exchange(loadedAsset, std::move(loaded));
  // With [X, A] held before and [A, C] loaded now, X is destroyed and A stays. With autoRelease
  // the new list is empty, so whatever was held before is destroyed.
  for (const SceneObject::Ptr& object : replaced)
    if (object->alive() && std::find(loadedAsset.begin(), loadedAsset.end(), object) == loadedAsset.end())
      object->Destroy();
}

void ETComponent::AddClickEvents(SceneObject* object) {
  if (!engine::IsAlive(object)) {
    engine::Log::Error("ETComponent.AddClickEvents: the scene object does not exist");
    return;
  }
  object->AddBehaviour<OnClickAdapter>()
      ->AddClick(Relay(weak_from_this(), &ETComponent::OnPointerClick))
      .AddDown(Relay(weak_from_this(), &ETComponent::OnPointerDown))
      .AddUp(Relay(weak_from_this(), &ETComponent::OnPointerUp))
      .AddEnter(Relay(weak_from_this(), &ETComponent::OnPointerEnter))
      .AddExit(Relay(weak_from_this(), &ETComponent::OnPointerExit))
      .AddMove(Relay(weak_from_this(), &ETComponent::OnPointerMove));
}

void ETComponent::AddDragEvents(SceneObject* object) {
  if (!engine::IsAlive(object)) {
    engine::Log::Error("ETComponent.AddDragEvents: the scene object does not exist");
    return;
  }
  object->AddBehaviour<OnDragAdapter>()
      ->AddBeginDrag(Relay(weak_from_this(), &ETComponent::OnBeginDrag))
      .AddDrag(Relay(weak_from_this(), &ETComponent::OnDrag))
      .AddEndDrag(Relay(weak_from_this(), &ETComponent::OnEndDrag));
}

void ETComponent::AddAnimationEvent(SceneObject* object) {
  if (!engine::IsAlive(object)) {
    engine::Log::Error("ETComponent.AddAnimationEvent: the scene object does not exist");
    return;
  }
  object->AddBehaviour<AnimationEventMonoAdpater>()->SetCallBack(
      Relay(weak_from_this(), &ETComponent::SetAnimationEvent));
}

void ETComponent::Destroy(SceneObject* object) { DestroyObject(object, false); }

// The registry entry is not removed here; ETManager::Find drops it when the key is next looked up
// and the scene object is gone.
void ETComponent::Destroy() { DestroyObject(sceneObject(), false); }

void ETComponent::DestroyImmediate(SceneObject* object, bool allowDestroyingAssets) {
  DestroyObject(object, allowDestroyingAssets);
}

#pragma once
// The base of every plain object that lives on the screen (views, cells, battle objects,
// entities). The engine reaches such an object only through the adapters that AddAdapater
// puts on the scene object it is bound to. The object tracks the timers and tweens it starts
// (killed when its scene object deactivates) and the child components registered with it
// (disposed with it).
//
// Create objects with BaseComponent::New<T>(): it records which per-frame, overlap and
// contact hooks T overrides, so that AddAdapater attaches only the adapters T needs.
// Override the hooks in a public section and call the base first.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Reflect.h"
#include "core/TimerManager.h"
#include "platform/engine/math.h"
#include "platform/tween/tween.h"
#include "view/BaseMonoAdapter.h"

class BaseComponent : public reflect::Reflected, public std::enable_shared_from_this<BaseComponent> {
 public:
  TORVESSA_REFLECT(BaseComponent, void)

  // Hooks a class overrides, found from its own declarations.
  enum Hook : uint32_t {
    kFrame = 1u << 0,
    kLateFrame = 1u << 1,
    kPhysicsStep = 1u << 2,
    kOverlapBegin = 1u << 3,
    kOverlapStay = 1u << 4,
    kOverlapEnd = 1u << 5,
    kContactBegin = 1u << 6,
    kContactStay = 1u << 7,
    kContactEnd = 1u << 8,
  };

  template <class T>
  static constexpr uint32_t HooksOf();

  // A new T that knows which hooks it overrides.
  template <class T, class... Args>
  static std::shared_ptr<T> New(Args&&... args) {
    static_assert(std::is_base_of_v<BaseComponent, T>);
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    static_cast<BaseComponent&>(*object).hooks_ = HooksOf<T>();
    return object;
  }

  BaseComponent() = default;
  ~BaseComponent() override;
  BaseComponent(const BaseComponent&) = delete;
  BaseComponent& operator=(const BaseComponent&) = delete;

  uint32_t hooks() const { return hooks_; }

  // Attaches and binds the adapters, once per object. runNow delivers creation and
  // activation at once (for an object that may already be active). The object must be
  // owned by a shared_ptr (made by New).
  virtual void AddAdapater(engine::SceneObject* sceneObject, bool runNow);
  // Disposes every registered child, in registration order.
  virtual void Dispose();

  virtual void OnCreate() {}
  virtual void OnActivate() {}
  virtual void OnFirstFrame() {}
  // Kills the tracked timers, then the tracked tweens.
  virtual void OnDeactivate();
  virtual void OnTeardown() {}
  virtual void OnFrame() {}
  virtual void OnLateFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnOverlapBegin(Collider&) {}
  virtual void OnOverlapStay(Collider&) {}
  virtual void OnOverlapEnd(Collider&) {}
  virtual void OnContactBegin(Collision&) {}
  virtual void OnContactStay(Collision&) {}
  virtual void OnContactEnd(Collision&) {}

  // Tracked timers: killed on deactivation. The clock runs from the moment it is taken.
  virtual TimerRef GetTimerClock(float duration);
  virtual TimerRef GetTimerClock();
  virtual TimerRef Delay(float delay, std::function<void()> callback);
  virtual void ClearAllTimerClock();
  virtual void RemoveTimer(TimerRef clock);

  // Tweens; with onHideRemove they are tracked and killed on deactivation.
  virtual tween::Tween TweenTo(int start, int end, float duration, std::function<void(int)> callback,
                               bool onHideRemove = true);
  virtual tween::Tween TweenTo(engine::Vector2 start, engine::Vector2 end, float duration,
                               std::function<void(engine::Vector2)> callback, bool onHideRemove = true);
  virtual tween::Tween TweenTo(engine::Vector3 start, engine::Vector3 end, float duration,
                               std::function<void(engine::Vector3)> callback, bool onHideRemove = true);
  virtual tween::Tween TweenString(std::string start, std::string end, float duration,
                                   std::function<void(const std::string&)> callback, bool onHideRemove = true);
  virtual void ClearAllTween();
  virtual void RemoveTween(tween::Tween tween);

 protected:
  // Registers a child component (once); Dispose reaches it for as long as it lives.
  void AddChildClass(BaseComponent* component);

  // Adds an engine component of type T to the bound scene object; nullptr before AddAdapater
  // and once the scene object has been destroyed.
  template <class T>
  T* AddComponent() {
    engine::SceneObject* object = BoundObject();
    return object ? object->AddBehaviour<T>() : nullptr;
  }
  // The bound scene object's first component of type T, or nullptr.
  template <class T>
  T* GetComponent() const {
    engine::SceneObject* object = BoundObject();
    return object ? object->GetBehaviour<T>() : nullptr;
  }

  // The lifecycle adapter on the bound scene object; empty until AddAdapater. It is freed
  // with the scene object, which AddComponent and GetComponent check for.
  BaseMonoAdapter* adapter = nullptr;
  // Handles only: clocks belong to the timer manager, tweens to the tween library and
  // children to whoever made them. Empty vectors cost no allocation.
  std::vector<TimerRef> timerClocks;
  std::vector<tween::Tween> tweens;
  std::vector<std::weak_ptr<BaseComponent>> childClasses;

 private:
  // The scene object AddAdapater bound while it exists, else nullptr.
  engine::SceneObject* BoundObject() const {
    auto object = bound_.lock();
    return engine::IsAlive(object) ? object.get() : nullptr;
  }
  TimerRef Track(TimerRef clock);
  tween::Tween Track(tween::Tween tween, bool onHideRemove);

  // Where each child was last listed in childClasses, so that listing one is O(1).
  std::unordered_map<const BaseComponent*, size_t> childPlaces;

  std::weak_ptr<engine::SceneObject> bound_;
  uint32_t hooks_ = 0;
};

template <class T>
constexpr uint32_t BaseComponent::HooksOf() {
  using B = BaseComponent;
  uint32_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (B::*)()>) m |= kFrame;
  if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (B::*)()>) m |= kLateFrame;
  if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (B::*)()>) m |= kPhysicsStep;
  if constexpr (!std::is_same_v<decltype(&T::OnOverlapBegin), void (B::*)(Collider&)>) m |= kOverlapBegin;
  if constexpr (!std::is_same_v<decltype(&T::OnOverlapStay), void (B::*)(Collider&)>) m |= kOverlapStay;
  if constexpr (!std::is_same_v<decltype(&T::OnOverlapEnd), void (B::*)(Collider&)>) m |= kOverlapEnd;
  if constexpr (!std::is_same_v<decltype(&T::OnContactBegin), void (B::*)(Collision&)>) m |= kContactBegin;
  if constexpr (!std::is_same_v<decltype(&T::OnContactStay), void (B::*)(Collision&)>) m |= kContactStay;
  if constexpr (!std::is_same_v<decltype(&T::OnContactEnd), void (B::*)(Collision&)>) m |= kContactEnd;
  return m;
}

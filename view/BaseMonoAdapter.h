#pragma once
// Engine behaviours that relay engine callbacks to plain objects. Each adapter holds one
// callback slot per event; an empty slot ignores its event; every setter returns the adapter
// so that calls chain.
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/math.h"
#include "platform/engine/scene.h"

// The other party of an overlap.
struct Collider {
  engine::SceneObject* sceneObject = nullptr;
};

// One contact between two bodies.
struct Collision {
  Collider collider;
  engine::Vector3 point;
  engine::Vector3 relativeVelocity;
};

// A pointer event on a scene object.
struct PointerEvent {
  engine::Vector2 position;
  engine::Vector2 delta;
  int pointerId = 0;
};

// Creation, activation, first frame, deactivation and teardown. The created and activated
// flags make the hooks independent of whether the engine or the binder acts first: the
// creation callback runs at most once, the activation callback once per activation period.
class BaseMonoAdapter : public engine::Behaviour {
 public:
  using Callback = std::function<void()>;

  // The object's adapter, added when it has none; nullptr for a missing or destroyed object.
  static BaseMonoAdapter* AddAdapater(engine::SceneObject* sceneObject);

  // With runNow the callback runs at once unless its flag is already set.
  BaseMonoAdapter& SetOnCreate(Callback callback, bool runNow);
  BaseMonoAdapter& SetOnActivate(Callback callback, bool runNow);
  BaseMonoAdapter& SetOnFirstFrame(Callback callback);
  BaseMonoAdapter& SetOnDeactivate(Callback callback);
  BaseMonoAdapter& SetOnTeardown(Callback callback);

  // Run the creation or activation callback under the same once-rules as the engine events.
  void RunCreate();
  void RunActivate();

  bool created() const { return created_; }
  bool activated() const { return activated_; }

  void OnCreate() override { RunCreate(); }
  void OnActivate() override { RunActivate(); }
  void OnFirstFrame() override;
  // Errors of the deactivation and teardown callbacks are dropped.
  void OnDeactivate() override;
  void OnTeardown() override;

 private:
  Callback onCreate_, onActivate_, onFirstFrame_, onDeactivate_, onTeardown_;
  bool created_ = false;
  bool activated_ = false;
};

class UpdateMonoAdapter : public engine::Behaviour {
 public:
  UpdateMonoAdapter& SetOnFrame(std::function<void()> callback);
  void OnFrame() override;

 private:
  std::function<void()> onFrame_;
};

class LateUpdateMonoAdapter : public engine::Behaviour {
 public:
  LateUpdateMonoAdapter& SetOnLateFrame(std::function<void()> callback);
  void OnLateFrame() override;

 private:
  std::function<void()> onLateFrame_;
};

class FixedUpdateMonoAdapter : public engine::Behaviour {
 public:
  FixedUpdateMonoAdapter& SetOnPhysicsStep(std::function<void()> callback);
  void OnPhysicsStep() override;

 private:
  std::function<void()> onPhysicsStep_;
};

// Overlap begin, stay and end, told by whoever simulates the bodies.
class TriggerMonoAdapter : public engine::Behaviour {
 public:
  using Callback = std::function<void(Collider&)>;
  TriggerMonoAdapter& SetOnOverlapBegin(Callback callback);
  TriggerMonoAdapter& SetOnOverlapStay(Callback callback);
  TriggerMonoAdapter& SetOnOverlapEnd(Callback callback);
  bool hasOverlapBegin() const { return static_cast<bool>(begin_); }
  bool hasOverlapStay() const { return static_cast<bool>(stay_); }
  bool hasOverlapEnd() const { return static_cast<bool>(end_); }

  void OverlapBegin(Collider& other);
  void OverlapStay(Collider& other);
  void OverlapEnd(Collider& other);

 private:
  Callback begin_, stay_, end_;
};

// Contact begin, stay and end, told by whoever simulates the bodies.
class CollisionMonoAdapter : public engine::Behaviour {
 public:
  using Callback = std::function<void(Collision&)>;
  CollisionMonoAdapter& SetOnContactBegin(Callback callback);
  CollisionMonoAdapter& SetOnContactStay(Callback callback);
  CollisionMonoAdapter& SetOnContactEnd(Callback callback);
  bool hasContactBegin() const { return static_cast<bool>(begin_); }
  bool hasContactStay() const { return static_cast<bool>(stay_); }
  bool hasContactEnd() const { return static_cast<bool>(end_); }

  void ContactBegin(Collision& collision);
  void ContactStay(Collision& collision);
  void ContactEnd(Collision& collision);

 private:
  Callback begin_, stay_, end_;
};

// Pointer click, down, up, enter and exit on a scene object. The move slot has a relay but
// no pointer source tells it.
class OnClickAdapter : public engine::Behaviour {
 public:
  using Callback = std::function<void(PointerEvent&)>;
  OnClickAdapter& AddClick(Callback callback);
  OnClickAdapter& AddDown(Callback callback);
  OnClickAdapter& AddUp(Callback callback);
  OnClickAdapter& AddEnter(Callback callback);
  OnClickAdapter& AddExit(Callback callback);
  OnClickAdapter& AddMove(Callback callback);

  void PointerClick(PointerEvent& event);
  void PointerDown(PointerEvent& event);
  void PointerUp(PointerEvent& event);
  void PointerEnter(PointerEvent& event);
  void PointerExit(PointerEvent& event);
  void PointerMove(PointerEvent& event);

 private:
  Callback click_, down_, up_, enter_, exit_, move_;
};

// Begin drag, drag and end drag on a scene object.
class OnDragAdapter : public engine::Behaviour {
 public:
  using Callback = std::function<void(PointerEvent&)>;
  OnDragAdapter& AddBeginDrag(Callback callback);
  OnDragAdapter& AddDrag(Callback callback);
  OnDragAdapter& AddEndDrag(Callback callback);

  void BeginDrag(PointerEvent& event);
  void Drag(PointerEvent& event);
  void EndDrag(PointerEvent& event);

 private:
  Callback begin_, drag_, end_;
};

// An animation event: the message "CallBack" with one text parameter.
class AnimationEventMonoAdpater : public engine::Behaviour {
 public:
  static constexpr std::string_view kFunction = "CallBack";
  using Callback = std::function<void(const std::string&)>;
  AnimationEventMonoAdpater& SetCallBack(Callback callback);
  void CallBack(const std::string& parameter);
  bool OnMessage(std::string_view method, const std::string& argument) override;

 private:
  Callback callBack_;
};

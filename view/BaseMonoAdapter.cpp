/*
 * Passes engine events on to callbacks stored in slots, so that objects outside the engine can
 * react to them. Each setter replaces its slot and returns the adapter for chaining, and an event
 * with an empty slot does nothing. The lifecycle adapter does more: it can deliver creation and
 * activation at registration, and two flags keep them from being delivered twice. The frame,
 * physics, pointer, drag and animation adapters merely relay, keeping no state beyond their slots.
 */
#include "view/BaseMonoAdapter.h"

#include <utility>

namespace {

// Arguments go through by reference, so a callback works on the engine's own event object and its
// changes are seen by the caller.
template <class Slot, class... Args>
void Relay(const Slot& slot, Args&... args) {
  if (slot) slot(args...);
}

// Runs a callback and drops whatever it throws.
void Quietly(const std::function<void()>& callback) {
  if (!callback) return;
  // Used for deactivation and teardown: an exception from a hook ends here, and the caller's
  // clean-up goes on.
  try {
    callback();
  } catch (...) {
  }
}

}  // namespace

BaseMonoAdapter* BaseMonoAdapter::AddAdapater(engine::SceneObject* sceneObject) {
  if (!engine::IsAlive(sceneObject)) return nullptr;
  // A scene object keeps one lifecycle adapter. Registering again on the same object therefore
  // replaces the callbacks set before.
  if (auto* existing = sceneObject->GetBehaviour<BaseMonoAdapter>()) return existing;
  return sceneObject->AddBehaviour<BaseMonoAdapter>();
}

BaseMonoAdapter& BaseMonoAdapter::SetOnCreate(Callback callback, bool runNow) {
  onCreate_ = std::move(callback);
  // Does nothing if creation was already delivered; the new callback is then stored but not run.
  if (runNow) RunCreate();
  return *this;
}

BaseMonoAdapter& BaseMonoAdapter::SetOnActivate(Callback callback, bool runNow) {
  onActivate_ = std::move(callback);
  // Unlike creation, activation can be delivered again once OnDeactivate has cleared its flag.
  if (runNow) RunActivate();
  return *this;
}

BaseMonoAdapter& BaseMonoAdapter::SetOnFirstFrame(Callback callback) {
  onFirstFrame_ = std::move(callback);
  return *this;
}

BaseMonoAdapter& BaseMonoAdapter::SetOnDeactivate(Callback callback) {
  onDeactivate_ = std::move(callback);
  return *this;
}

BaseMonoAdapter& BaseMonoAdapter::SetOnTeardown(Callback callback) {
  onTeardown_ = std::move(callback);
  return *this;
}

void BaseMonoAdapter::RunCreate() {
  // With an empty slot the flag stays clear, so a callback registered later with runNow still gets
  // its creation.
  if (created_ || !onCreate_) return;
  // Set before the call, so a hook that leads back here does not run twice.
  created_ = true;
  // The local copy keeps the running function alive if the hook replaces the slot or destroys this
  // adapter.
  auto callback = onCreate_;
  callback();
}

void BaseMonoAdapter::RunActivate() {
  // Once per active period: after delivery through runNow, a further call is ignored until a
  // deactivation, and the next activation runs the hook again.
  if (activated_ || !onActivate_) return;
  activated_ = true;
  auto callback = onActivate_;
  callback();
}

void BaseMonoAdapter::OnFirstFrame() {
  auto callback = onFirstFrame_;
  Relay(callback);
}

void BaseMonoAdapter::OnDeactivate() {
  // Cleared before the hook runs, so the next activation is delivered whatever the hook does.
  activated_ = false;
  Quietly(onDeactivate_);
}

void BaseMonoAdapter::OnTeardown() { Quietly(onTeardown_); }

UpdateMonoAdapter& UpdateMonoAdapter::SetOnFrame(std::function<void()> callback) {
  onFrame_ = std::move(callback);
  return *this;
}
// The slot is called directly, without the copy made for the lifecycle hooks, so a frame callback
// must not replace its own slot while it runs. The same holds for the other relays below.
void UpdateMonoAdapter::OnFrame() { Relay(onFrame_); }

LateUpdateMonoAdapter& LateUpdateMonoAdapter::SetOnLateFrame(std::function<void()> callback) {
  onLateFrame_ = std::move(callback);
  return *this;
}
void LateUpdateMonoAdapter::OnLateFrame() { Relay(onLateFrame_); }

FixedUpdateMonoAdapter& FixedUpdateMonoAdapter::SetOnPhysicsStep(std::function<void()> callback) {
  onPhysicsStep_ = std::move(callback);
  return *this;
}
void FixedUpdateMonoAdapter::OnPhysicsStep() { Relay(onPhysicsStep_); }

// The three phases have separate slots, so BaseComponent can fill just those its object overrides.
TriggerMonoAdapter& TriggerMonoAdapter::SetOnOverlapBegin(Callback callback) {
  begin_ = std::move(callback);
  return *this;
}
TriggerMonoAdapter& TriggerMonoAdapter::SetOnOverlapStay(Callback callback) {
  stay_ = std::move(callback);
  return *this;
}
TriggerMonoAdapter& TriggerMonoAdapter::SetOnOverlapEnd(Callback callback) {
  end_ = std::move(callback);
  return *this;
}
void TriggerMonoAdapter::OverlapBegin(Collider& other) { Relay(begin_, other); }
void TriggerMonoAdapter::OverlapStay(Collider& other) { Relay(stay_, other); }
void TriggerMonoAdapter::OverlapEnd(Collider& other) { Relay(end_, other); }

CollisionMonoAdapter& CollisionMonoAdapter::SetOnContactBegin(Callback callback) {
  begin_ = std::move(callback);
  return *this;
}
CollisionMonoAdapter& CollisionMonoAdapter::SetOnContactStay(Callback callback) {
  stay_ = std::move(callback);
  return *this;
}
CollisionMonoAdapter& CollisionMonoAdapter::SetOnContactEnd(Callback callback) {
  end_ = std::move(callback);
  return *this;
}
void CollisionMonoAdapter::ContactBegin(Collision& collision) { Relay(begin_, collision); }
void CollisionMonoAdapter::ContactStay(Collision& collision) { Relay(stay_, collision); }
void CollisionMonoAdapter::ContactEnd(Collision& collision) { Relay(end_, collision); }

// Despite the name, this and the other Add methods keep one callback per event: a second AddClick
// drops the first.
OnClickAdapter& OnClickAdapter::AddClick(Callback callback) {
  click_ = std::move(callback);
  return *this;
}
OnClickAdapter& OnClickAdapter::AddDown(Callback callback) {
  down_ = std::move(callback);
  return *this;
}
OnClickAdapter& OnClickAdapter::AddUp(Callback callback) {
  up_ = std::move(callback);
  return *this;
}
OnClickAdapter& OnClickAdapter::AddEnter(Callback callback) {
  enter_ = std::move(callback);
  return *this;
}
OnClickAdapter& OnClickAdapter::AddExit(Callback callback) {
  exit_ = std::move(callback);
  return *this;
}
OnClickAdapter& OnClickAdapter::AddMove(Callback callback) {
  move_ = std::move(callback);
  return *this;
}
void OnClickAdapter::PointerClick(PointerEvent& event) { Relay(click_, event); }
void OnClickAdapter::PointerDown(PointerEvent& event) { Relay(down_, event); }
void OnClickAdapter::PointerUp(PointerEvent& event) { Relay(up_, event); }
void OnClickAdapter::PointerEnter(PointerEvent& event) { Relay(enter_, event); }
void OnClickAdapter::PointerExit(PointerEvent& event) { Relay(exit_, event); }
void OnClickAdapter::PointerMove(PointerEvent& event) { Relay(move_, event); }

// The drag phases are independent: nothing here requires a begin before a drag or an end.
OnDragAdapter& OnDragAdapter::AddBeginDrag(Callback callback) {
  begin_ = std::move(callback);
  return *this;
}
OnDragAdapter& OnDragAdapter::AddDrag(Callback callback) {
  drag_ = std::move(callback);
  return *this;
}
OnDragAdapter& OnDragAdapter::AddEndDrag(Callback callback) {
  end_ = std::move(callback);
  return *this;
}
void OnDragAdapter::BeginDrag(PointerEvent& event) { Relay(begin_, event); }
void OnDragAdapter::Drag(PointerEvent& event) { Relay(drag_, event); }
void OnDragAdapter::EndDrag(PointerEvent& event) { Relay(end_, event); }

AnimationEventMonoAdpater& AnimationEventMonoAdpater::SetCallBack(Callback callback) {
  callBack_ = std::move(callback);
  return *this;
}

void AnimationEventMonoAdpater::CallBack(const std::string& parameter) { Relay(callBack_, parameter); }

bool AnimationEventMonoAdpater::OnMessage(std::string_view method, const std::string& argument) {
  // Only the exact name kFunction is accepted. False tells the caller that the message was not
  // handled here; a match returns true even when no callback is set.
  if (method != kFunction) return false;
  CallBack(argument);
  return true;
}

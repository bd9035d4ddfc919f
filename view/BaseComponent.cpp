/*
 * Connects a plain object to the engine and cleans up what it started. AddAdapater binds the
 * object to a scene object and routes engine events to its virtual hooks through callbacks that
 * hold it weakly. Timers and tweens pass through the two Track methods, which list them and
 * arrange their removal when killed; deactivation and destruction kill what is still listed.
 * Children are remembered weakly and reached by Dispose. The object must already be owned by a
 * shared_ptr before it is bound or added as a child.
 */
#include "view/BaseComponent.h"

#include <algorithm>

#include "core/ReflectFields.h"
#include "platform/engine/log.h"

TORVESSA_FIELDS(BaseComponent)

namespace {

// A callback that runs a hook of the object while the object lives.
template <class... A>
auto Bound(std::weak_ptr<BaseComponent> self, void (BaseComponent::*hook)(A...)) {
  // The lock keeps the object alive for the length of the hook, even if the hook drops its last
  // other owner. The hook is virtual, so the call lands in the most derived override.
  return [self = std::move(self), hook](A... args) {
    if (auto object = self.lock()) ((*object).*hook)(args...);
  };
}

}  // namespace

// By now the derived parts are gone, so these virtual calls reach the versions in this class and
// not an override.
BaseComponent::~BaseComponent() {
  // Tracked clocks and tweens call back into this object: end them while it still exists.
  ClearAllTimerClock();
  ClearAllTween();
}

void BaseComponent::AddAdapater(engine::SceneObject* sceneObject, bool runNow) {
  std::weak_ptr<BaseComponent> self = weak_from_this();
  // Also true inside a constructor, where no shared_ptr owns the object yet. Nothing has been
  // attached at this point.
  if (self.expired()) {
    engine::Log::Error("BaseComponent.AddAdapater: the object was not made by BaseComponent::New");
    return;
  }
  BaseMonoAdapter* found = BaseMonoAdapter::AddAdapater(sceneObject);
  if (!found) {
    engine::Log::Error("BaseComponent.AddAdapater: the scene object does not exist");
    return;
  }
  adapter = found;
  // Bound before the hooks below are set, because with runNow they run at once and may call
  // AddComponent or GetComponent, which need it.
  bound_ = sceneObject->weak();
  // Creation is set before activation, so with runNow OnCreate finishes before OnActivate starts.
  adapter->SetOnCreate(Bound(self, &BaseComponent::OnCreate), runNow);
  adapter->SetOnActivate(Bound(self, &BaseComponent::OnActivate), runNow);
  adapter->SetOnFirstFrame(Bound(self, &BaseComponent::OnFirstFrame))
      .SetOnDeactivate(Bound(self, &BaseComponent::OnDeactivate))
      .SetOnTeardown(Bound(self, &BaseComponent::OnTeardown));
  if (BoundObject() == nullptr) return;  // destroyed by its creation or activation hook

  // Only overridden hooks cost an adapter. A class with OnFrame and OnOverlapBegin has hooks_ 1 |
  // 8 = 9, so it gets the frame adapter and a trigger adapter with just its begin slot filled.
  if (hooks_ & kFrame) AddComponent<UpdateMonoAdapter>()->SetOnFrame(Bound(self, &BaseComponent::OnFrame));
  if (hooks_ & kLateFrame)
    AddComponent<LateUpdateMonoAdapter>()->SetOnLateFrame(Bound(self, &BaseComponent::OnLateFrame));
  if (hooks_ & kPhysicsStep)
    AddComponent<FixedUpdateMonoAdapter>()->SetOnPhysicsStep(Bound(self, &BaseComponent::OnPhysicsStep));
  if (hooks_ & (kOverlapBegin | kOverlapStay | kOverlapEnd)) {
    auto* trigger = AddComponent<TriggerMonoAdapter>();
    if (hooks_ & kOverlapBegin) trigger->SetOnOverlapBegin(Bound(self, &BaseComponent::OnOverlapBegin));
    if (hooks_ & kOverlapStay) trigger->SetOnOverlapStay(Bound(self, &BaseComponent::OnOverlapStay));
    if (hooks_ & kOverlapEnd) trigger->SetOnOverlapEnd(Bound(self, &BaseComponent::OnOverlapEnd));
  }
  if (hooks_ & (kContactBegin | kContactStay | kContactEnd)) {
    auto* collision = AddComponent<CollisionMonoAdapter>();
    if (hooks_ & kContactBegin) collision->SetOnContactBegin(Bound(self, &BaseComponent::OnContactBegin));
    if (hooks_ & kContactStay) collision->SetOnContactStay(Bound(self, &BaseComponent::OnContactStay));
    if (hooks_ & kContactEnd) collision->SetOnContactEnd(Bound(self, &BaseComponent::OnContactEnd));
  }
}

// Children added during the walk are not disposed by it. The list is kept, so a second call
// reaches the living children again.
void BaseComponent::Dispose() {
  // A child's Dispose may register further children: walk a snapshot.
  auto children = childClasses;
  for (auto& weak : children)
    if (auto child = weak.lock()) child->Dispose();
}

void BaseComponent::OnDeactivate() {
  ClearAllTimerClock();
  ClearAllTween();
}

TimerRef BaseComponent::Track(TimerRef clock) {
  // Handles that have become empty are dropped here, which keeps the list from growing in an
  // object that starts many timers.
  std::erase_if(timerClocks, [](const TimerRef& t) { return !t; });
  // The callback holds a plain this. That holds up because the destructor kills the listed timers
  // without firing it.
  clock->OnKill([this, clock] { RemoveTimer(clock); });
  timerClocks.push_back(clock);
  return clock;
}

TimerRef BaseComponent::GetTimerClock(float duration) { return Track(TimerManager::Get(duration)); }

TimerRef BaseComponent::GetTimerClock() { return Track(TimerManager::Get()); }

TimerRef BaseComponent::Delay(float delay, std::function<void()> callback) {
  // The wrapper allows an empty callback: the delay then just runs out.
  return Track(TimerManager::Delay(
      delay, [callback = std::move(callback)] { if (callback) callback(); }, false));
}

void BaseComponent::ClearAllTimerClock() {
  // Kill(false) fires no kill callbacks, so nothing removes entries during the walk.
  auto clocks = std::move(timerClocks);
  timerClocks.clear();
  for (const TimerRef& clock : clocks) TimerManager::Kill(clock, false);
}

// Only forgets the handle; the timer itself is not stopped. An unlisted handle changes nothing.
void BaseComponent::RemoveTimer(TimerRef clock) { std::erase(timerClocks, clock); }

tween::Tween BaseComponent::Track(tween::Tween t, bool onHideRemove) {
  // An untracked tween goes on after deactivation and even after this object's end, so its
  // callback must not rely on the object.
  if (!onHideRemove) return t;
  std::erase_if(tweens, [](const tween::Tween& old) { return !old.IsActive(); });
  t.OnKill([this, t] { RemoveTween(t); });
  tweens.push_back(t);
  return t;
}

tween::Tween BaseComponent::TweenTo(int start, int end, float duration, std::function<void(int)> callback,
                                    bool onHideRemove) {
  return Track(tween::FromTo<int>(start, end, duration, std::move(callback)), onHideRemove);
}

tween::Tween BaseComponent::TweenTo(engine::Vector2 start, engine::Vector2 end, float duration,
                                    std::function<void(engine::Vector2)> callback, bool onHideRemove) {
  return Track(tween::FromTo<engine::Vector2>(start, end, duration, std::move(callback)), onHideRemove);
}

tween::Tween BaseComponent::TweenTo(engine::Vector3 start, engine::Vector3 end, float duration,
                                    std::function<void(engine::Vector3)> callback, bool onHideRemove) {
  return Track(tween::FromTo<engine::Vector3>(start, end, duration, std::move(callback)), onHideRemove);
}

tween::Tween BaseComponent::TweenString(std::string start, std::string end, float duration,
                                        std::function<void(const std::string&)> callback, bool onHideRemove) {
  return Track(tween::Text(std::move(start), std::move(end), duration, std::move(callback)), onHideRemove);
}

void BaseComponent::ClearAllTween() {
  // The kill callbacks remove their tweens from the list: walk a copy.
  auto tracked = std::move(tweens);
  // The member list is empty before the first kill, so RemoveTween, called from the kill
  // callbacks, finds nothing and cannot disturb the walk.
  tweens.clear();
  for (tween::Tween& t : tracked) t.Kill(false);
}

void BaseComponent::RemoveTween(tween::Tween t) { std::erase(tweens, t); }

void BaseComponent::AddChildClass(BaseComponent* component) {
  // An object listed as its own child would make Dispose call itself without end.
  if (component == nullptr || component == this) return;
  std::weak_ptr<BaseComponent> weak = component->weak_from_this();
  if (weak.expired()) {
    engine::Log::Error("BaseComponent.AddChildClass: the child was not made by BaseComponent::New");
    return;
  }
  // Listed already when its remembered entry is this very object (the same control block; an
  // entry of a freed child whose address came back is not).
  auto sameObject = [&weak](const std::weak_ptr<BaseComponent>& known) {
    // Ownership order can be compared even after the old child has died, when lock would give only
    // null.
    return !known.owner_before(weak) && !weak.owner_before(known);
  };
  // The size before the push is the index the new entry will get. If the address is known,
  // try_emplace leaves the old index in place for the test below.
  auto [place, fresh] = childPlaces.try_emplace(component, childClasses.size());
  if (!fresh) {
    if (place->second < childClasses.size() && sameObject(childClasses[place->second])) return;
    // A new child at a reused address: if the dead one was at 0 and the list holds 1 entry, the
    // place becomes 1 and the child is pushed there.
    place->second = childClasses.size();
  }
  childClasses.push_back(std::move(weak));
}

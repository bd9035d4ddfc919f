/*
 * Checks how BaseComponent ties an object to a scene object and passes engine events on to its
 * hooks. Small subclasses append the hooks they receive to a list; a test binds one with
 * AddAdapater, switches the scene object on and off or steps frames, and compares the list. The
 * hooks a class overrides decide which adapters its scene object gets, so the subclasses differ
 * mainly in their overrides. Further tests cover what a component tracks: tweens, timers and child
 * objects.
 */
#include "view/BaseComponent.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "tests/support/fixture.h"

namespace {

using Events = std::vector<std::string>;

// Records its lifecycle hooks and exposes the tracked lists.
class Recorder : public BaseComponent {
 public:
  // The list is borrowed and must outlive the hooks that write to it. Null is allowed only for an
  // object whose recorded hooks never run.
  explicit Recorder(Events* events) : events_(events) {}
  using BaseComponent::AddChildClass;
  using BaseComponent::AddComponent;
  using BaseComponent::GetComponent;
  using BaseComponent::childClasses;
  using BaseComponent::timerClocks;
  using BaseComponent::tweens;

  void OnCreate() override { Add("create"); }
  void OnActivate() override { Add("activate"); }
  void OnFirstFrame() override { Add("first"); }
  void OnDeactivate() override {
    BaseComponent::OnDeactivate();
    Add("deactivate");
  }
  void OnTeardown() override { Add("teardown"); }
  // The base call reaches the children first, so a child's event comes before its parent's when
  // both write to one list.
  void Dispose() override {
    BaseComponent::Dispose();
    Add("dispose");
  }

 protected:
  void Add(const std::string& what) { events_->push_back(what); }
  Events* events_;
};

// The OnFrame override is what earns this class a per-frame adapter; Recorder has none. Its
// creation hook looks for that adapter on the scene object, which shows whether hooks or adapters
// come first.
class Ticker : public Recorder {
 public:
  using Recorder::Recorder;
  void OnCreate() override {
    Recorder::OnCreate();
    sawFrameAdapterAtCreate = sceneObjectAtCreate && sceneObjectAtCreate->GetBehaviour<UpdateMonoAdapter>();
  }
  void OnFrame() override { Add("frame"); }
  // Has to be set before binding. While it is null, the creation hook reports the adapter as
  // absent.
  engine::SceneObject* sceneObjectAtCreate = nullptr;
  bool sawFrameAdapterAtCreate = false;
};

// Destroys its scene object when created.
class Vanishing : public Ticker {
 public:
  using Ticker::Ticker;
  // Needs sceneObjectAtCreate to be set before binding, as the scene object is destroyed through
  // it. The event is recorded first.
  void OnCreate() override {
    Ticker::OnCreate();
    sceneObjectAtCreate->Destroy();
  }
};

// Inherits its per-frame hook from Ticker.
class DerivedTicker : public Ticker {
 public:
  using Ticker::Ticker;
};

// Overrides one of the three contact hooks, so a bound slot can be told from an unbound one. Each
// call leaves the x of its contact point.
class ContactStayOnly : public BaseComponent {
 public:
  void OnContactStay(Collision& c) override { stays.push_back(c.point.x); }
  std::vector<float> stays;
};

// The overlap, late-frame and physics hooks share one list, so their order relative to each other
// can be checked.
class AllOverlaps : public BaseComponent {
 public:
  void OnOverlapBegin(Collider&) override { events.push_back("begin"); }
  void OnOverlapStay(Collider&) override { events.push_back("stay"); }
  void OnOverlapEnd(Collider&) override { events.push_back("end"); }
  void OnLateFrame() override { events.push_back("late"); }
  void OnPhysicsStep() override { events.push_back("physics"); }
  Events events;
};

// Records the event before throwing, so the list still shows that the hook ran.
class ThrowingDeactivate : public Recorder {
 public:
  using Recorder::Recorder;
  void OnDeactivate() override {
    Recorder::OnDeactivate();
    throw std::runtime_error("boom");
  }
};

class Components : public testsupport::EngineTest {};

}  // namespace

// HooksOf works from the type alone; no object is made here. The result is a set of bits for the
// overridden frame, physics, overlap and contact hooks. Lifecycle hooks have no bit, which is why
// Recorder gives 0 although it overrides several.
TEST_F(Components, HooksAreDetectedFromTheClassDeclarations) {
  EXPECT_EQ(BaseComponent::HooksOf<Recorder>(), 0u);
  EXPECT_EQ(BaseComponent::HooksOf<Ticker>(), uint32_t{BaseComponent::kFrame});
  EXPECT_EQ(BaseComponent::HooksOf<DerivedTicker>(), uint32_t{BaseComponent::kFrame}) << "inherited override";
  EXPECT_EQ(BaseComponent::HooksOf<ContactStayOnly>(), uint32_t{BaseComponent::kContactStay});
  EXPECT_EQ(BaseComponent::HooksOf<AllOverlaps>(),
            uint32_t{BaseComponent::kOverlapBegin | BaseComponent::kOverlapStay | BaseComponent::kOverlapEnd |
                     BaseComponent::kLateFrame | BaseComponent::kPhysicsStep});
}

TEST_F(Components, AnInactiveObjectGetsCreateAndActivateWhenFirstShownAndActivateOnEveryLaterShow) {
  Events events;
  auto so = engine::SceneObject::Create("view", false);
  auto view = BaseComponent::New<Recorder>(&events);
  view->AddAdapater(so, false);
  EXPECT_TRUE(events.empty()) << "nothing runs while the object is inactive";
  EXPECT_EQ(so->behaviourCount(), 1u) << "no per-frame work, no per-frame adapter";

  so->SetActive(true);
  // This single frame is what brings "first". No frame is stepped after the second show, so that
  // show adds only "activate" and "deactivate".
  Frames(1);
  so->SetActive(false);
  so->SetActive(true);
  so->SetActive(false);
  EXPECT_EQ(events, (Events{"create", "activate", "first", "deactivate", "activate", "deactivate"}));
  so->Destroy();
  EXPECT_EQ(events.back(), "teardown");
}

TEST_F(Components, AnActiveObjectBoundWithRunNowGetsCreateAndActivateAtOnceAndNeverTwice) {
  Events events;
  auto so = engine::SceneObject::Create("cell", true);
  auto cell = BaseComponent::New<Ticker>(&events);
  cell->sceneObjectAtCreate = so;
  // With true as the second argument and an active scene object, the hooks run inside this call,
  // before any frame.
  cell->AddAdapater(so, true);
  EXPECT_EQ(events, (Events{"create", "activate"}));
  EXPECT_FALSE(cell->sawFrameAdapterAtCreate) << "hooks run before the per-frame adapters exist";
  ASSERT_NE(so->GetBehaviour<UpdateMonoAdapter>(), nullptr);

  // The first of these two frames brings both "first" and "frame", the second only "frame". The
  // frame stepped while inactive adds nothing, and the one after the second show gives "frame"
  // without another "first".
  Frames(2);
  so->SetActive(false);
  Frames(1);
  so->SetActive(true);
  Frames(1);
  EXPECT_EQ(events, (Events{"create", "activate", "first", "frame", "frame", "deactivate", "activate", "frame"}))
      << "frames only while active; the engine's own events do not repeat the hooks";
}

// Adapters come per group and slots per hook: one contact override is enough for a collision
// adapter, but its begin and end slots stay empty and no trigger adapter is added.
TEST_F(Components, OnlyTheOverriddenOverlapAndContactSlotsAreBound) {
  auto so = engine::SceneObject::Create("enemy");
  auto stay = BaseComponent::New<ContactStayOnly>();
  stay->AddAdapater(so, true);
  auto* collision = so->GetBehaviour<CollisionMonoAdapter>();
  ASSERT_NE(collision, nullptr);
  EXPECT_EQ(so->GetBehaviours<CollisionMonoAdapter>().size(), 1u);
  EXPECT_FALSE(collision->hasContactBegin());
  EXPECT_TRUE(collision->hasContactStay());
  EXPECT_FALSE(collision->hasContactEnd());
  EXPECT_EQ(so->GetBehaviour<TriggerMonoAdapter>(), nullptr);
  Collision c;
  c.point.x = 3;
  // The begin slot is empty, so this call must do nothing; the stay call after it records the 3.
  collision->ContactBegin(c);
  collision->ContactStay(c);
  EXPECT_EQ(stay->stays, (std::vector<float>{3}));

  auto so2 = engine::SceneObject::Create("bullet");
  auto all = BaseComponent::New<AllOverlaps>();
  all->AddAdapater(so2, true);
  auto* trigger = so2->GetBehaviour<TriggerMonoAdapter>();
  ASSERT_NE(trigger, nullptr);
  Collider other;
  trigger->OverlapBegin(other);
  trigger->OverlapStay(other);
  trigger->OverlapEnd(other);
  // The overlap hooks were called by hand, but the physics and late hooks need a real frame. One
  // of 0.02 s brings exactly one physics step, which runs ahead of the late hook.
  Frames(1, 0.02f);
  EXPECT_EQ(all->events, (Events{"begin", "stay", "end", "physics", "late"}));
}

TEST_F(Components, DeactivationKillsTrackedTweensAndTimersButNotUntrackedTweens) {
  Events events;
  auto so = engine::SceneObject::Create("view", false);
  auto view = BaseComponent::New<Recorder>(&events);
  view->AddAdapater(so, false);
  so->SetActive(true);

  std::vector<int> tracked;
  view->TweenTo(0, 100, 1, [&](int v) { tracked.push_back(v); });
  // These two run with an empty callback, so a tween must manage without one. They also show that
  // vector and string tweens are tracked like integer ones.
  view->TweenTo(engine::Vector2{0, 0}, engine::Vector2{1, 1}, 1, {});
  view->TweenString("", "abc", 1, {});
  int untracked = -1;
  // The last argument keeps this tween off the list, so three of the four tweens are counted
  // below.
  tween::Tween free = view->TweenTo(0, 60, 1, [&](int v) { untracked = v; }, false);
  bool fired = false;
  view->Delay(0.5f, [&] { fired = true; });
  EXPECT_EQ(view->tweens.size(), 3u);
  EXPECT_EQ(view->timerClocks.size(), 1u);

  Frames(3);
  size_t stepsBefore = tracked.size();
  so->SetActive(false);
  EXPECT_TRUE(view->tweens.empty());
  EXPECT_TRUE(view->timerClocks.empty());
  // The untracked tween reaching 60 proves that its full second has passed. The 0.5 s delay would
  // therefore have fired by now if it had survived.
  Frames(60);
  EXPECT_EQ(tracked.size(), stepsBefore) << "a killed tween takes no further steps";
  EXPECT_FALSE(fired) << "a Delay does not outlive deactivation";
  EXPECT_EQ(untracked, 60) << "an untracked tween keeps running to its end";
  EXPECT_FALSE(free.IsActive());
}

TEST_F(Components, AnEndedTimerLeavesTheListAndClearingKillsTheRestWithoutCallbacks) {
  // The view is never bound to a scene object: timers start, end and are cleared without one.
  auto view = BaseComponent::New<Recorder>(nullptr);
  bool shortDone = false, longDone = false;
  view->Delay(0.1f, [&] { shortDone = true; });
  TimerRef endless = view->GetTimerClock();
  TimerRef timed = view->GetTimerClock(5);
  timed->OnComplete([&] { longDone = true; });
  ASSERT_EQ(view->timerClocks.size(), 3u);

  Frames(10);
  EXPECT_TRUE(shortDone);
  EXPECT_EQ(view->timerClocks.size(), 2u) << "the ended clock removed itself";

  view->ClearAllTimerClock();
  EXPECT_TRUE(view->timerClocks.empty());
  // A reference tests false once its clock has been killed, so a holder can check it after the
  // clear.
  EXPECT_FALSE(endless);
  EXPECT_FALSE(timed);
  // At 60 frames a second, 400 frames are about 6.7 s, beyond the 5 s after which the timed clock
  // would have completed.
  Frames(400);
  EXPECT_FALSE(longDone);
}

// The exception must stay inside SetActive(false), and the component must still count as
// deactivated, or the last show would not bring a second "activate". No frame is stepped, so
// "first" does not appear.
TEST_F(Components, AnErrorInTheDeactivationHookIsDroppedAndTheNextActivationRunsAgain) {
  Events events;
  auto so = engine::SceneObject::Create("view", false);
  auto view = BaseComponent::New<ThrowingDeactivate>(&events);
  view->AddAdapater(so, false);
  so->SetActive(true);
  so->SetActive(false);
  so->SetActive(true);
  EXPECT_EQ(events, (Events{"create", "activate", "deactivate", "activate"}));
  EXPECT_TRUE(log.lines().empty()) << "dropped without a message";
}

// Listing a child does not keep it alive; the shared pointers here do. Dispose leaves the list in
// place, so a second call reaches the same children again.
TEST_F(Components, DisposeReachesEveryLiveChildInOrderEachTime) {
  Events events;
  auto parent = BaseComponent::New<Recorder>(&events);
  Events a, b, c;
  auto first = BaseComponent::New<Recorder>(&a);
  auto second = BaseComponent::New<Recorder>(&b);
  auto gone = BaseComponent::New<Recorder>(&c);
  auto grandchild = BaseComponent::New<Recorder>(&c);
  first->AddChildClass(grandchild.get());
  parent->AddChildClass(first.get());
  parent->AddChildClass(gone.get());
  parent->AddChildClass(second.get());
  parent->AddChildClass(first.get());
  EXPECT_EQ(parent->childClasses.size(), 3u) << "a child is listed once";
  gone.reset();

  parent->Dispose();
  parent->Dispose();
  EXPECT_EQ(a, (Events{"dispose", "dispose"}));
  EXPECT_EQ(b, (Events{"dispose", "dispose"}));
  // The freed child and the grandchild write to the same list. Two calls leave two events, so only
  // one of them was reached each time.
  EXPECT_EQ(c, (Events{"dispose", "dispose"})) << "the grandchild through its parent; the freed child skipped";
}

// Children made after listed ones were freed (their memory is likely handed out again) are
// listed and reached, once each, among many.
TEST_F(Components, ChildrenMadeWhereFreedOnesLivedAreListedOnce) {
  Events events;
  auto parent = BaseComponent::New<Recorder>(&events);
  std::vector<std::shared_ptr<Recorder>> kept;
  // Sized once and never grown, because each child keeps a pointer to its element.
  std::vector<Events> seen(400);
  for (size_t i = 0; i < seen.size(); ++i) {
    auto child = BaseComponent::New<Recorder>(&seen[i]);
    parent->AddChildClass(child.get());
    parent->AddChildClass(child.get());
    if (i % 2 == 0) kept.push_back(child);  // the odd ones are freed at once
  }
  // The kept children are offered a third time, now with entries of freed ones between them, and
  // the list must not grow.
  for (auto& child : kept) parent->AddChildClass(child.get());
  parent->Dispose();
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], i % 2 == 0 ? Events{"dispose"} : Events{}) << "child " << i;
  // All 400 entries remain although 200 children are freed: a dead child keeps its entry and is
  // passed over by Dispose.
  EXPECT_EQ(parent->childClasses.size(), seen.size()) << "each life is listed once";
}

TEST_F(Components, AComponentFreedBeforeItsSceneObjectLeavesInertAdapters) {
  Events events;
  auto so = engine::SceneObject::Create("cell", false);
  auto cell = BaseComponent::New<Ticker>(&events);
  cell->AddAdapater(so, false);
  // The binding does not own the component, so this frees it while its adapters stay on the scene
  // object. It was bound inactive, so no hook has run yet, and the later show, frames, hide and
  // destroy must find nothing to call.
  cell.reset();
  so->SetActive(true);
  Frames(2);
  so->SetActive(false);
  so->Destroy();
  EXPECT_TRUE(events.empty());
}

// AddComponent and GetComponent act on the scene object passed to AddAdapater, and both return
// null while there is none.
TEST_F(Components, EngineComponentsAreAddedToAndFoundOnTheBoundSceneObject) {
  Events events;
  auto unbound = BaseComponent::New<Recorder>(&events);
  EXPECT_EQ(unbound->AddComponent<UpdateMonoAdapter>(), nullptr) << "no scene object yet";
  EXPECT_EQ(unbound->GetComponent<BaseMonoAdapter>(), nullptr);

  auto so = engine::SceneObject::Create("cell");
  auto object = BaseComponent::New<Recorder>(&events);
  object->AddAdapater(so, false);
  EXPECT_EQ(object->GetComponent<BaseMonoAdapter>(), so->GetBehaviour<BaseMonoAdapter>());
  EXPECT_EQ(object->GetComponent<LateUpdateMonoAdapter>(), nullptr);
  auto* added = object->AddComponent<LateUpdateMonoAdapter>();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->sceneObject(), so);
  EXPECT_EQ(object->GetComponent<LateUpdateMonoAdapter>(), added);
  EXPECT_EQ(so->GetBehaviours<LateUpdateMonoAdapter>().size(), 1u);

  // Once the bound scene object is destroyed and its memory gone, both give nothing.
  so->Destroy();
  Frames(1);
  EXPECT_EQ(object->GetComponent<BaseMonoAdapter>(), nullptr);
  EXPECT_EQ(object->AddComponent<LateUpdateMonoAdapter>(), nullptr);

  // An object whose creation hook destroys its scene object gets no per-frame adapter.
  auto gone = engine::SceneObject::Create("gone");
  auto vanishing = BaseComponent::New<Vanishing>(&events);
  vanishing->sceneObjectAtCreate = gone;
  // The hooks run inside this call before the per-frame adapters are added, so the scene object
  // may already be destroyed when their turn comes.
  vanishing->AddAdapater(gone, true);
  EXPECT_EQ(vanishing->GetComponent<UpdateMonoAdapter>(), nullptr);
  Frames(1);
}

TEST_F(Components, AddAdapaterNeedsASceneObjectAndAnObjectMadeByNew) {
  auto view = BaseComponent::New<Recorder>(nullptr);
  view->AddAdapater(nullptr, false);
  // Built without New, so no shared pointer owns it. Binding is refused even though the scene
  // object is valid and active.
  Recorder onStack(nullptr);
  onStack.AddAdapater(engine::SceneObject::Create("x"), true);
  // Both refusals are logged under the same name, and neither runs a hook, so the null event lists
  // are never written to.
  EXPECT_EQ(log.Count("BaseComponent.AddAdapater"), 2u);
}

// The message name selects the handler: "CallBack" passes its text on and returns true, while a
// name without a handler returns false and calls nothing.
TEST_F(Components, AnimationEventsArriveAsTheCallBackMessage) {
  auto so = engine::SceneObject::Create("entity");
  std::vector<std::string> got;
  so->AddBehaviour<AnimationEventMonoAdpater>()->SetCallBack([&](const std::string& p) { got.push_back(p); });
  EXPECT_TRUE(so->SendMessage("CallBack", "hit"));
  EXPECT_FALSE(so->SendMessage("Other", "x"));
  EXPECT_EQ(got, (std::vector<std::string>{"hit"}));
}

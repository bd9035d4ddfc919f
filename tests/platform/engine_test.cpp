/*
 * Runs small scripted scenes through the engine and compares what happened with an exact expected
 * result. Behaviours append tagged strings such as "t.frame" to one shared list, the test steps
 * the loop with Frames(n), and the comparison then checks both which callbacks ran and in what
 * order. The list is global, so it is emptied before each EngineLoop test, and again inside a test
 * wherever the building of the scene should not count. Task tests record frame numbers in vectors
 * of their own, and the resource tests write real files below TempDir() before the roots are
 * pointed at them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/async/scheduler.h"
#include "platform/engine/engine.h"
#include "platform/engine/resources.h"
#include "tests/support/fixture.h"

using engine::Engine;
using engine::SceneObject;

namespace {

// One list for all recorders rather than one each, so the relative order of callbacks on different
// objects can be compared.
std::vector<std::string> g_calls;

// Records the lifecycle only. It overrides neither OnFrame nor OnLateFrame, so stepping more
// frames adds nothing after its ".first" entry, which keeps the expected lists short.
struct Recorder : engine::Behaviour {
  explicit Recorder(std::string tag) : tag(std::move(tag)) {}
  std::string tag;
  void OnCreate() override { g_calls.push_back(tag + ".create"); }
  void OnActivate() override { g_calls.push_back(tag + ".activate"); }
  void OnFirstFrame() override { g_calls.push_back(tag + ".first"); }
  void OnDeactivate() override { g_calls.push_back(tag + ".deactivate"); }
  void OnTeardown() override { g_calls.push_back(tag + ".teardown"); }
};

// Adds the two per-frame callbacks, for tests that must see when frames reach a behaviour.
struct Ticker : Recorder {
  using Recorder::Recorder;
  void OnFrame() override { g_calls.push_back(tag + ".frame"); }
  void OnLateFrame() override { g_calls.push_back(tag + ".late"); }
};

// Throws on every frame it is called in, to show that the loop logs the exception and goes on to
// the other behaviours.
struct Thrower : engine::Behaviour {
  void OnFrame() override { throw std::runtime_error("boom"); }
};

class EngineLoop : public testsupport::EngineTest {
 protected:
  // The list is cleared after the base set-up, so neither the test before nor the set-up itself
  // can leave entries in it.
  void SetUp() override {
    EngineTest::SetUp();
    g_calls.clear();
  }
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(EngineLoop, AddingToActiveObjectCreatesAndActivatesInsideTheAdd) {
  SceneObject* o = SceneObject::Create("a");
  o->AddBehaviour<Ticker>("t");
  // Nothing has been stepped yet, so both calls must have come from inside AddBehaviour. The
  // first-frame call is still owed.
  EXPECT_EQ(g_calls, (Calls{"t.create", "t.activate"}));
  Frames(2);
  // Over two frames ".first" comes once, ahead of the first ".frame", while ".frame" and ".late"
  // come as a pair in each.
  EXPECT_EQ(g_calls, (Calls{"t.create", "t.activate", "t.first", "t.frame", "t.late", "t.frame", "t.late"}));
}

TEST_F(EngineLoop, CreationWaitsForTheFirstActivationInTheHierarchy) {
  SceneObject* parent = SceneObject::Create("p", false);
  // The child's own flag is on. Only its parent, created inactive, keeps it from being active in
  // the hierarchy.
  SceneObject* child = SceneObject::Create("c");
  child->SetParent(parent);
  EXPECT_FALSE(child->activeInHierarchy());
  child->AddBehaviour<Recorder>("c");
  Frames(1);
  EXPECT_TRUE(g_calls.empty());
  parent->SetActive(true);
  EXPECT_EQ(g_calls, (Calls{"c.create", "c.activate"}));
  // A second round of off and on must give deactivate and activate without another create:
  // creation belongs to the first activation only.
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(g_calls, (Calls{"c.create", "c.activate", "c.deactivate", "c.activate"}));
}

TEST_F(EngineLoop, FirstFrameRunsOnceBeforeTheFirstFrameCallEvenAfterReactivation) {
  SceneObject* o = SceneObject::Create("a");
  o->AddBehaviour<Ticker>("t");
  o->SetActive(false);
  Frames(1);  // inactive: no first frame yet
  o->SetActive(true);
  Frames(1);
  // Off and on again between two frames, after the first-frame call has been made. The last part
  // of the expected list therefore goes from "t.activate" straight to "t.frame".
  o->SetActive(false);
  o->SetActive(true);
  Frames(1);
  EXPECT_EQ(g_calls, (Calls{"t.create", "t.activate", "t.deactivate", "t.activate", "t.first", "t.frame",
                            "t.late", "t.deactivate", "t.activate", "t.frame", "t.late"}));
}

// Many behaviours activated and deactivated (some again activated, some destroyed) before any
// frame: the first frame reaches those active then, once each, in the order they were first
// queued.
TEST_F(EngineLoop, FirstFramesFollowTheQueueThroughManyDeactivationsBeforeAFrame) {
  // The raw pointers are used only before the first Frames call, while even destroyed objects
  // still have their memory.
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 300; ++i) {
    objects.push_back(SceneObject::Create(std::to_string(i)));
    objects.back()->AddBehaviour<Recorder>(std::to_string(i));
  }
  Calls expected;
  // Sorts the objects by remainder. 3 is left alone and keeps its place, 2 is switched off and
  // stays off, 1 is switched off and on and so moves to the end of the queue, and 10 does the same
  // but is then destroyed. 0 is destroyed without having been toggled.
  for (int i = 0; i < 300; ++i) {
    if (i % 3 != 0) objects[static_cast<size_t>(i)]->SetActive(false);
    if (i % 3 == 1) objects[static_cast<size_t>(i)]->SetActive(true);  // queued again, at the end
    if (i % 5 == 0) objects[static_cast<size_t>(i)]->Destroy();
  }
  // The untouched ones come first in creation order (3, 6, 9, 12, 18 and so on), then the requeued
  // ones in the order they were switched on again (1, 4, 7, 13 and so on). Multiples of 5 were
  // destroyed and are left out.
  for (int i = 0; i < 300; i += 3)
    if (i % 5 != 0) expected.push_back(std::to_string(i) + ".first");
  for (int i = 1; i < 300; i += 3)
    if (i % 5 != 0) expected.push_back(std::to_string(i) + ".first");
  g_calls.clear();
  // The second frame would reveal a first-frame call made twice, as could happen to an object that
  // was queued twice.
  Frames(2);
  EXPECT_EQ(g_calls, expected);
}

// A behaviour whose object is switched off and on again by an earlier first frame of the same
// pass is queued again while the pass still holds it; destroyed in that frame after its first
// frame, it must leave both queues, since its memory goes at the end of the frame.
TEST_F(EngineLoop, ABehaviourRequeuedDuringTheFirstFramePassLeavesTheQueueWhenDestroyed) {
  // Sits on the object created first, so its first-frame call runs while the other behaviour is
  // still waiting in the same pass.
  struct Toggler : engine::Behaviour {
    SceneObject* other = nullptr;
    void OnFirstFrame() override {
      g_calls.push_back("toggler.first");
      other->SetActive(false);
      other->SetActive(true);
    }
    void OnFrame() override {
      // Destroys the other object once and forgets it, because the pointer is dead after the end
      // of this frame.
      if (other) other->Destroy();
      other = nullptr;
    }
  };
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b");
  a->AddBehaviour<Toggler>()->other = b;
  b->AddBehaviour<Recorder>("b");
  SceneObject* c = SceneObject::Create("c");
  g_calls.clear();
  Frames(1);
  // "b.first" appears once although b was queued twice: the running pass still reaches it, and the
  // entry made by the reactivation must not fire as well. The last two entries come from the
  // destruction in the toggler's OnFrame.
  EXPECT_EQ(g_calls, (Calls{"toggler.first", "b.deactivate", "b.activate", "b.first", "b.deactivate", "b.teardown"}));
  // The next pass must not reach the destroyed behaviour (its memory is gone).
  c->AddBehaviour<Recorder>("c");
  g_calls.clear();
  Frames(2);
  EXPECT_EQ(g_calls, (Calls{"c.first"}));
}

TEST_F(EngineLoop, DestroyDeactivatesBeforeTeardownAndEndsLiveness) {
  SceneObject* parent = SceneObject::Create("p");
  SceneObject* child = SceneObject::Create("c");
  child->SetParent(parent);
  parent->AddBehaviour<Recorder>("p");
  child->AddBehaviour<Recorder>("c");
  std::weak_ptr<SceneObject> weakChild = child->weak();
  g_calls.clear();
  parent->Destroy();
  // Destruction goes over the whole subtree twice, parent before child each time. Every behaviour
  // has been deactivated before the first one is torn down, so a teardown never meets a mate that
  // is still active.
  EXPECT_EQ(g_calls, (Calls{"p.deactivate", "c.deactivate", "p.teardown", "c.teardown"}));
  ASSERT_FALSE(weakChild.expired());  // memory is released at the end of the frame
  EXPECT_FALSE(weakChild.lock()->alive());
  // The name lookup stops finding the object at once, without waiting for the end of the frame.
  EXPECT_EQ(SceneObject::Find("p"), nullptr);
  Frames(1);
  EXPECT_TRUE(weakChild.expired());
}

// A destroyed child held past the end of the frame outlives its parent's memory: it answers as
// an object on its own.
TEST_F(EngineLoop, ADestroyedChildHeldPastTheFrameNoLongerReachesItsParent) {
  SceneObject* parent = SceneObject::Create("p");
  parent->localPosition = {5, 0, 0};
  SceneObject* child = SceneObject::Create("c");
  child->SetParent(parent, false);
  SceneObject* grandchild = SceneObject::Create("g");
  grandchild->SetParent(child, false);
  grandchild->localPosition = {1, 2, 0};
  // This shared pointer alone carries the grandchild past the end of the frame. Parent and child
  // have no such holder, so their memory goes and any link up to them would dangle.
  SceneObject::Ptr held = grandchild->shared();
  std::weak_ptr<SceneObject> weakParent = parent->weak();
  parent->Destroy();
  Frames(1);
  ASSERT_TRUE(weakParent.expired());
  EXPECT_FALSE(held->alive());
  EXPECT_EQ(held->parent(), nullptr);
  // -1 means the object stands in no list of siblings.
  EXPECT_EQ(held->GetSiblingIndex(), -1);
  // 1 is the object's own local x. Nothing of the destroyed parent's 5 is added, and setting a
  // world position below works without a parent too.
  EXPECT_FLOAT_EQ(held->position().x, 1);
  held->SetPosition({3, 3, 0});
  EXPECT_FLOAT_EQ(held->position().x, 3);
}

// A behaviour added to a destroyed object is never called; the pointer its maker gets stays
// valid and reads destroyed until the end of the frame.
TEST_F(EngineLoop, ABehaviourAddedToADestroyedObjectIsDestroyedAndNeverCalled) {
  SceneObject* o = SceneObject::Create("o");
  o->Destroy();
  g_calls.clear();
  // The caller gets a real pointer even here, so code that adds a behaviour and then fills in its
  // fields does not have to check for null.
  auto* late = o->AddBehaviour<Ticker>("late");
  ASSERT_NE(late, nullptr);
  EXPECT_TRUE(late->destroyed());
  EXPECT_EQ(late->sceneObject(), o);
  // The late behaviour knows its object, but the object does not list it: neither the count nor a
  // lookup by type shows it.
  EXPECT_EQ(o->behaviourCount(), 0u);
  EXPECT_EQ(o->GetBehaviour<Ticker>(), nullptr);
  Frames(2);
  EXPECT_TRUE(g_calls.empty());
}

// Callbacks that destroy during a destruction: each behaviour is torn down once, and the rest
// of the object's behaviours still are.
TEST_F(EngineLoop, CallbacksThatDestroyDuringADestructionTearDownEachBehaviourOnce) {
  // Its deactivation destroys its whole object.
  struct TakesItsObject : Recorder {
    using Recorder::Recorder;
    // Records first and destroys second, so the entry is in the list before the nested destruction
    // adds its own.
    void OnDeactivate() override {
      Recorder::OnDeactivate();
      sceneObject()->Destroy();
    }
  };
  // Its teardown removes another behaviour of its object.
  struct RemovesAnother : Recorder {
    using Recorder::Recorder;
    // Set by the test after both behaviours exist. Null means that the teardown removes nothing.
    engine::Behaviour* other = nullptr;
    void OnTeardown() override {
      Recorder::OnTeardown();
      if (other) sceneObject()->DestroyBehaviour(other);
    }
  };
  SceneObject* a = SceneObject::Create("a");
  auto* taker = a->AddBehaviour<TakesItsObject>("taker");
  a->AddBehaviour<Recorder>("mate");
  g_calls.clear();
  a->DestroyBehaviour(taker);
  // Removing taker deactivates it, and that call destroys the whole object while the removal is
  // still under way. Both operations cover taker, yet it is torn down once, and mate goes through
  // both steps as well.
  EXPECT_EQ(g_calls, (Calls{"taker.deactivate", "mate.deactivate", "taker.teardown", "mate.teardown"}));
  EXPECT_FALSE(a->alive());

  SceneObject* b = SceneObject::Create("b");
  auto* remover = b->AddBehaviour<RemovesAnother>("remover");
  remover->other = b->AddBehaviour<Recorder>("r1");
  b->AddBehaviour<Recorder>("r2");
  b->AddBehaviour<Recorder>("r3");
  g_calls.clear();
  b->Destroy();
  // r1 is removed from inside remover's teardown and must not be torn down again when its own turn
  // comes. r2 and r3 show that the removal does not make the destruction skip anyone behind it.
  EXPECT_EQ(g_calls, (Calls{"remover.deactivate", "r1.deactivate", "r2.deactivate", "r3.deactivate",
                            "remover.teardown", "r1.teardown", "r2.teardown", "r3.teardown"}));
  // Lets a frame end so that the memory of both destroyed objects is released within the test.
  Frames(1);
}

TEST_F(EngineLoop, DispatchWalksASnapshotAndSurvivesExceptions) {
  SceneObject* a = SceneObject::Create("a");
  // Added ahead of the ticker on the same object, so the exception comes before the ticker's turn
  // in that frame.
  a->AddBehaviour<Thrower>();
  auto* t = a->AddBehaviour<Ticker>("t");
  Frames(1);
  EXPECT_TRUE(log.Contains("boom"));
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "t.frame"), g_calls.end());
  // A behaviour destroyed by an earlier one in the same frame is not called afterwards.
  struct Killer : engine::Behaviour {
    engine::Behaviour* victim = nullptr;
    void OnFrame() override {
      // The victim belongs to another object, so the removal goes through that object. The pointer
      // is dropped right after, as it must not outlive the frame.
      if (victim) victim->sceneObject()->DestroyBehaviour(victim);
      victim = nullptr;
    }
  };
  SceneObject* b = SceneObject::Create("b");
  auto* k = b->AddBehaviour<Killer>();
  SceneObject* c = SceneObject::Create("c");
  k->victim = c->AddBehaviour<Ticker>("victim");
  Frames(1);  // first frames
  g_calls.clear();
  (void)t;
  Frames(1);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "victim.frame"), 0);
}

// A copy is switched on once, as a whole, after it is built: a child of an inactive original
// gets no callback, and one of an active original is created and activated once, after its
// parent; a child inactive itself stays so.
TEST_F(EngineLoop, InstantiateActivatesTheCopyOnceAfterItIsBuilt) {
  // The copy carries the same tag as its original, so their callbacks look alike in the list. That
  // is why the list is cleared just before Instantiate.
  struct Clonable : Recorder {
    using Recorder::Recorder;
    std::unique_ptr<engine::Behaviour> Clone() const override { return std::make_unique<Clonable>(tag); }
  };
  for (bool active : {false, true}) {
    SCOPED_TRACE(active ? "active original" : "inactive original");
    SceneObject* original = SceneObject::Create("original", active);
    SceneObject* kid = SceneObject::Create("kid");
    kid->SetParent(original);
    SceneObject* off = SceneObject::Create("off", false);
    off->SetParent(original);
    original->AddBehaviour<Clonable>("p");
    kid->AddBehaviour<Clonable>("k");
    off->AddBehaviour<Clonable>("o");
    g_calls.clear();
    SceneObject* copy = SceneObject::Instantiate(*original);
    // "o" is in neither list: its object's own flag is off, so it stays off even under an active
    // copy.
    EXPECT_EQ(g_calls, active ? (Calls{"p.create", "p.activate", "k.create", "k.activate"}) : Calls{});
    EXPECT_EQ(copy->activeSelf(), active);
    ASSERT_EQ(copy->childCount(), 2u);
    // The child's own flag is copied as it was, whatever the state of its parent. Only the value
    // for the hierarchy follows the parent.
    EXPECT_TRUE(copy->GetChild(0)->activeSelf());
    EXPECT_EQ(copy->GetChild(0)->activeInHierarchy(), active);
    EXPECT_FALSE(copy->GetChild(1)->activeSelf());
    EXPECT_FALSE(copy->GetChild(1)->activeInHierarchy());
    g_calls.clear();
    copy->SetActive(false);
    copy->SetActive(true);
    // The copy of an active original has been created already, so it only goes off and on. For an
    // inactive one, switching off changes nothing, and switching on is its first activation, which
    // brings the create calls.
    EXPECT_EQ(g_calls, active ? (Calls{"p.deactivate", "k.deactivate", "p.activate", "k.activate"})
                              : (Calls{"p.create", "p.activate", "k.create", "k.activate"}));
    original->Destroy();
    copy->Destroy();
  }
}

TEST_F(EngineLoop, OnlyClassesThatOverrideAHookAreDispatched) {
  // Recorder overrides five callbacks and still gives 0, so the mask speaks of per-frame hooks and
  // says nothing of lifecycle calls.
  EXPECT_EQ(engine::Behaviour::HooksOf<Recorder>(), 0u);
  EXPECT_EQ(engine::Behaviour::HooksOf<Ticker>(), engine::kHookFrame | engine::kHookLateFrame);
}

TEST_F(EngineLoop, TimeScalesGameTimeButNotRealTime) {
  engine::Time::SetTimeScale(2);
  Frames(3, 0.5f);
  // Three frames of 0.5 s are 1.5 s of real time. At scale 2 that makes 3.0 s of game time, 1.0 s
  // for each frame.
  EXPECT_FLOAT_EQ(engine::Time::time(), 3.0f);
  EXPECT_FLOAT_EQ(engine::Time::unscaledTime(), 1.5f);
  EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 1.0f);
  EXPECT_EQ(engine::Time::frameCount(), 3);
}

TEST_F(EngineLoop, HierarchyQueriesAndSiblings) {
  SceneObject* root = SceneObject::Create("root");
  for (const char* n : {"x", "y", "z"}) SceneObject::Create(n)->SetParent(root);
  // Moves z to the front, giving z, x, y.
  root->GetChild(2)->SetAsFirstSibling();
  EXPECT_EQ(root->GetChild(0)->name(), "z");
  SceneObject::Create("deep")->SetParent(root->FindChild("y"));
  EXPECT_EQ(root->FindPath("y/deep")->name(), "deep");
  EXPECT_EQ(root->FindPath("y/none"), nullptr);
  // A parent cannot move under its own descendant.
  root->SetParent(root->FindPath("y/deep"));
  EXPECT_EQ(root->parent(), nullptr);
}

// A long seeded run of joins, leaves from anywhere, moves to either end and destructions keeps
// the children of an ordered parent and the top-level objects exactly in the order of a plain
// list (also after many left without the list being read), and an unordered holder keeps the
// same members.
TEST_F(EngineLoop, SiblingOrderMatchesAPlainListThroughLeavesFromAnywhere) {
  SceneObject* ordered = SceneObject::Create("ordered");
  SceneObject* holder = SceneObject::Create("holder");
  // An unordered parent promises its members but not their order, so the checks below compare it
  // as a set.
  holder->SetUnorderedChildren(true);
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 48; ++i) {
    objects.push_back(SceneObject::Create(std::to_string(i)));
    objects.back()->SetParent(holder);
  }
  // The plain lists that serve as the model, one for the ordered parent and one for the top level.
  // Objects under the holder are in neither.
  std::vector<SceneObject*> inOrdered, onTop;
  auto take = [](std::vector<SceneObject*>& list, SceneObject* o) {
    list.erase(std::remove(list.begin(), list.end(), o), list.end());
  };
  // Compares the engine with the model. A failed ASSERT leaves only this lambda, so the step loop
  // goes on and may report later steps as well.
  auto check = [&](int step) {
    ASSERT_EQ(ordered->childCount(), inOrdered.size()) << "step " << step;
    for (size_t k = 0; k < inOrdered.size(); ++k) {
      ASSERT_EQ(ordered->GetChild(k), inOrdered[k]) << "step " << step << ", child " << k;
      ASSERT_EQ(inOrdered[k]->GetSiblingIndex(), static_cast<int>(k));
    }
    std::vector<SceneObject*> top;
    // The top level also holds the two parents, which the model does not track, so only the
    // objects under test are kept.
    for (SceneObject* r : SceneObject::Roots())
      if (std::find(objects.begin(), objects.end(), r) != objects.end()) top.push_back(r);
    ASSERT_EQ(top, onTop) << "step " << step;
    std::vector<SceneObject*> held, expected;
    for (auto& c : holder->children()) held.push_back(c.get());
    for (SceneObject* o : objects)
      if (o->parent() == holder) expected.push_back(o);
    // Sorted by address on both sides, which takes order out of the comparison.
    std::sort(held.begin(), held.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(held, expected) << "step " << step;
    // Even without a promised order, each child's index must be the position at which GetChild
    // finds it.
    for (size_t k = 0; k < holder->childCount(); ++k) ASSERT_EQ(holder->GetChild(k)->GetSiblingIndex(), static_cast<int>(k));
  };
  // A fixed seed repeats the same run, so a failing step number can be reached again.
  std::mt19937 rng(11);
  for (int step = 0; step < 6000; ++step) {
    const size_t pick = rng() % objects.size();
    SceneObject* o = objects[pick];
    // Null for an object under the holder. The cases below then change no list, as the order there
    // is not modelled.
    std::vector<SceneObject*>* list = o->parent() == ordered ? &inOrdered : o->parent() == nullptr ? &onTop : nullptr;
    // Runs of leaves only, so that many holes are left before the next read.
    const unsigned op = step % 500 < 100 ? 2 : rng() % 6;
    // Each case changes the model by hand and then makes the matching engine call. The parent has
    // to be read before that call, since the call may change it.
    switch (op) {
      case 0:
        // Setting the parent an object already has must leave its place alone, so the model moves
        // it only when the parent really changes. The next case follows the same rule for the top
        // level.
        if (o->parent() != ordered) {
          if (list) take(*list, o);
          inOrdered.push_back(o);
        }
        o->SetParent(ordered);
        break;
      case 1:
        if (o->parent() != nullptr) {
          if (list) take(*list, o);
          onTop.push_back(o);
        }
        o->SetParent(nullptr);
        break;
      case 2:
        if (list) take(*list, o);
        o->SetParent(holder);
        break;
      case 3:
        if (list) {
          take(*list, o);
          list->insert(list->begin(), o);
        }
        o->SetAsFirstSibling();
        break;
      case 4:
        if (list) {
          take(*list, o);
          list->push_back(o);
        }
        o->SetAsLastSibling();
        break;
      case 5:
        if (list) take(*list, o);
        o->Destroy();
        // The slot is refilled at once, so no later step can pick a destroyed object. The new one
        // joins at the end of the top level.
        objects[pick] = SceneObject::Create("again");
        onTop.push_back(objects[pick]);
        break;
    }
    // 89 and 500 share no factor, so the reads fall at changing points of each cycle of 500 steps.
    // Some land inside a run of leaves, such as steps 89 and 534.
    if (step % 89 == 0) check(step);
  }
  // Step -1 marks the final comparison in a failure message.
  check(-1);
}

TEST_F(EngineLoop, SceneLoadKeepsOnlyPersistentObjects) {
  SceneObject* keep = SceneObject::Create("keep");
  keep->DontDestroyOnLoad();
  SceneObject* drop = SceneObject::Create("drop");
  auto weakDrop = drop->weak();
  Engine::LoadScene();
  EXPECT_TRUE(keep->alive());
  // lock() still gives an object here because no frame has ended since the load. The object is
  // destroyed but its memory is not yet released.
  EXPECT_FALSE(weakDrop.lock()->alive());
}

namespace {
// Notes the frame number at the start and after each wait, so the differences between entries show
// how long each wait took. The last delay counts real time, the one before it scaled game time.
async::Task<int> Steps(std::vector<int64_t>& frames) {
  frames.push_back(engine::Time::frameCount());
  co_await async::NextFrame();
  frames.push_back(engine::Time::frameCount());
  co_await async::Delay(1.0);
  frames.push_back(engine::Time::frameCount());
  co_await async::Delay(1.0, true);
  frames.push_back(engine::Time::frameCount());
  co_return 7;
}

// Waits for another task and changes its value, so the 14 seen by the test proves that the inner 7
// came through.
async::Task<int> Outer(std::vector<int64_t>& frames) {
  int v = co_await Steps(frames);
  co_return v * 2;
}

// Waits a frame before throwing, so the exception arises in the frame loop, when Spawn has long
// returned and no caller is there to catch it.
async::Task<void> Fails() {
  co_await async::NextFrame();
  throw std::runtime_error("escaped");
}
}  // namespace

TEST_F(EngineLoop, TasksResumeInTheFrameLoopInScaledAndUnscaledTime) {
  std::vector<int64_t> frames;
  engine::Time::SetTimeScale(2);
  auto t = Outer(frames);
  // The task has already run up to its first wait inside the call, which is why the first recorded
  // frame is 0.
  EXPECT_FALSE(t.done());
  // One frame is 0.25 s of real time and 0.5 s of game time. The waits end in frame 7, so ten
  // frames leave some to spare.
  Frames(10, 0.25f);
  ASSERT_TRUE(t.done());
  EXPECT_EQ(t.result(), 14);
  // Next frame: 1; one second of game time at scale 2: two frames later; one real second: four.
  EXPECT_EQ(frames, (std::vector<int64_t>{0, 1, 3, 7}));
}

TEST_F(EngineLoop, LaterThisFrameResumesInTheCallingFrameUntilItsResumptionPassHasRun) {
  // Each records the frame it began waiting in and the frame it resumed in.
  struct Waiter : engine::Behaviour {
    std::vector<std::pair<int64_t, int64_t>>* out = nullptr;
    bool late = false;
    // Static and given the vector directly, so the waiting task does not depend on a behaviour
    // that might be destroyed meanwhile.
    static async::Task<void> Wait(std::vector<std::pair<int64_t, int64_t>>& out) {
      const int64_t began = engine::Time::frameCount();
      co_await async::LaterThisFrame();
      out.emplace_back(began, engine::Time::frameCount());
      co_await async::LaterThisFrame();  // begun inside the pass: the next frame's
      out.emplace_back(began, engine::Time::frameCount());
    }
    void OnFirstFrame() override {
      if (!late) async::Spawn(Wait(*out));
    }
    void OnLateFrame() override {
      // OnLateFrame comes in every frame, so the frame number limits this to a single spawn.
      if (late && engine::Time::frameCount() == 1) async::Spawn(Wait(*out));
    }
  };
  std::vector<std::pair<int64_t, int64_t>> early, late, outside;
  SceneObject* o = SceneObject::Create("waiters");
  o->AddBehaviour<Waiter>()->out = &early;
  auto* after = o->AddBehaviour<Waiter>();
  after->out = &late;
  after->late = true;
  async::Spawn(Waiter::Wait(outside));  // between frames: the next one's pass
  Frames(4);
  // Begun in the first-frame call of frame 1, ahead of the pass, so the first wait ends in the
  // same frame. The second wait is begun inside the pass and ends in frame 2.
  EXPECT_EQ(early, (std::vector<std::pair<int64_t, int64_t>>{{1, 1}, {1, 2}}));
  EXPECT_EQ(late, (std::vector<std::pair<int64_t, int64_t>>{{1, 2}, {1, 3}})) << "the pass was over";
  EXPECT_EQ(outside, (std::vector<std::pair<int64_t, int64_t>>{{0, 1}, {0, 2}}));
}

TEST_F(EngineLoop, SpawnLogsWhatEscapesAndResetDestroysWaitingFrames) {
  async::Spawn(Fails(), "test action");
  Frames(2);
  EXPECT_TRUE(log.Contains("escaped"));
  std::vector<int64_t> frames;
  auto t = Outer(frames);
  EXPECT_GT(async::Scheduler::liveFrames(), 0u);
  // The reset destroys tasks that are still waiting instead of finishing them. The handle kept
  // here stays usable and reads as not done.
  Engine::Reset();
  EXPECT_EQ(async::Scheduler::liveFrames(), 0u);
  EXPECT_FALSE(t.done());
}

TEST_F(EngineLoop, AWaitWhoseConditionThrowsEndsAndIsLoggedOnce) {
  // Throwing before the wait (at once) and while waiting (in a later frame) both end it.
  for (int throwAt : {1, 3}) {
    SCOPED_TRACE(throwAt);
    log.Clear();
    int calls = 0;
    bool resumed = false;
    // Takes everything as parameters and captures nothing, because a coroutine lambda's captures
    // live in the closure and not in the coroutine's frame.
    auto wait = [](int& calls, int throwAt, bool& resumed) -> async::Task<void> {
      co_await async::WaitUntil([&calls, throwAt] {
        if (++calls == throwAt) throw std::runtime_error("condition failed");
        return false;
      });
      resumed = true;
    };
    async::Spawn(wait(calls, throwAt, resumed));
    Frames(6);
    // The exception does not reach the waiting task. The co_await returns as if the condition had
    // been met, and the line after it runs.
    EXPECT_TRUE(resumed);
    EXPECT_EQ(calls, throwAt) << "asked no more once it threw";
    EXPECT_EQ(async::Scheduler::waiting(), 0u);
    EXPECT_EQ(log.Count("condition failed"), throwAt == 1 ? 0 : 1);
  }
}

TEST_F(EngineLoop, CompletionBridgesCallbacksIntoTasks) {
  async::Completion<std::string> c;
  std::string got;
  // Takes the task by value, so the waiting coroutine holds it for as long as it needs it.
  auto waiter = [](async::Task<std::string> t, std::string& out) -> async::Task<void> { out = co_await t; };
  auto w = waiter(c.task(), got);
  EXPECT_FALSE(w.done());
  // Resumes the waiter inside this call: the result is checked next without any frame being
  // stepped.
  c.SetResult("hello");
  EXPECT_TRUE(w.done());
  EXPECT_EQ(got, "hello");
}

TEST_F(EngineLoop, PostedWorkRunsOnTheNextFrame) {
  int ran = 0;
  Engine::Post([&] { ++ran; });
  EXPECT_EQ(ran, 0);
  Frames(1);
  EXPECT_EQ(ran, 1);
}

// Records no callbacks, so unlike EngineLoop it does not touch g_calls.
class ResourceFiles : public testsupport::EngineTest {};

TEST_F(ResourceFiles, LoadsByPathInAnyCaseAndByKind) {
  namespace fs = std::filesystem;
  fs::create_directories(TempDir() + "/UI");
  { std::ofstream(TempDir() + "/UI/Common_fui.bytes") << "{}"; }
  { std::ofstream(TempDir() + "/UI/Common_fui.prefab") << R"({"name":"tpl","children":[{"name":"kid"}]})"; }
  // Each stream above sits in its own braces, so every file is closed and fully written before the
  // folders are read.
  engine::Resources::SetRoots({TempDir()});
  auto text = engine::Resources::Load<engine::TextAsset>("ui/common_fui");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "{}");
  // The same path as the text asset. The type asked for chooses between the .bytes and the .prefab
  // file.
  auto tpl = engine::Resources::Load<SceneObject>("UI/COMMON_FUI");
  ASSERT_TRUE(tpl);
  SceneObject* copy = SceneObject::Instantiate(*tpl);
  EXPECT_EQ(copy->name(), "tpl");
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_EQ(copy->GetChild(0)->name(), "kid");
  // The path exists, but no file of this kind does, so the answer is null rather than an asset of
  // another type.
  EXPECT_EQ(engine::Resources::Load<engine::AudioClip>("ui/common_fui"), nullptr);
  EXPECT_EQ(engine::Resources::Load("ui/missing"), nullptr);
}

TEST_F(ResourceFiles, EveryFileBelowTheRootsIsFoundByItsPathWithoutTheLastExtension) {
  namespace fs = std::filesystem;
  // One root is given without a closing slash and one with it, and both forms must work.
  const std::string a = TempDir() + "/a", b = TempDir() + "/b/";
  fs::create_directories(a + "/Deep/Er");
  fs::create_directories(b + "Deep");
  fs::create_directories(TempDir() + "/elsewhere");
  { std::ofstream(a + "/Deep/Er/Table.v2.txt") << "nested"; }
  { std::ofstream(a + "/.settings") << "dot"; }
  { std::ofstream(a + "/Deep/Both.txt") << "first root"; }
  { std::ofstream(b + "Deep/Both.txt") << "second root"; }
  { std::ofstream(b + "Only.json") << "second only"; }
  { std::ofstream(TempDir() + "/elsewhere/Hidden.txt") << "behind a folder link"; }
  // The two kinds of link are treated differently: a linked file is found under the link's name,
  // while a linked folder is not entered.
  fs::create_symlink(a + "/Deep/Both.txt", a + "/Linked.txt");
  fs::create_directory_symlink(TempDir() + "/elsewhere", a + "/Folder");
  engine::Resources::SetRoots({a, b});
  // Gives "(none)" for a missing asset, which keeps it apart from a file that is empty.
  auto text = [](std::string_view path) {
    auto t = engine::Resources::Load<engine::TextAsset>(path);
    return t ? t->text() : std::string("(none)");
  };
  // Only the last extension is cut, so Table.v2.txt is found as "table.v2" and, as the last check
  // shows, not as "table".
  EXPECT_EQ(text("deep/er/table.v2"), "nested");
  // A leading dot starts the name and not an extension, so the whole name remains.
  EXPECT_EQ(text(".settings"), "dot");
  // Both roots have this path, and the root named first wins.
  EXPECT_EQ(text("Deep/Both"), "first root");
  EXPECT_EQ(text("only"), "second only");
  EXPECT_EQ(text("linked"), "first root");
  EXPECT_EQ(text("folder/hidden"), "(none)");
  EXPECT_FALSE(engine::Resources::Exists("deep/er/table"));
}

TEST_F(ResourceFiles, AFileSetForAPathIsReadAheadOfTheFoldersUntilTheFoldersChange) {
  { std::ofstream(TempDir() + "/AppSettings.json") << "built in"; }
  { std::ofstream(TempDir() + "/mine.txt") << "mine"; }
  engine::Resources::SetRoots({TempDir()});
  // Also puts the built-in text in the cache, so the load after UseFile has to get past a cached
  // asset.
  ASSERT_EQ(engine::Resources::Load<engine::TextAsset>("AppSettings")->text(), "built in");
  engine::Resources::UseFile("AppSettings", TempDir() + "/mine.txt");
  engine::Resources::UseFile("Extra/Only", TempDir() + "/mine.txt");  // a path no folder has
  EXPECT_EQ(engine::Resources::Load<engine::TextAsset>("appsettings")->text(), "mine") << "cached before";
  EXPECT_EQ(engine::Resources::Load<engine::TextAsset>("extra/only")->text(), "mine");
  EXPECT_TRUE(engine::Resources::Exists("Extra/Only"));
  // Naming the same folder again is enough to drop both replacements, including the path that no
  // folder has.
  engine::Resources::SetRoots({TempDir()});
  EXPECT_EQ(engine::Resources::Load<engine::TextAsset>("AppSettings")->text(), "built in");
  EXPECT_FALSE(engine::Resources::Exists("Extra/Only"));
}

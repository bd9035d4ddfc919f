/*
 * Drives PoolerManager through its static calls against a scene that EngineTest sets up for each
 * test. The fixture plays the loader: every load goes through its callback, which records name and
 * extension in loads and hands out a template, so the size of loads tells a fresh clone from a
 * reused object. The tests follow an object from Get, which clones or reuses it, through Set,
 * which deactivates and queues it, to Clear, ClearAll or Dispose, which destroy it. The last test
 * replaces the loader with a coroutine and steps frames by hand to finish its loads.
 */
#include "core/PoolerManager.h"

#include <gtest/gtest.h>

#include "platform/async/scheduler.h"
#include "tests/support/fixture.h"

namespace {

using engine::SceneObject;

class PoolerManagerTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The base SetUp runs first. The callback captures the fixture, so loads and templates
    // describe the running test alone.
    PoolerManager::OnLoad([this](const std::string& name, const std::string& ext) -> engine::ObjectPtr {
      loads.emplace_back(name, ext);
      return Template(name);
    });
  }

  // A template outside the scene, as the loader hands them out; one per asset name.
  engine::ObjectPtr Template(const std::string& name) {
    // Two ways to fail: no asset at all, and an asset that is not a scene object and so cannot be
    // cloned. Both are still recorded in loads, since the callback records before it calls
    // Template.
    if (name == "missing") return nullptr;
    if (name == "text") return std::make_shared<engine::TextAsset>(name, "not an object");
    // Indexing inserts an empty pointer on first use, which the reference then fills. Later calls
    // with that name get the same template.
    auto& t = templates[name];
    if (!t) {
      t = std::make_shared<SceneObject>(name + "-template");
      // Inactive on purpose: when a clone turns out active, Get must have activated it.
      t->SetActive(false);
    }
    return t;
  }

  static SceneObject* Root() {
    // Yields null as long as no root object of that name exists, so callers assert the result
    // before using it.
    for (SceneObject* r : SceneObject::Roots())
      if (r->name() == "PoolerManager") return r;
    return nullptr;
  }

  std::vector<std::pair<std::string, std::string>> loads;
  std::map<std::string, std::shared_ptr<SceneObject>> templates;
};

TEST_F(PoolerManagerTest, GetOfAnEmptyPoolLoadsAndClones) {
  SceneObject* parent = SceneObject::Create("parent");
  SceneObject* go = PoolerManager::Get("屏幕点击特效");
  ASSERT_TRUE(go);
  EXPECT_EQ(loads, (std::vector<std::pair<std::string, std::string>>{{"屏幕点击特效", ""}}));
  // The pool must hand out a clone. Giving away the template itself would let a user change what
  // later clones are made from.
  EXPECT_NE(go, templates["屏幕点击特效"].get());
  EXPECT_EQ(go->name(), "屏幕点击特效");
  EXPECT_TRUE(go->activeInHierarchy());
  EXPECT_EQ(go->parent(), nullptr);

  // Pool name and asset path differ here: the load gets the path and extension, while the clone is
  // named after the pool.
  SceneObject* other = PoolerManager::GetAndSetParent(parent, "fx", "effects/spark", ".prefab");
  ASSERT_TRUE(other);
  EXPECT_EQ(loads.back(), (std::pair<std::string, std::string>{"effects/spark", ".prefab"}));
  EXPECT_EQ(other->name(), "fx");
  EXPECT_EQ(other->parent(), parent);
}

TEST_F(PoolerManagerTest, ReturnedObjectsWaitUnderThePersistentRoot) {
  // Another root object made beforehand, so that the check for the front position below says
  // something about order.
  SceneObject::Create("first");
  SceneObject* go = PoolerManager::Get("hit");
  // No pool name is passed, yet the Get("hit") below must find the object again.
  PoolerManager::Set(go, true);
  SceneObject* root = Root();
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->persistent());
  EXPECT_EQ(SceneObject::Roots().front(), root);
  EXPECT_EQ(go->parent(), root);
  EXPECT_FALSE(go->activeSelf());

  // The idle object is reused: still one load, and it comes back active and detached from the
  // root.
  EXPECT_EQ(PoolerManager::Get("hit"), go);
  EXPECT_EQ(loads.size(), 1u);
  EXPECT_TRUE(go->activeInHierarchy());
  EXPECT_EQ(go->parent(), nullptr);

  // Returned without caching it keeps its parent.
  SceneObject* holder = SceneObject::Create("holder");
  go->SetParent(holder);
  PoolerManager::Set("hit", go, false);
  EXPECT_EQ(go->parent(), holder);
  EXPECT_FALSE(go->activeSelf());
}

TEST_F(PoolerManagerTest, IdleObjectsComeBackOldestFirstAndOnlyOnce) {
  SceneObject* a = PoolerManager::Get("p");
  SceneObject* b = PoolerManager::Get("p");
  SceneObject* c = PoolerManager::Get("p");
  // Returned as b, a, c, which is not the order of creation, so the Gets below show that the order
  // of return counts. Were a queued twice, the third Get would yield a again instead of c.
  PoolerManager::Set("p", b);
  PoolerManager::Set("p", a);
  PoolerManager::Set("p", a);  // already idle
  PoolerManager::Set("p", c);
  EXPECT_EQ(PoolerManager::Get("p"), b);
  EXPECT_EQ(PoolerManager::Get("p"), a);
  EXPECT_EQ(PoolerManager::Get("p"), c);
  EXPECT_EQ(loads.size(), 3u);
  // All three are in use again and the idle list is empty, so this takes a fourth load.
  SceneObject* d = PoolerManager::Get("p");
  EXPECT_EQ(loads.size(), 4u);
  EXPECT_TRUE(d != a && d != b && d != c);
}

TEST_F(PoolerManagerTest, DestroyedIdleObjectsAreSkipped) {
  // The shared pointer keeps the memory of a valid after Destroy, because its address is passed to
  // Set again further down.
  auto a = PoolerManager::Get("p")->shared();
  SceneObject* b = PoolerManager::Get("p");
  PoolerManager::Set("p", a.get());
  PoolerManager::Set("p", b);
  a->Destroy();
  EXPECT_EQ(PoolerManager::Get("p"), b);
  b->Destroy();
  SceneObject* fresh = PoolerManager::Get("p");
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->alive());
  // One load each for a, b and fresh. Skipping the destroyed a cost none, as b was still idle.
  EXPECT_EQ(loads.size(), 3u);

  PoolerManager::Set("p", a.get());  // a destroyed object is nothing to return
  SceneObject* next = PoolerManager::Get("p");
  EXPECT_NE(next, a.get());
  EXPECT_EQ(loads.size(), 4u);
}

TEST_F(PoolerManagerTest, ADroppedIdleObjectTakesEveryDestroyedObjectOutOfTheRegistry) {
  // Destroyed while in use: never comes back, yet the registry held it.
  std::weak_ptr<SceneObject> lostInUse = PoolerManager::Get("p")->weak();
  lostInUse.lock()->Destroy();
  SceneObject* keptInUse = PoolerManager::Get("p");
  std::weak_ptr<SceneObject> lostIdle = PoolerManager::Get("p")->weak();
  PoolerManager::Set("p", lostIdle.lock().get());
  lostIdle.lock()->Destroy();

  SceneObject* fresh = PoolerManager::Get("p");  // drops the destroyed idle object
  ASSERT_TRUE(fresh);
  Frames(1);  // destroyed trees are freed at the end of the frame unless someone holds them
  EXPECT_TRUE(lostIdle.expired());
  EXPECT_TRUE(lostInUse.expired()) << "a destroyed object in use stayed in the registry";
  EXPECT_TRUE(keptInUse->alive());

  // The live objects stay registered: unloading the pool still destroys them.
  PoolerManager::Clear("p", true);
  EXPECT_FALSE(keptInUse->alive());
  EXPECT_FALSE(fresh->alive());
}

TEST_F(PoolerManagerTest, ClearWithoutUnloadingSparesObjectsInUse) {
  SceneObject* inUse = PoolerManager::Get("p");
  SceneObject* idle = PoolerManager::Get("p");
  PoolerManager::Set("p", idle);
  auto inUseRef = inUse->weak();

  PoolerManager::Clear("p", false);
  EXPECT_FALSE(idle->alive());
  EXPECT_TRUE(inUse->alive());
  // Even with unloading asked for, ClearAll passes this pool by, whereas Clear by name below still
  // reaches the object through the registry.
  PoolerManager::ClearAll(true);  // the pool has no idle list any more: not visited
  EXPECT_TRUE(inUse->alive());

  PoolerManager::Clear("p", true);
  // No frame has passed since the object was destroyed, so its memory is still there and lock()
  // can be dereferenced.
  EXPECT_FALSE(inUseRef.lock()->alive());
}

TEST_F(PoolerManagerTest, ClearAllUnloadingDestroysEveryRegisteredObject) {
  SceneObject* a = PoolerManager::Get("a");
  SceneObject* b = PoolerManager::Get("b");
  PoolerManager::Set("b", b);
  // Object a was never returned, so destroying it shows that Dispose goes beyond the idle objects.
  PoolerManager::Dispose();
  EXPECT_FALSE(a->alive());
  EXPECT_FALSE(b->alive());
  // The load function survives Dispose, unlike Reset, so the pool can be filled again.
  SceneObject* again = PoolerManager::Get("b");
  ASSERT_TRUE(again);
  EXPECT_NE(again, b);
  EXPECT_TRUE(templates["b"]->alive());  // the loaded template itself is never destroyed
}

TEST_F(PoolerManagerTest, GetYieldsNothingAndChangesNothingOnBadInput) {
  // Each name is asked twice to show that a failed load leaves nothing behind for the second call
  // to return.
  for (const char* pool : {"", "missing", "text"}) {
    EXPECT_EQ(PoolerManager::Get(pool), nullptr) << pool;
    EXPECT_EQ(PoolerManager::Get(pool), nullptr) << pool;
  }
  EXPECT_EQ(loads.size(), 4u);  // "missing" and "text" asked twice each, "" never

  PoolerManager::Reset();
  EXPECT_EQ(PoolerManager::Get("p"), nullptr);  // no load function

  // An empty pool name only deactivates and parks.
  SceneObject* go = SceneObject::Create("loose");
  PoolerManager::Set("", go, true);
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(go->parent(), Root());
  PoolerManager::Set(nullptr, true);
}

TEST_F(PoolerManagerTest, AsynchronousGetsKeepTheParent) {
  // The strings are taken by value because the coroutine goes on a frame later, when a referenced
  // argument could be gone.
  PoolerManager::OnLoadAsync([this](std::string name, std::string ext) -> async::Task<engine::ObjectPtr> {
    co_await async::NextFrame();
    loads.emplace_back(name, ext);
    co_return Template(name);
  });
  auto first = PoolerManager::GetAsync("fx");
  auto second = PoolerManager::GetAsync("fx");
  EXPECT_FALSE(first.done());
  Frames(1);
  ASSERT_TRUE(first.done() && second.done());
  SceneObject* a = first.result();
  SceneObject* b = second.result();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);  // overlapping gets of an empty pool load one each
  EXPECT_EQ(loads.size(), 2u);
  EXPECT_EQ(a->name(), "fx");
  EXPECT_TRUE(a->activeInHierarchy());

  PoolerManager::Set(a, true);
  // An idle object needs no load, so the task is done at once, without a frame in between.
  auto again = PoolerManager::GetAsync("fx");
  ASSERT_TRUE(again.done());
  EXPECT_EQ(again.result(), a);
  EXPECT_EQ(a->parent(), Root());  // left under the root
  EXPECT_TRUE(a->activeInHierarchy());

  SceneObject* parent = SceneObject::Create("parent");
  auto placed = PoolerManager::GetAsync(parent, "other");
  Frames(1);
  ASSERT_TRUE(placed.done() && placed.result());
  EXPECT_EQ(placed.result()->parent(), parent);

  PoolerManager::Reset();
  // With no load function there is nothing to wait for: the task is done at once and yields null.
  auto none = PoolerManager::GetAsync("fx");
  ASSERT_TRUE(none.done());
  EXPECT_EQ(none.result(), nullptr);
}

}  // namespace

// Scene objects in the UI: hosting in a graph with recycling, pooled effects shown and
// parked, and the touch effect: one graph and one pooled effect moved to each touch and
// replayed there, also through the view manager's touch hook.
#include <gtest/gtest.h>

#include "core/Loader.h"
#include "core/PoolerManager.h"
#include "platform/engine/scene.h"
#include "platform/ui/ui.h"
#include "tests/view/view_test_util.h"
#include "view/UIHolder.h"

namespace {

// Counts the activations of the object it sits on.
class ActivationCounter : public engine::Behaviour {
 public:
  int activations = 0;
  // Also runs when the counter is added to an object that is already active, so a count starts at
  // 1 there, not 0.
  void OnActivate() override { ++activations; }
};

class UIHolderTest : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // The pool has no loading of its own in these tests: it asks this callback for an asset by
    // name. It must be set before the first effect is requested.
    PoolerManager::OnLoad([](const std::string& name, const std::string& extension) {
      return Loader::LoadAsset<engine::Object>(name, extension);
    });
  }

  // Gives null for a missing graph and for one without a wrapper, so a test can compare the result
  // directly.
  static engine::SceneObject* Hosted(ui::Graph* graph) {
    return graph != nullptr && graph->wrapper() ? graph->wrapper()->target() : nullptr;
  }
  // Idle in its pool: inactive under the pool's root.
  static bool Parked(engine::SceneObject* go) {
    return go != nullptr && !go->activeSelf() && go->parent() != nullptr && go->parent()->name() == "PoolerManager";
  }
};

TEST_F(UIHolderTest, TheTouchEffectMovesToEachTouchAndReplays) {
  root().SetScreenSize(540, 1080);  // half the design size
  // OnTouch takes screen points. At half size each coordinate doubles, so (50, 100) lands at (100,
  // 200) and (200, 300) at (400, 600).
  UIHolder::OnTouch({50, 100});
  ui::Graph* graph = UIHolder::touchGraph();
  ASSERT_NE(graph, nullptr);
  engine::SceneObject* effect = Hosted(graph);
  ASSERT_NE(effect, nullptr) << "the shipped effect";
  EXPECT_EQ(effect->name(), "屏幕点击特效");
  EXPECT_EQ(graph->wrapper()->sceneObject()->name(), "屏幕点击特效");
  EXPECT_EQ(graph->parent(), &root());
  EXPECT_EQ(graph->sortingOrder(), 101);
  EXPECT_EQ(graph->xy(), (engine::Vector2{100, 200}));
  EXPECT_TRUE(effect->activeInHierarchy());
  auto* counter = effect->AddBehaviour<ActivationCounter>();
  ASSERT_EQ(counter->activations, 1);

  UIHolder::OnTouch({200, 300});
  EXPECT_EQ(UIHolder::touchGraph(), graph);
  EXPECT_EQ(Hosted(graph), effect);
  EXPECT_EQ(graph->xy(), (engine::Vector2{400, 600}));
  // Moving the graph alone would leave the count at 1; the second activation shows the effect was
  // switched off and on again.
  EXPECT_EQ(counter->activations, 2) << "replayed from the start";
  EXPECT_TRUE(effect->activeInHierarchy());
  int graphs = 0;
  // The comparison adds 1 for each graph and 0 for other children, so a second graph made by the
  // second touch would show up here.
  for (auto& child : root().children()) graphs += child->kind() == ui::Kind::Graph;
  EXPECT_EQ(graphs, 1);
}

TEST_F(UIHolderTest, TheViewManagersTouchHookDrivesTheEffect) {
  root().SetScreenSize(540, 1080);
  UIManager::OnTouch([](engine::Vector2 point) { UIHolder::OnTouch(point); });
  UIManager::Init();
  // Root touches are in UI coordinates, unlike OnTouch: the hook must receive the screen point
  // (150, 350) for the graph to end up at (300, 700).
  root().Touch({300, 700});
  ASSERT_NE(UIHolder::touchGraph(), nullptr);
  EXPECT_EQ(UIHolder::touchGraph()->xy(), (engine::Vector2{300, 700}));
}

TEST_F(UIHolderTest, HostingReturnsTheObjectHostedBeforeAndRecyclesIt) {
  EXPECT_EQ(UIHolder::SetGGraph(nullptr, engine::SceneObject::Create("x"), false, true), nullptr);
  auto graph = std::make_shared<ui::Graph>();
  root().AddChild(graph);
  engine::SceneObject* a = PoolerManager::Get("屏幕点击特效");
  engine::SceneObject* b = engine::SceneObject::Create("other");
  ASSERT_NE(a, nullptr);

  EXPECT_EQ(UIHolder::SetGGraph(graph.get(), a, true, true), nullptr);
  EXPECT_EQ(Hosted(graph.get()), a);
  EXPECT_TRUE(graph->wrapper()->cloneMaterials());
  // Null here means nothing was replaced. The object stays hosted despite the recycle flag, as the
  // next call, which returns it, proves.
  EXPECT_EQ(UIHolder::SetGGraph(graph.get(), a, false, true), nullptr) << "the same object";
  // The last argument asks for the replaced object to go back to its pool; it is still returned to
  // the caller.
  EXPECT_EQ(UIHolder::SetGGraph(graph.get(), b, false, true), a);
  EXPECT_EQ(graph->wrapper()->sceneObject()->name(), "other");
  EXPECT_TRUE(Parked(a));
  // A null object empties the graph and hands back what it held.
  EXPECT_EQ(UIHolder::SetGGraph(graph.get(), nullptr, false, false), b);
  EXPECT_FALSE(Parked(b)) << "without recycle it stays out of the pool";
}

TEST_F(UIHolderTest, ShownEffectsAreParkedAndTakenAgain) {
  ui::Graph* graph = UIHolder::Show("屏幕点击特效", {10, 20});
  ASSERT_NE(graph, nullptr);
  engine::SceneObject* effect = Hosted(graph);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(graph->xy(), (engine::Vector2{10, 20}));
  EXPECT_EQ(graph->sortingOrder(), 101);
  EXPECT_TRUE(graph->visible());

  UIHolder::Hide(graph);
  // The repeated call must change nothing. Listing the graph twice would let two later Show calls
  // receive the same graph.
  UIHolder::Hide(graph);
  EXPECT_FALSE(graph->visible());
  EXPECT_TRUE(Parked(effect));
  EXPECT_EQ(UIHolder::graphDict().at("屏幕点击特效").size(), 1u) << "parked once";

  EXPECT_EQ(UIHolder::Show("屏幕点击特效", {30, 40}), graph);
  EXPECT_EQ(Hosted(graph), effect) << "the pool hands the same effect out again";
  EXPECT_EQ(graph->xy(), (engine::Vector2{30, 40}));
  // The dictionary lists idle graphs only, by effect name; a graph leaves its list while it is
  // shown.
  EXPECT_TRUE(UIHolder::graphDict().at("屏幕点击特效").empty());
}

TEST_F(UIHolderTest, DisposeGivesTheEffectBackAndForgetsTheGraphs) {
  UIHolder::OnTouch({1, 1});
  ui::Graph* touch = UIHolder::touchGraph();
  engine::SceneObject* effect = Hosted(touch);
  ui::Graph* shown = UIHolder::Show("屏幕点击特效", {0, 0});
  UIHolder::Hide(shown);
  // Dispose drops the holder's graphs, so the test shares ownership to be able to ask them
  // afterwards whether they were disposed.
  auto keepTouch = touch->self();
  auto keepShown = shown->self();

  UIHolder::Dispose();
  EXPECT_EQ(UIHolder::touchGraph(), nullptr);
  EXPECT_TRUE(keepTouch->disposed());
  EXPECT_TRUE(keepShown->disposed());
  EXPECT_TRUE(UIHolder::graphDict().empty());
  // The effect outlives the graph that hosted it: it is returned to the pool, not destroyed with
  // the graph.
  EXPECT_TRUE(Parked(effect));

  UIHolder::OnTouch({5, 5});  // a later touch makes a new graph
  ASSERT_NE(UIHolder::touchGraph(), nullptr);
  EXPECT_NE(Hosted(UIHolder::touchGraph()), nullptr);
}

}  // namespace

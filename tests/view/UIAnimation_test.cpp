// Animated elements: taking and giving back through the pool, straight and curved moves,
// speeds, transitions, random spreads, hosted models, KillAll, the reward label of the view
// base and the view manager's tear-down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AnimatorComponent.h"
#include "core/PoolerManager.h"
#include "platform/engine/scene.h"
#include "platform/ui/ui.h"
#include "tests/view/view_test_util.h"
#include "view/UIAnimation.h"
#include "view/UIHolder.h"

namespace {

using engine::Vector2;

// The tests lean on these times: "fly" lasts 1 s with its labels at 0.2 s and 0.6 s, "pop" lasts
// 0.5 s. Flyer has a number text but no name, title, icon or model, which makes it the case for
// setters without a child to fill.
constexpr const char* kAniPackage = R"({
  "name": "AniTest",
  "components": [
    {"name": "Flyer", "size": [100, 100],
     "controllers": [{"name": "kind", "pages": ["a", "b"]}],
     "children": [{"type": "text", "name": "numText"}],
     "transitions": [
       {"name": "fly", "labels": {"start": 0.2, "end": 0.6},
        "items": [{"type": "alpha", "duration": 1.0, "start": 1, "end": 0.5}]},
       {"name": "pop", "items": [{"type": "alpha", "duration": 0.5, "start": 1, "end": 0}]}
     ]}
  ]
})";

// A view that floats reward labels.
class Panel : public UIComponent {
 public:
  using UIComponent::OnGetAni;
};

// Positions pass through float tweens, so they are compared within 0.01 px.
void ExpectNear(Vector2 actual, Vector2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
  EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

class UIAnimationTest : public viewtest::ViewTest {
 protected:
  // Flyer comes from the package installed here, the reward label from "Common"; both are loaded
  // before a test takes an element.
  void SetUp() override {
    ViewTest::SetUp();
    InstallPackage("AniTest", kAniPackage);
    UIManager::LoadResource("Common");
    UIManager::LoadResource("AniTest");
  }

  static UIAnimation* Flyer() { return UIAnimation::Get("AniTest", "Flyer"); }
  // Steps of 0.1 s; the first step of a move comes in the frame after it starts.
  static void Seconds(float s) { Frames(static_cast<int>(s * 10 + 0.5f), 0.1f); }
};

TEST_F(UIAnimationTest, AStraightMoveEndsAtTheEndAndGivesTheElementBack) {
  UIAnimation* a = Flyer();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetTarget()->parent(), &root());
  EXPECT_EQ(a->GetTarget()->sortingOrder(), 99);
  EXPECT_FALSE(a->GetTarget()->touchable());
  ASSERT_EQ(UIAnimation::usingAnimations.size(), 1u);
  int completed = 0;
  // The callback is set before the move starts, and the ease is linear so that half the time means
  // half the way.
  a->SetXY({0, 0})->SetEndXY({100, 200})->OnComplete([&] { ++completed; })->TweenMove(1)->SetEase(tween::Ease::Linear);
  Seconds(0.5f);
  ExpectNear(a->GetTarget()->xy(), {50, 100}, "half way");
  EXPECT_EQ(completed, 0);
  // Together with the first five frames this makes 1.1 s, one frame more than the move needs.
  Seconds(0.6f);
  ExpectNear(a->GetTarget()->xy(), {100, 200}, "at the end");
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(UIAnimation::usingAnimations.empty());
  EXPECT_EQ(UIManager::UsingCount("Flyer"), 0u);
  EXPECT_EQ(UIManager::FreeCount("Flyer"), 1u);
  // The pool keeps the element alive after it went back, which is why a could still be read above;
  // with one free element, the next take returns that one.
  EXPECT_EQ(Flyer(), a) << "taken again from the pool";
}

// The ease is InQuad, which would be at only a quarter of the way after half the time. The
// expected points are those for t = 0.5, so a curve that followed the ease would miss them.
TEST_F(UIAnimationTest, CurvesFollowTheTweensTimeWhateverTheEase) {
  const struct {
    const char* what;
    bool cubic;
    Vector2 half;
  } cases[] = {
      {"quadratic through (50, 100)", false, UIAnimation::SecondBesselCurve(0.5f, {0, 0}, {50, 100}, {100, 0})},
      {"cubic through (30, 90) and (70, -90)", true,
       UIAnimation::ThirdBesselCurve(0.5f, {0, 0}, {30, 90}, {70, -90}, {100, 0})},
  };
  for (const auto& c : cases) {
    UIAnimation* a = Flyer();
    a->SetXY({0, 0})->SetEndXY({100, 0});
    if (c.cubic) {
      a->SetP2BesselXY(30, 90, 0, 0)->SetP3BesselXY(70, -90, 0, 0);
    } else {
      a->SetP2BesselXY({50, 100}, 0, 0);
    }
    a->TweenMove(1)->SetEase(tween::Ease::InQuad);
    Seconds(0.5f);
    ExpectNear(a->GetTarget()->xy(), c.half, c.what);
    Seconds(0.6f);
    ExpectNear(a->GetTarget()->xy(), {100, 0}, c.what);
    EXPECT_TRUE(UIAnimation::usingAnimations.empty()) << c.what;
  }
  // With both ends at 0, only the control point counts; at t = 0.5 its weight is 1/2, so {10, 10}
  // gives {5, 5}.
  EXPECT_EQ(UIAnimation::SecondBesselCurve(0.5f, {0, 0}, {10, 10}, {0, 0}), (Vector2{5, 5}));
  Vector2 p0{1, 2}, p1{3, 4}, p2{5, 6}, p3{7, 8};
  EXPECT_EQ(UIAnimation::ThirdBesselCurve(0, p0, p1, p2, p3), p0);
  EXPECT_EQ(UIAnimation::ThirdBesselCurve(1, p0, p1, p2, p3), p3);
}

TEST_F(UIAnimationTest, ControlPointsFromTheElementAndTheEnd) {
  UIAnimation* a = Flyer();
  a->SetXY({30, 60})->SetEndXY({90, 120})->SetP2BesselXY(0, 0);
  // With one control point and no offset it is the middle of start and end: (30 + 90) / 2 = 60 and
  // (60 + 120) / 2 = 90.
  EXPECT_EQ(a->p2BesselXY, (Vector2{60, 90}));
  EXPECT_TRUE(a->useP2);
  EXPECT_FALSE(a->useP3);
  // Adding the second control point also moves the first. They become one third and two thirds of
  // the sum of start and end: 120 / 3 = 40 and 180 / 3 = 60, then 80 and 120.
  a->SetP3BesselXY(0, 0);
  EXPECT_EQ(a->p2BesselXY, (Vector2{40, 60}));
  EXPECT_EQ(a->p3BesselXY, (Vector2{80, 120}));
  EXPECT_TRUE(a->useP3);
}

// A move of 1 s takes 1 / (global x own) seconds: 2 x 2 gives 0.25 s. Each case looks shortly
// before and shortly after that time, so a move that is too fast fails as well as one that is too
// slow.
TEST_F(UIAnimationTest, SpeedsMultiply) {
  const struct {
    float global, own, finishesAfter;
  } cases[] = {{2, 1, 0.5f}, {1, 0.5f, 2}, {2, 2, 0.25f}};
  for (const auto& c : cases) {
    // The global speed is static and stays from one case to the next, so each case sets it anew.
    UIAnimation::SetTimeScaleGlobal(c.global);
    UIAnimation* a = Flyer();
    a->SetXY({0, 0})->SetEndXY({10, 0})->SetTimeScale(c.own)->TweenMove(1);
    Seconds(c.finishesAfter - 0.1f);
    EXPECT_EQ(UIAnimation::usingAnimations.size(), 1u) << c.global << " x " << c.own;
    Seconds(0.2f);
    EXPECT_TRUE(UIAnimation::usingAnimations.empty()) << c.global << " x " << c.own;
  }
  UIAnimation::SetTimeScaleGlobal(1);
  UIAnimation* a = Flyer();
  a->SetXY({0, 0})->SetEndXY({10, 0})->TweenMove(1);
  UIAnimation::SetTimeScaleGlobal(4);  // reaches the running move and the transitions
  EXPECT_EQ(a->GetTarget()->GetTransition("pop")->timeScale(), 4);
  // At speed 4 the move needs 0.25 s; at the speed it started with it would still be running after
  // these three frames.
  Seconds(0.3f);
  EXPECT_TRUE(UIAnimation::usingAnimations.empty());
}

// The move takes its start and length from the labels, 0.2 s to 0.6 s, so 0.4 s into the
// transition it is half way, at x = 20. The element is given back when the whole transition ends
// at 1 s, not when the move arrives.
TEST_F(UIAnimationTest, AMoveAlongATransitionRunsBetweenItsLabels) {
  UIAnimation* a = Flyer();
  int completed = 0;
  a->SetXY({0, 0})->SetEndXY({40, 0})->OnComplete([&] { ++completed; })->TweenMove("fly")->SetEase(tween::Ease::Linear);
  Seconds(0.2f);
  ExpectNear(a->GetTarget()->xy(), {0, 0}, "waits for the label start");
  Seconds(0.2f);
  ExpectNear(a->GetTarget()->xy(), {20, 0}, "half way between the labels");
  Seconds(0.3f);
  ExpectNear(a->GetTarget()->xy(), {40, 0}, "at the label end");
  EXPECT_EQ(completed, 0) << "the transition is still playing";
  Seconds(0.4f);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(UIAnimation::usingAnimations.empty());
}

TEST_F(UIAnimationTest, PlayingATransitionGivesTheElementBackAtItsEnd) {
  UIAnimation* a = Flyer();
  int hooked = 0, completed = 0;
  // The hook and the callback are set before PlayAni starts the transition.
  a->SetHook("start", [&] { ++hooked; }, "fly")->OnComplete([&] { ++completed; })->PlayAni("fly");
  Seconds(1.1f);
  EXPECT_EQ(hooked, 1);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(UIAnimation::usingAnimations.empty());

  UIAnimation* b = Flyer();
  // An unknown transition has no end to wait for, so the element goes back to the pool inside the
  // call.
  b->PlayAni("none");
  EXPECT_TRUE(log.Contains("has no transition none"));
  EXPECT_TRUE(UIAnimation::usingAnimations.empty()) << "given back at once";
}

// Two elements are stopped in different ways of running, one in a move and one in a transition;
// neither may call its callback.
TEST_F(UIAnimationTest, KillAllGivesEveryElementBackWithoutCompleting) {
  int completed = 0;
  UIAnimation* a = Flyer();
  UIAnimation* b = Flyer();
  ASSERT_NE(a, b);
  a->SetXY({0, 0})->SetEndXY({100, 0})->OnComplete([&] { ++completed; })->TweenMove(1);
  b->SetNum("7")->OnComplete([&] { ++completed; })->PlayAni("pop");
  Seconds(0.2f);
  UIAnimation::KillAll();
  EXPECT_TRUE(UIAnimation::usingAnimations.empty());
  EXPECT_EQ(UIManager::UsingCount("Flyer"), 0u);
  Vector2 stopped = a->GetTarget()->xy();
  // Longer than both the 1 s move and the 0.5 s transition, so anything still alive would have
  // finished by now.
  Seconds(1.5f);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(a->GetTarget()->xy(), stopped);

  // Either of the two elements may come back here. The number that b showed must be hidden again,
  // and no control point, speed or running transition may be left from the last use.
  UIAnimation* again = Flyer();  // reset on the take
  EXPECT_FALSE(again->numText->visible());
  EXPECT_FALSE(again->useP2);
  EXPECT_EQ(again->timeScale, 1);
  EXPECT_FALSE(again->GetTarget()->GetTransition("pop")->playing());
}

TEST_F(UIAnimationTest, SettersFillTheChildrenThereAre) {
  UIAnimation* label = UIAnimation::Get("标签-获得资源");
  ASSERT_NE(label, nullptr);
  const engine::Color gold{1, 0.8f, 0, 1};
  label->SetNum("+5", gold)->SetName("金币")->SetTitle("t")->SetIcon("ui://Common/x");
  EXPECT_TRUE(label->numText->visible());
  EXPECT_EQ(label->numText->text(), "+5");
  EXPECT_EQ(label->numText->color(), gold);
  // SetName was given no colour, so the name stays white while the number takes the gold it was
  // given.
  EXPECT_EQ(label->nameText->color(), (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(label->title->text(), "t");
  EXPECT_EQ(label->icon->url(), "ui://Common/x");

  UIAnimation* flyer = Flyer();  // no name, title, icon or model
  // Missing children and the unknown controller "no" are passed over, and the chain goes on to the
  // setters after them.
  flyer->SetName("x")->SetTitle("y")->SetIcon("z")->SetModel("m")->SetController("kind", 1)->SetController("no", 1);
  EXPECT_EQ(flyer->GetTarget()->GetController("kind")->selectedIndex(), 1);
  flyer->SetSortingOrder(7);
  EXPECT_EQ(flyer->GetTarget()->sortingOrder(), 7);
}

// The third and fourth numbers are the full width and height of the spread. The source's 0 to 1
// covers it from one side to the other: with 0 the point is 100 - 20 / 2 = 90 and 100 - 40 / 2 =
// 80.
TEST_F(UIAnimationTest, RandomOffsetsSpreadAroundThePoint) {
  const struct {
    float u;
    Vector2 at;
  } cases[] = {{0, {90, 80}}, {0.5f, {100, 100}}, {1, {110, 120}}};
  for (const auto& c : cases) {
    // The value is copied into the lambda, because the source stays installed after this round's c
    // is gone.
    UIAnimation::SetRandomSource([u = c.u] { return u; });
    UIAnimation* a = Flyer();
    a->SetXY(100, 100, 20, 40)->SetEndXY(100, 100, 20, 40);
    EXPECT_EQ(a->GetTarget()->xy(), c.at) << c.u;
    EXPECT_EQ(a->startXY, c.at);
    EXPECT_EQ(a->endXY, c.at);
    UIAnimation::KillAll();
  }
  UIAnimation::SetRandomSource([] { return 1.0f; });
  auto target = std::make_shared<ui::Component>();
  target->SetSize(300, 200);
  target->SetXY(200, 300);
  root().AddChild(target);
  UIAnimation* a = Flyer();  // 100 x 100, centred on the target
  // The target's centre is (350, 400), so an element of 100 x 100 sits at (300, 350). Only the end
  // has a spread: with the source at 1 it gains 10 / 2 = 5 in x.
  a->SetXY(target.get(), 0, 0)->SetEndXY(target.get(), 10, 0)->SetP2BesselXY(target.get(), 0, 0);
  EXPECT_EQ(a->GetTarget()->xy(), (Vector2{300, 350}));
  EXPECT_EQ(a->endXY, (Vector2{305, 350}));
  EXPECT_EQ(a->p2BesselXY, (Vector2{300, 350}));
}

TEST_F(UIAnimationTest, AModelIsHostedWithItsAnimatorAndGoesBackToThePool) {
  PoolerManager::OnLoadAsync([](std::string name, std::string) -> async::Task<engine::ObjectPtr> {
    // SetModel("Hero") asks the loader for "Hero_UI"; other names get no object.
    if (name != "Hero_UI") co_return nullptr;
    engine::SceneObject* model = engine::SceneObject::Create("Hero_UI", false);
    engine::SceneObject* animator = engine::SceneObject::Create("Animator");
    animator->SetParent(model);
    animator->AddBehaviour<AnimatorComponent>();
    co_return model->shared();
  });
  UIAnimation* label = UIAnimation::Get("标签-获得资源");
  label->SetModel("Hero");
  EXPECT_TRUE(label->model->visible());
  // The loader is a coroutine, so the wrapper is filled during these frames, while the holder is
  // visible from the call on.
  Frames(3, 0.1f);
  ASSERT_TRUE(label->model->wrapper());
  engine::SceneObject* go = label->model->wrapper()->target();
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->localScale, (engine::Vector3{60, 60, 60}));
  EXPECT_EQ(go->localEulerAngles, (engine::Vector3{0, 180, 0}));
  EXPECT_EQ(go->localPosition, UIAnimation::defaultPosition);
  ASSERT_NE(label->Animator, nullptr);
  EXPECT_EQ(label->Animator->state(), "IdleNormal");

  // The label and its model go back separately: the label forgets the animator, and the model is
  // switched off and hung under the pool's own object.
  UIAnimation::KillAll();
  EXPECT_EQ(label->Animator, nullptr);
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(go->parent()->name(), "PoolerManager");
}

// The element is given back while its model is still loading. The late result must not appear on
// an element that is free or used again, so it goes to the pool.
TEST_F(UIAnimationTest, AModelLoadedAfterTheElementWentBackIsParked) {
  PoolerManager::OnLoadAsync([](std::string name, std::string) -> async::Task<engine::ObjectPtr> {
    co_return engine::SceneObject::Create(name, false)->shared();
  });
  UIAnimation* label = UIAnimation::Get("标签-获得资源");
  label->SetModel("Hero");
  UIAnimation::KillAll();
  Frames(3, 0.1f);
  EXPECT_FALSE(label->model->wrapper() && label->model->wrapper()->target());
  engine::SceneObject* pool = nullptr;
  // The pool's object is a root of the scene, so it is looked up by name among the roots.
  for (engine::SceneObject* r : engine::SceneObject::Roots())
    if (r->name() == "PoolerManager") pool = r;
  ASSERT_NE(pool, nullptr);
  engine::SceneObject* parked = pool->FindChild("Hero_UI");
  ASSERT_NE(parked, nullptr) << "the late model waits in its pool";
  EXPECT_FALSE(parked->activeSelf());
}

TEST_F(UIAnimationTest, TheViewBaseFloatsARewardLabelOverItsTop) {
  auto panel = std::make_shared<ui::Component>();
  panel->SetSize(600, 400);
  panel->SetXY(100, 300);
  root().AddChild(panel);
  auto view = BaseComponent::New<Panel>();
  view->SetView(panel.get());
  const engine::Color red{1, 0, 0, 1};
  view->OnGetAni(5, "钻石", red);
  ASSERT_EQ(UIAnimation::usingAnimations.size(), 1u);
  // The list holds weak pointers; the entry has to be locked before use and does not keep the
  // element alive itself.
  auto label = UIAnimation::usingAnimations.front().lock();
  EXPECT_EQ(label->GetTarget()->name(), "标签-获得资源");
  EXPECT_EQ(label->GetTarget()->xy(), (Vector2{300, 300}));
  EXPECT_EQ(label->numText->text(), "+5");
  EXPECT_EQ(label->nameText->text(), "钻石");
  EXPECT_EQ(label->nameText->color(), red);
  Seconds(1.0f);
  EXPECT_TRUE(UIAnimation::usingAnimations.empty()) << "back in the pool after t0";

  // The next reward takes the same label: it is seen from the start, not after the fade-out
  // of the last one.
  view->OnGetAni(7, "金币", red);
  ASSERT_EQ(UIAnimation::usingAnimations.size(), 1u);
  auto again = UIAnimation::usingAnimations.front().lock();
  EXPECT_EQ(again, label);
  Seconds(0.2f);
  // The last use ended with the label faded out, so full alpha after 0.2 s proves that the take
  // reset it.
  EXPECT_FLOAT_EQ(again->GetTarget()->alpha(), 1.0f);
  EXPECT_EQ(again->numText->text(), "+7");
  Seconds(1.0f);
  EXPECT_TRUE(UIAnimation::usingAnimations.empty());
}

TEST_F(UIAnimationTest, TheViewManagersTearDownKillsTheElementsAndTheTouchEffect) {
  UIManager::Init();
  PoolerManager::OnLoad([](const std::string& name, const std::string& extension) {
    return Loader::LoadAsset<engine::Object>(name, extension);
  });
  int completed = 0;
  // A move and a touch effect are both running when Dispose is called, so the checks after it have
  // something to lose.
  Flyer()->SetEndXY({100, 0})->OnComplete([&] { ++completed; })->TweenMove(1);
  UIHolder::OnTouch({10, 10});
  ASSERT_NE(UIHolder::touchGraph(), nullptr);
  UIManager::Dispose();
  EXPECT_TRUE(UIAnimation::usingAnimations.empty());
  EXPECT_EQ(UIHolder::touchGraph(), nullptr);
  // Outlasts the 1 s move, so a tween that survived the tear-down would have completed by now.
  Seconds(1.5f);
  EXPECT_EQ(completed, 0);
}

}  // namespace

/*
 * Checks how transitions run over time, and how controllers change pages. Most tests build a
 * one-second timeline on a small component, call Play, step the engine by quarter-second frames
 * and compare positions, hook calls and completion counts after chosen frames. Play applies the
 * state at time 0 immediately, while label hooks and completion wait for later frames. Callbacks
 * capture locals of the test by reference, so their counters and lists are read directly between
 * frames.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui_test_util.h"

namespace {

using uitest::UiTest;
using Calls = std::vector<std::string>;
// A quarter is exact in binary floating point, so four steps add up to exactly 1 and the tests can
// compare many positions with plain equality.
constexpr float kDt = 0.25f;

// A component with a child "box" and one transition built from the given items and labels.
struct Timeline {
  std::shared_ptr<ui::Component> owner = std::make_shared<ui::Component>();
  std::shared_ptr<ui::Image> box = std::make_shared<ui::Image>();
  // The transition does not keep its component alive: a test below lets go of the owner while
  // still holding this pointer, and the component expires.
  std::shared_ptr<ui::Transition> t;
  // The child's name is what the items' target "box" is matched against, so it is set before
  // anything plays. The controller "c" is there for items that switch pages.
  Timeline(std::vector<ui::TransitionItem> items, std::vector<std::pair<std::string, float>> labels = {}) {
    box->SetName("box");
    owner->AddChild(box);
    owner->AddController(std::make_shared<ui::Controller>("c", std::vector<std::string>{"a", "b"}));
    t = std::make_shared<ui::Transition>("t", std::move(items), std::move(labels));
    owner->AddTransition(t);
  }
};

ui::TransitionItem Move(float time, float duration, engine::Vector2 from, engine::Vector2 to) {
  ui::TransitionItem i;
  i.time = time;
  i.target = "box";
  i.action = ui::TransitionAction::XY;
  i.duration = duration;
  i.start[0] = from.x;
  i.start[1] = from.y;
  i.end[0] = to.x;
  i.end[1] = to.y;
  return i;
}

TEST_F(UiTest, TransitionAppliesItsStartAtOnceAndCompletesOnALaterFrame) {
  Timeline tl({Move(0, 1, {0, 0}, {100, 200})}, {{"mid", 0.5f}});
  int completed = 0;
  tl.t->Play([&] { ++completed; });
  EXPECT_TRUE(tl.t->playing());
  EXPECT_EQ(tl.box->xy(), (engine::Vector2{0, 0})) << "the state at time 0 is applied by Play";
  EXPECT_EQ(completed, 0);
  // Two frames reach 0.5 s of a 1 s move, so the box stands halfway between (0, 0) and (100, 200).
  Frames(2, kDt);
  EXPECT_EQ(tl.box->xy(), (engine::Vector2{50, 100}));
  Frames(1, kDt);
  EXPECT_EQ(completed, 0);
  Frames(1, kDt);
  EXPECT_EQ(tl.box->xy(), (engine::Vector2{100, 200}));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(tl.t->playing());
  // Further frames after the end show that completion is reported once, not on each frame that
  // follows.
  Frames(2, kDt);
  EXPECT_EQ(completed, 1);
}

TEST_F(UiTest, EmptyTransitionStillCompletesInTheNextFrame) {
  // With no items there is no duration to wait for, yet the callback is still put off until a
  // frame has run.
  Timeline tl({});
  bool done = false;
  tl.t->Play([&] { done = true; });
  EXPECT_FALSE(done) << "never inside Play";
  Frames(1, kDt);
  EXPECT_TRUE(done);
}

TEST_F(UiTest, LabelHooksFireWhenThePlayheadPassesThem) {
  // The label at 0.9 falls between the frames at 0.75 and 1.0, so it fires in the fourth frame
  // although no frame lands on it.
  Timeline tl({Move(0, 1, {0, 0}, {100, 0})}, {{"start", 0}, {"mid", 0.5f}, {"late", 0.9f}});
  Calls calls;
  EXPECT_TRUE(tl.t->SetHook("start", [&] { calls.push_back("start"); }));
  // Recording the position shows that the items were already moved to the label's frame when the
  // hook runs: x is 50 at 0.5 s.
  EXPECT_TRUE(tl.t->SetHook("mid", [&] { calls.push_back("mid@" + std::to_string(static_cast<int>(tl.box->x()))); }));
  EXPECT_TRUE(tl.t->SetHook("late", [&] { calls.push_back("late"); }));
  EXPECT_FALSE(tl.t->SetHook("nope", [] {}));
  // The second argument asks for two runs. The callback comes once, after the second, not after
  // each run.
  tl.t->Play([&] { calls.push_back("done"); }, 2);
  EXPECT_TRUE(calls.empty()) << "not even the label at 0 fires inside Play";
  Frames(1, kDt);
  EXPECT_EQ(calls, (Calls{"start"}));
  Frames(1, kDt);
  EXPECT_EQ(calls, (Calls{"start", "mid@50"}));
  // Two frames have passed, and six more make eight, which is two runs of four frames each.
  Frames(6, kDt);
  EXPECT_EQ(calls, (Calls{"start", "mid@50", "late", "start", "mid@50", "late", "done"})) << "each run fires them";

  calls.clear();
  tl.t->ClearHooks();
  tl.t->Play();
  Frames(5, kDt);
  EXPECT_TRUE(calls.empty());
}

TEST_F(UiTest, HookMayStopOrRestartItsTransition) {
  Timeline tl({Move(0, 1, {0, 0}, {100, 0})}, {{"mid", 0.5f}});
  int completed = 0, mids = 0;
  tl.t->SetHook("mid", [&] {
    // The restarted run passes "mid" as well, so without the counter the hook would restart the
    // transition each time and it would never complete.
    if (++mids == 1) tl.t->Play([&] { ++completed; });  // restart once
  });
  // Adding 100 rather than 1 keeps the two callbacks apart: if the dropped one ran too, the total
  // would be 101 instead of 1.
  tl.t->Play([&] { completed += 100; });
  Frames(2, kDt);
  EXPECT_EQ(tl.box->x(), 0) << "restarted at its start";
  // Four frames are one full second run, in which "mid" fires again and the second callback
  // completes.
  Frames(4, kDt);
  EXPECT_EQ(mids, 2);
  EXPECT_EQ(completed, 1) << "the first run's callback was dropped";
}

TEST_F(UiTest, ATransitionWhoseComponentIsLetGoInAHookEndsThere) {
  // The hook at "go" drops the last hold on the component; the rest of the timeline (a later
  // label and the completion, reached in the same frame) belongs to nothing and must not run.
  for (float step : {kDt, 1.0f}) {
    // With quarter steps "go" is reached in the first frame and "after" would be due in the
    // second. With a step of 1 the first frame spans both labels and the end, so the transition
    // has to notice the loss in the middle of a frame.
    SCOPED_TRACE(step);
    Timeline tl({Move(0, 1, {0, 0}, {100, 0})}, {{"go", 0.25f}, {"after", 0.5f}});
    std::weak_ptr<ui::Component> owner = tl.owner;
    int afters = 0, completed = 0;
    tl.t->SetHook("go", [&] {
      // The component is held only by the timeline here, so this releases it while its own
      // transition is calling the hook. The transition object stays alive through the timeline,
      // which is why it can still be asked whether it plays.
      tl.owner.reset();
      tl.box.reset();
    });
    tl.t->SetHook("after", [&] { ++afters; });
    tl.t->Play([&] { ++completed; });
    Frames(6, step);
    EXPECT_TRUE(owner.expired());
    EXPECT_FALSE(tl.t->playing());
    EXPECT_EQ(afters, 0);
    EXPECT_EQ(completed, 0);
  }
}

TEST_F(UiTest, StopOptions) {
  struct Case {
    bool setToComplete, processCallback;
    float x;
    int completed;
  };
  // Two frames leave x at 50, so 50 means the box stayed where it was and 100 means it was moved
  // to the end. The callback count follows the second flag alone.
  const Case cases[] = {{true, false, 100, 0}, {false, false, 50, 0}, {true, true, 100, 1}, {false, true, 50, 1}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.setToComplete) + std::to_string(c.processCallback));
    Timeline tl({Move(0, 1, {0, 0}, {100, 0})});
    int completed = 0;
    tl.t->Play([&] { ++completed; });
    Frames(2, kDt);
    tl.t->Stop(c.setToComplete, c.processCallback);
    EXPECT_FALSE(tl.t->playing());
    EXPECT_EQ(tl.box->x(), c.x);
    EXPECT_EQ(completed, c.completed);
    // These frames would have finished the run, so unchanged values show that nothing is still
    // being advanced after Stop.
    Frames(4, kDt);
    EXPECT_EQ(completed, c.completed);
    EXPECT_EQ(tl.box->x(), c.x);
  }
}

TEST_F(UiTest, PlayingAgainFinishesTheCurrentRunWithoutItsCallback) {
  Timeline tl({Move(0, 1, {0, 0}, {100, 0})});
  Calls calls;
  tl.t->Play([&] { calls.push_back("first"); });
  Frames(2, kDt);
  tl.t->Play([&] { calls.push_back("second"); });
  // Four frames are enough for the second run to complete, counted from its own start and not from
  // the first one's.
  Frames(4, kDt);
  EXPECT_EQ(calls, (Calls{"second"}));
}

TEST_F(UiTest, SpeedDelayAndEngineTime) {
  struct Case {
    const char* what;
    float scale, delay, engineScale;
    bool ignoreEngine;
    int framesToFinish;  // of kDt, for a 1 s timeline
  };
  // Frames needed are the delay plus 1 s divided by the speed, in quarter seconds. Half speed
  // takes 2 s, so 8 frames, and a delay of 0.5 s makes 1.5 s, so 6. An engine scale of 0 changes
  // nothing while it is ignored, but a scale of 0.5 that counts doubles the time to 8.
  const Case cases[] = {
      {"plain", 1, 0, 1, true, 4},
      {"double speed", 2, 0, 1, true, 2},
      {"half speed", 0.5f, 0, 1, true, 8},
      {"delayed", 1, 0.5f, 1, true, 6},
      {"paused game, real time", 1, 0, 0, true, 4},
      {"game time", 1, 0, 0.5f, false, 8},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a reset state. The reset comes before the time scale is set and the
    // timeline is built, so that it cannot undo either.
    testsupport::ResetAll();
    engine::Time::SetTimeScale(c.engineScale);
    Timeline tl({Move(0, 1, {0, 0}, {100, 0})});
    tl.t->SetTimeScale(c.scale);
    tl.t->SetIgnoreEngineTimeScale(c.ignoreEngine);
    bool done = false;
    tl.t->Play([&] { done = true; }, 1, c.delay);
    // Stopping one frame short and then stepping once more pins the exact frame of completion, so
    // finishing too early fails as well as finishing too late.
    Frames(c.framesToFinish - 1, kDt);
    EXPECT_FALSE(done);
    Frames(1, kDt);
    EXPECT_TRUE(done);
  }
}

TEST_F(UiTest, ItemKindsReachTheirTargets) {
  auto item = [](ui::TransitionAction a, std::string target, float duration, float s0, float s1, float e0, float e1) {
    ui::TransitionItem i;
    i.action = a;
    i.target = std::move(target);
    i.duration = duration;
    i.start[0] = s0;
    i.start[1] = s1;
    i.end[0] = e0;
    i.end[1] = e1;
    return i;
  };
  // Visibility and page items have no duration and switch at their time: the page at 0.25 s, in
  // the first frame, and the hiding at 0.5 s, in the second.
  auto hide = item(ui::TransitionAction::Visible, "box", 0, 0, 0, 0, 0);
  hide.time = 0.5f;
  hide.visible = false;
  auto page = item(ui::TransitionAction::Controller, "", 0, 0, 0, 0, 0);
  page.time = 0.25f;
  page.controller = "c";
  page.page = 1;
  auto eased = item(ui::TransitionAction::Scale, "", 1, 0, 0, 1, 1);
  eased.ease = tween::Ease::OutBack;
  // An empty target means the component itself, which is why the scale is read from the owner. The
  // last item names a child that does not exist, and the others must run regardless.
  Timeline tl({item(ui::TransitionAction::Alpha, "box", 1, 0, 0, 1, 1), item(ui::TransitionAction::Size, "box", 1, 0, 0, 40, 80),
               item(ui::TransitionAction::Rotation, "box", 1, 0, 0, 90, 0), eased, hide, page,
               item(ui::TransitionAction::XY, "missing", 1, 0, 0, 5, 5)});
  tl.t->Play();
  EXPECT_EQ(tl.box->alpha(), 0);
  EXPECT_EQ(tl.owner->scaleX(), 0);
  Frames(1, kDt);
  EXPECT_EQ(tl.owner->GetController("c")->selectedIndex(), 1);
  EXPECT_TRUE(tl.box->visible());
  // At 0.5 s the linear items are halfway: alpha 0.5, size (20, 40) from (40, 80), and rotation 45
  // of 90.
  Frames(1, kDt);
  EXPECT_FLOAT_EQ(tl.box->alpha(), 0.5f);
  EXPECT_EQ(tl.box->size(), (engine::Vector2{20, 40}));
  EXPECT_FLOAT_EQ(tl.box->rotation(), 45);
  EXPECT_GT(tl.owner->scaleX(), 1.0f) << "back-out overshoots";
  EXPECT_FALSE(tl.box->visible());
  Frames(2, kDt);
  EXPECT_FLOAT_EQ(tl.owner->scaleX(), 1);
}

TEST_F(UiTest, AutoPlayStartsOnEveryShowAndStopsOnHide) {
  uitest::AddTestPackages();
  auto window = uitest::Make("Window");
  auto show = window->GetTransition("show");
  int showEnds = 0;
  show->SetHook("showEnd", [&] { ++showEnds; });
  // A full second is twice the length of "show", so a transition that advanced off stage would
  // have been noticed by its hook.
  Frames(4, kDt);
  EXPECT_FALSE(show->playing()) << "not before it is shown";

  root().AddChild(window);
  EXPECT_TRUE(show->playing());
  EXPECT_EQ(window->scaleX(), 0);
  Frames(2, kDt);
  EXPECT_EQ(showEnds, 1);
  EXPECT_FALSE(show->playing());
  EXPECT_EQ(window->scaleX(), 1);

  // Hiding and showing counts as a new show, so the transition that had finished plays again from
  // its start.
  window->SetVisible(false);
  window->SetVisible(true);
  EXPECT_TRUE(show->playing());
  // Only 0.25 s of the new run pass before the removal, short of the label at 0.5 s, so the count
  // of ends stays at 1.
  Frames(1, kDt);
  window->RemoveFromParent();
  EXPECT_FALSE(show->playing()) << "leaving the stage stops it";
  Frames(4, kDt);
  EXPECT_EQ(showEnds, 1);
  EXPECT_FALSE(window->GetTransition("hide")->playing()) << "only auto-play transitions start by themselves";
}

TEST_F(UiTest, TransitionWithoutComponentDoesNotPlay) {
  // Play is refused with a log line when no component owns the transition, and the callback is
  // dropped rather than called.
  auto t = std::make_shared<ui::Transition>("loose", std::vector<ui::TransitionItem>{});
  bool done = false;
  t->Play([&] { done = true; });
  Frames(2, kDt);
  EXPECT_FALSE(t->playing());
  EXPECT_FALSE(done);
  EXPECT_TRUE(log.Contains("belongs to no component"));
}

TEST_F(UiTest, ControllerPagesAndChangeEvent) {
  ui::Controller c("viewCtr", {"idle", "ready", "cooling"});
  std::vector<std::string> changes;
  c.onChanged.Add([&](ui::Controller& ctrl) {
    changes.push_back(std::to_string(ctrl.previousIndex()) + ">" + std::to_string(ctrl.selectedIndex()) + ":" +
                      ctrl.selectedPage());
  });
  EXPECT_EQ(c.selectedIndex(), 0);
  EXPECT_EQ(c.selectedPage(), "idle");
  c.SetSelectedIndex(2);
  c.SetSelectedIndex(2);  // no change, no event
  c.SetSelectedPage("ready");
  // Page 3 is one past the last of three pages. Indices out of range and unknown names leave the
  // selection on "ready" and raise no event.
  c.SetSelectedIndex(3);
  c.SetSelectedIndex(-1);
  c.SetSelectedPage("nope");
  EXPECT_EQ(changes, (std::vector<std::string>{"0>2:cooling", "2>1:ready"}));
  EXPECT_EQ(c.selectedIndex(), 1);
  EXPECT_TRUE(log.Contains("has no page 3"));
  EXPECT_TRUE(log.Contains("has no page \"nope\""));
  EXPECT_EQ(c.pageIndex("cooling"), 2);
  EXPECT_EQ(c.pageName(7), "");

  // A starting index that does not fit is replaced: by -1 when there are no pages at all, and by
  // 0, the first page, otherwise.
  ui::Controller empty("none", {}, 4);
  EXPECT_EQ(empty.selectedIndex(), -1);
  ui::Controller clamped("x", {"a", "b"}, 9);
  EXPECT_EQ(clamped.selectedIndex(), 0);
}

}  // namespace

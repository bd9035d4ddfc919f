/*
 * Runs tweens through the engine's frame loop and checks the values they set, the order of their
 * callbacks and the behaviour of their handles. A test makes a tween, sets it up through chained
 * calls on the returned handle, and advances time with Frames; nothing steps between those calls.
 * Most callbacks write to locals captured by reference, which the test compares after each
 * advance. Time scale and safe mode belong to Tweens as a whole and act on tweens through shared
 * state, not through a handle.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/tween/tween.h"
#include "tests/support/fixture.h"

namespace {

using tween::Ease;
using tween::Tween;
using tween::Tweens;

class TweenTest : public testsupport::EngineTest {};

constexpr float kDt = 0.25f;  // exact in binary, so elapsed times add up exactly

TEST_F(TweenTest, DelayThenLinearStepsThenCompletes) {
  std::vector<float> seen;
  int completed = 0;
  Tween t = tween::FromTo<float>(0, 10, 1.0f, [&](float v) { seen.push_back(v); });
  t.SetDelay(0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });

  Frames(1, kDt);
  EXPECT_TRUE(seen.empty()) << "no step during the delay";
  Frames(1, kDt);  // the delay ends exactly: the start value is applied
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FLOAT_EQ(seen.back(), 0);
  // Half a second past the delay, so half of the way from 0 to 10. Elapsed gives 0.5 and not 1.0:
  // the delay is not counted in it.
  Frames(2, kDt);
  EXPECT_FLOAT_EQ(seen.back(), 5);
  EXPECT_FLOAT_EQ(t.Elapsed(), 0.5f);
  EXPECT_EQ(completed, 0);
  Frames(2, kDt);
  EXPECT_FLOAT_EQ(seen.back(), 10);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.IsActive());
  // Frames after the end neither step the tween nor complete it a second time.
  Frames(3, kDt);
  EXPECT_EQ(completed, 1);
  EXPECT_FLOAT_EQ(seen.back(), 10);
}

TEST_F(TweenTest, TweenStartedDuringAFrameStepsFromTheNextOne) {
  Tween t;
  float value = -1;
  // Post runs the function inside the next frame, which creates the tween in the middle of that
  // frame. If it were stepped at once, it would be charged for time that passed before it existed.
  engine::Engine::Post([&] {
    t = tween::FromTo<float>(0, 1, 1.0f, [&](float v) { value = v; }).SetEase(Ease::Linear);
  });
  Frames(1, kDt);
  EXPECT_TRUE(t.IsActive());
  EXPECT_FLOAT_EQ(value, -1) << "the frame that created it does not step it";
  Frames(1, kDt);
  EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(TweenTest, EaseCurves) {
  struct Case {
    Ease ease;
    float atHalf;
  };
  // An Out curve mirrors its In curve, so the two values at half add up to 1, as with 0.125 and
  // 0.875 for the cubics. The InOut curves are symmetric and pass through 0.5.
  const Case cases[] = {
      {Ease::Linear, 0.5f},      {Ease::InQuad, 0.25f},      {Ease::OutQuad, 0.75f},
      {Ease::InOutQuad, 0.5f},   {Ease::InCubic, 0.125f},    {Ease::OutCubic, 0.875f},
      {Ease::InOutCubic, 0.5f},  {Ease::InSine, 0.29289f},   {Ease::OutSine, 0.70711f},
      {Ease::InOutSine, 0.5f},   {Ease::InBack, -0.08770f},  {Ease::OutBack, 1.08770f},
      {Ease::InOutBack, 0.5f},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_FLOAT_EQ(tween::Evaluate(c.ease, 0), 0);
    EXPECT_FLOAT_EQ(tween::Evaluate(c.ease, 1), 1);
    EXPECT_NEAR(tween::Evaluate(c.ease, 0.5f), c.atHalf, 1e-4);
  }
  // Back-out overshoots and settles; back-in dips below the start first.
  EXPECT_GT(tween::Evaluate(Ease::OutBack, 0.8f), 1.0f);
  EXPECT_LT(tween::Evaluate(Ease::InBack, 0.2f), 0.0f);
}

TEST_F(TweenTest, TimeScalesAndUnscaledTime) {
  struct Case {
    const char* what;
    float global, speed, engine;
    bool unscaled;
    int framesToFinish;  // of kDt each, for a 1 s tween
  };
  // The scales multiply: a frame advances the tween by 0.25 s times the global scale, its own
  // speed and, unless it is unscaled, the engine scale. At speed 0.5 that is 0.125 s a frame, so 8
  // frames make up the 1 s.
  const Case cases[] = {
      {"plain", 1, 1, 1, false, 4},
      {"global time scale 2", 2, 1, 1, false, 2},
      {"own speed 0.5", 1, 0.5f, 1, false, 8},
      {"engine time scale 0.5", 1, 1, 0.5f, false, 8},
      {"unscaled ignores the engine scale", 1, 1, 0.5f, true, 4},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::ResetAll();
    Tweens::SetTimeScale(c.global);
    engine::Time::SetTimeScale(c.engine);
    bool done = false;
    // An empty setter is allowed: the tween still runs its time and completes.
    tween::FromTo<float>(0, 1, 1.0f, {}).SetSpeed(c.speed).SetUnscaled(c.unscaled).OnComplete([&] { done = true; });
    // Stopping one frame short shows that the tween ends neither early nor late.
    Frames(c.framesToFinish - 1, kDt);
    EXPECT_FALSE(done);
    Frames(1, kDt);
    EXPECT_TRUE(done);
  }
}

TEST_F(TweenTest, KillSemantics) {
  struct Case {
    const char* what;
    bool complete;
    int expectedValue;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"kill", false, 50, {"kill"}},
      {"kill completing", true, 100, {"complete", "kill"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    int value = -1;
    std::vector<std::string> calls;
    Tween t = tween::FromTo<int>(0, 100, 1.0f, [&](int v) { value = v; }).SetEase(Ease::Linear);
    t.OnComplete([&] { calls.push_back("complete"); }).OnKill([&] { calls.push_back("kill"); });
    Frames(2, kDt);
    EXPECT_EQ(value, 50);
    // A plain kill leaves the value where it was, at 50. A completing kill first applies the end
    // value 100, then calls OnComplete before OnKill.
    t.Kill(c.complete);
    EXPECT_EQ(value, c.expectedValue);
    EXPECT_EQ(calls, c.calls);
    EXPECT_FALSE(t.IsActive());
    t.Kill(true);  // an ended handle does nothing
    Frames(4, kDt);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(value, c.expectedValue);
  }
}

TEST_F(TweenTest, NaturalEndFiresCompletionThenKill) {
  std::vector<std::string> calls;
  Tween t = tween::FromTo<float>(0, 1, 0.5f, {});
  t.OnComplete([&] {
    // Records whether the handle still counts as active while its completion callback runs. The
    // expected plain "complete" means the tween has already ended by then.
    calls.push_back(t.IsActive() ? "complete (active)" : "complete");
    t.Kill();  // killing from the completion callback is harmless
  });
  t.OnKill([&] { calls.push_back("kill"); });
  // Two frames use up the 0.5 s; the third shows that neither callback is repeated.
  Frames(3, kDt);
  EXPECT_EQ(calls, (std::vector<std::string>{"complete", "kill"}));
}

TEST_F(TweenTest, HandlesStaySafeAfterTheirSlotIsReused) {
  Tween first = tween::FromTo<float>(0, 1, 1.0f, {});
  first.Kill();
  float second = 0;
  Tween t2 = tween::FromTo<float>(0, 1, 1.0f, [&](float v) { second = v; }).SetEase(Ease::Linear);
  EXPECT_FALSE(first.IsActive());
  EXPECT_FALSE(first == t2);
  first.Kill(true);  // must not touch the new tween
  // Either call would show if it reached the new tween: at speed 100 it would finish within one
  // frame, and paused it would stay at 0. The 0.25 below rules out both.
  first.SetSpeed(100).Pause();
  Frames(1, kDt);
  EXPECT_TRUE(t2.IsActive());
  EXPECT_FLOAT_EQ(second, 0.25f);
  // A handle made without a tween is inactive, and killing it does nothing.
  EXPECT_FALSE(Tween().IsActive());
  Tween().Kill();
}

TEST_F(TweenTest, TweenMayKillItselfOrStartOthersFromItsUpdate) {
  int steps = 0;
  Tween spawned;
  Tween t;
  // The handle is declared before this assignment so that the callback can capture it; by the
  // first step it holds this tween.
  t = tween::FromTo<float>(0, 1, 1.0f, [&](float) {
    ++steps;
    spawned = tween::FromTo<float>(0, 1, 1.0f, {});  // made inside a callback
    t.Kill();
  });
  Frames(3, kDt);
  EXPECT_EQ(steps, 1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(spawned.IsActive());
  // Only the spawned tween is left. It was made in the first frame and has run 0.5 s of its 1 s in
  // the other two.
  EXPECT_EQ(Tweens::activeCount(), 1);
}

TEST_F(TweenTest, PausedTweenWaits) {
  float value = 0;
  Tween t = tween::FromTo<float>(0, 1, 1.0f, [&](float v) { value = v; }).SetEase(Ease::Linear).Pause();
  // Four frames are the full duration, so without the pause the tween would be over. The 0.5
  // reached two frames after Play shows that paused time is not made up later.
  Frames(4, kDt);
  EXPECT_FLOAT_EQ(value, 0);
  EXPECT_FALSE(t.IsPlaying());
  t.Play();
  Frames(2, kDt);
  EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(TweenTest, SafeModeKillsTweensOfGoneTargets) {
  for (bool safe : {true, false}) {
    SCOPED_TRACE(safe ? "safe mode" : "safe mode off");
    log.Clear();
    Tweens::SetSafeMode(safe);
    auto owner = std::make_shared<int>(1);
    int updates = 0, kills = 0;
    Tween t = tween::FromTo<float>(0, 1, 1.0f, [&](float) { ++updates; }).SetTarget(owner).OnKill([&] { ++kills; });
    Frames(1, kDt);
    EXPECT_EQ(updates, 1);
    // Drops the last owner. The tween must not keep its target alive, or it would go on stepping
    // here.
    owner.reset();
    Frames(1, kDt);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(kills, 0) << "killed quietly";
    // Both modes end the tween without calling its callbacks; they differ in that only safe mode
    // off logs the lost target.
    EXPECT_EQ(log.Contains("target destroyed"), !safe);
  }
}

TEST_F(TweenTest, KillingATweenOfAGoneTargetRunsNoneOfItsCallbacks) {
  for (bool complete : {false, true}) {
    for (bool all : {false, true}) {
      SCOPED_TRACE(std::string(complete ? "complete" : "plain") + (all ? ", KillAll" : ", Kill"));
      auto owner = std::make_shared<int>(1);
      int updates = 0, completions = 0, kills = 0;
      Tween t = tween::FromTo<float>(0, 1, 1.0f, [&](float) { ++updates; })
                    .SetTarget(owner)
                    .OnComplete([&] { ++completions; })
                    .OnKill([&] { ++kills; });
      Frames(1, kDt);
      ASSERT_EQ(updates, 1);
      // No frame runs between this and the kill, so the kill itself has to notice that the target
      // is gone. Even a completing kill must then apply no end value.
      owner.reset();
      if (all) Tweens::KillAll(complete);
      else t.Kill(complete);
      EXPECT_FALSE(t.IsActive());
      EXPECT_EQ(updates, 1) << "no step on the gone target";
      EXPECT_EQ(completions, 0);
      EXPECT_EQ(kills, 0);
    }
  }
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndItsTweenKilled) {
  int other = 0;
  Tween bad = tween::FromTo<float>(0, 1, 1.0f, [](float) { throw std::runtime_error("boom"); });
  Tween good = tween::FromTo<float>(0, 1, 1.0f, [&](float) { ++other; });
  Frames(2, kDt);
  EXPECT_FALSE(bad.IsActive());
  EXPECT_TRUE(good.IsActive());
  // The throwing tween was made first, and the other one still steps in both frames, so an
  // exception ends neither the frame nor the remaining tweens.
  EXPECT_EQ(other, 2);
  EXPECT_TRUE(log.Contains("boom"));
}

TEST_F(TweenTest, ValueKinds) {
  int i = 0;
  engine::Vector2 v2;
  engine::Vector3 v3;
  tween::FromTo<int>(0, 3, 1.0f, [&](int v) { i = v; }).SetEase(Ease::Linear);
  tween::FromTo<engine::Vector2>({0, 10}, {4, 20}, 1.0f, [&](engine::Vector2 v) { v2 = v; }).SetEase(Ease::Linear);
  tween::FromTo<engine::Vector3>({0, 0, 0}, {1, 2, -4}, 1.0f, [&](engine::Vector3 v) { v3 = v; }).SetEase(Ease::Linear);
  Frames(2, kDt);
  EXPECT_EQ(i, 2) << "1.5 rounds to 2";
  EXPECT_EQ(v2, (engine::Vector2{2, 15}));
  EXPECT_EQ(v3, (engine::Vector3{0.5f, 1, -2}));
  // The first int tween is still running and also writes to i. Two frames from now it ends at 3,
  // while this one stands at -1.5, so the expected -2 also relies on the newer tween being stepped
  // after the older one.
  tween::FromTo<int>(0, -3, 1.0f, [&](int v) { i = v; }).SetEase(Ease::Linear);
  Frames(2, kDt);
  EXPECT_EQ(i, -2) << "-1.5 rounds away from zero";
}

TEST_F(TweenTest, TextTweenRevealsCodePoints) {
  struct Case {
    const char *from, *to, *atHalf;
  };
  // Halfway, half of the new text's code points stand in front and the old text shows behind them.
  // From "abcd" to "xy", one new character is followed by "bc", three characters on the way from
  // four to two. From "ab" to "wxyz", the two new characters already cover the old text.
  const Case cases[] = {
      {"", "你好世界", "你好"},
      {"abcd", "xy", "xbc"},
      {"ab", "wxyz", "wx"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.to);
    std::string shown = "?";
    tween::Text(c.from, c.to, 1.0f, [&](const std::string& s) { shown = s; }).SetEase(Ease::Linear);
    Frames(2, kDt);
    EXPECT_EQ(shown, c.atHalf);
    // These frames end the tween, so it no longer uses its reference to "shown" when the loop
    // moves on.
    Frames(2, kDt);
    EXPECT_EQ(shown, c.to);
  }
}

TEST_F(TweenTest, GetterSetterReadsTheStartWhenTheDelayEnds) {
  float value = 0;
  tween::To<float>([&] { return value; }, [&](float v) { value = v; }, 10, 1.0f).SetDelay(0.25f).SetEase(Ease::Linear);
  value = 6;  // changed before the tween starts
  // The delay ends exactly here, and the start is read now as 6, not as the 0 that was there when
  // the tween was made. Half of the way from 6 to 10 is then 8.
  Frames(1, kDt);
  EXPECT_FLOAT_EQ(value, 6);
  Frames(2, kDt);
  EXPECT_FLOAT_EQ(value, 8);
}

TEST_F(TweenTest, KillAllAndZeroDuration) {
  std::vector<std::string> calls;
  tween::FromTo<float>(0, 1, 5, {}).OnKill([&] { calls.push_back("a"); });
  tween::FromTo<float>(0, 1, 5, {}).OnComplete([&] { calls.push_back("b done"); });
  Tweens::KillAll(true);
  // The first tween has only a kill callback and the second only a completion callback, so the
  // list shows that a completing KillAll runs both kinds and takes the tweens in the order they
  // were made.
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b done"}));
  EXPECT_EQ(Tweens::activeCount(), 0);

  float value = 0;
  bool done = false;
  // With no duration the tween goes to its end value and completes on the first frame that steps
  // it.
  tween::FromTo<float>(0, 1, 0, [&](float v) { value = v; }).OnComplete([&] { done = true; });
  EXPECT_FALSE(done) << "never completes inside the call that made it";
  Frames(1, kDt);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(value, 1);
}

}  // namespace

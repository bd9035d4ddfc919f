#include "core/TimerManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/LockManager.h"
#include "tests/support/fixture.h"

namespace {

// Records the frame of every callback of one clock.
struct Trace {
  std::vector<std::string> events;
  void Attach(TimerRef t) {
    t->OnStart([this] { Add("start"); })
        .OnUpdate([this] { Add("update"); })
        .OnComplete([this] { Add("complete"); })
        .OnEnd([this] { Add("end"); })
        .OnKill([this] { Add("kill"); });
  }
  void Add(const char* what) { events.push_back(std::string(what) + "@" + std::to_string(engine::Time::frameCount())); }
};

class Timers : public testsupport::EngineTest {};

using Events = std::vector<std::string>;

}  // namespace

TEST_F(Timers, AClockRunsItsCallbacksAtTheDocumentedFramesAndReturnsToTheCache) {
  Trace trace;
  TimerRef t = TimerManager::Get(3);
  TimerClock* clock = t.get();
  EXPECT_EQ(clock->id(), 2);
  trace.Attach(t);
  Frames(6, 0.5f);
  EXPECT_EQ(trace.events, (Events{"start@1", "update@1", "update@2", "update@3", "update@4", "update@5", "update@6",
                                  "complete@6", "end@6", "kill@6"}));
  EXPECT_FALSE(t);  // the use has ended
  ASSERT_EQ(TimerManager::cacheTimers().size(), 1u);
  TimerRef again = TimerManager::Get(1);
  EXPECT_EQ(again.get(), clock);
  EXPECT_EQ(again->id(), 2);
}

TEST_F(Timers, LoopsCountCompletionsAndIntervalsCarryOver) {
  struct Case {
    int loops;
    float duration;
    float interval;
    int frames;
    float dt;
    int completes, updates, ends;
  };
  const Case cases[] = {
      {2, 1, 0, 3, 1, 3, 3, 1},     // three cycles
      {-1, 1, 0, 50, 1, 50, 50, 0}, // without end
      {-1, 1000, 5, 1, 12, 0, 1, 0},  // one 12 s frame: one interval update, 7 s carried
      {-1, 1000, 5, 4, 2, 0, 1, 0},   // 8 s in 2 s steps: one update at 6 s
  };
  for (const Case& c : cases) {
    testsupport::ResetAll();
    int completes = 0, updates = 0, ends = 0;
    TimerRef t = TimerManager::Get(c.duration);
    t->SetLoops(c.loops).SetIntervalUpdate(c.interval);
    t->OnComplete([&] { ++completes; }).OnUpdate([&] { ++updates; }).OnEnd([&] { ++ends; });
    Frames(c.frames, c.dt);
    EXPECT_EQ(completes, c.completes) << c.loops << "/" << c.interval;
    EXPECT_EQ(updates, c.updates) << c.loops << "/" << c.interval;
    EXPECT_EQ(ends, c.ends) << c.loops << "/" << c.interval;
    if (c.interval == 5 && c.frames == 1) {
      EXPECT_FLOAT_EQ(t->intervalUpdateTime, 7);
    }
  }
}

TEST_F(Timers, TheGlobalScaleStopsOrSpeedsEveryClock) {
  int fired = 0;
  TimerManager::timeScale = 0;
  TimerManager::Delay(0.3f, [&] { ++fired; });
  TimerManager::Delay(0.3f, [&] { ++fired; }, true);
  Frames(100, 0.1f);
  EXPECT_EQ(fired, 0);
  TimerManager::timeScale = 2;
  Frames(1, 0.1f);
  EXPECT_EQ(fired, 0);
  Frames(1, 0.1f);
  EXPECT_EQ(fired, 2);
}

TEST_F(Timers, RealTimeClocksIgnoreTheEngineTimeScale) {
  int scaled = 0, real = 0;
  engine::Time::SetTimeScale(0);
  TimerManager::Delay(0.5f, [&] { ++scaled; });
  TimerManager::Delay(0.5f, [&] { ++real; }, true);
  Frames(10, 0.1f);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(real, 1);
}

TEST_F(Timers, KillRunsTheKillCallbackOnceAndStaleReferencesAreInert) {
  int kills = 0;
  TimerRef t = TimerManager::Get(10);
  t->OnKill([&] { ++kills; });
  TimerManager::Kill(t, true);
  TimerManager::Kill(t, true);
  EXPECT_EQ(kills, 1);
  // The next owner gets the same object; the old reference no longer reaches it.
  int newOwner = 0;
  TimerRef next = TimerManager::Get(1);
  next->OnComplete([&] { ++newOwner; });
  t->Kill(false);
  t->SetLoops(5);
  Frames(1, 1);
  EXPECT_EQ(newOwner, 1);
}

TEST_F(Timers, AClockKilledByItsOwnersCleanUpReturnsToTheCacheAtTheNextPass) {
  TimerRef t = TimerManager::Get(10);
  TimerClock* clock = t.get();
  t->Kill(false);  // what a view's clean-up does
  EXPECT_EQ(TimerManager::usingTimers().size(), 1u);
  Frames(1);
  EXPECT_TRUE(TimerManager::usingTimers().empty());
  EXPECT_EQ(TimerManager::Get(1).get(), clock);
}

TEST_F(Timers, CallbacksMayKillThemselvesOrOtherClocks) {
  int otherUpdates = 0, selfEnds = 0;
  TimerRef other = TimerManager::Get(100);
  other->OnUpdate([&] { ++otherUpdates; });
  TimerRef self = TimerManager::Get(100);
  self->OnUpdate([&](TimerClock& c) {
    TimerManager::Kill(other);
    c.Kill(false);  // stops itself: the rest of the advance finds it reset and retires it
  });
  self->OnEnd([&] { ++selfEnds; });
  TimerRef after = TimerManager::Get(100);
  int afterUpdates = 0;
  after->OnUpdate([&] { ++afterUpdates; });
  Frames(1);
  EXPECT_EQ(otherUpdates, 1);  // advanced before `self` killed it
  EXPECT_EQ(selfEnds, 0);      // its callbacks were dropped by the kill
  EXPECT_EQ(afterUpdates, 1);  // not skipped although the list shrank
  EXPECT_EQ(TimerManager::usingTimers().size(), 1u);
  EXPECT_EQ(TimerManager::cacheTimers().size(), 2u);
}

TEST_F(Timers, AFailingCallbackIsLoggedAndNeverKeepsItsClockRunning) {
  // Each case makes one callback throw; the clock still ends exactly once and goes back to
  // the cache.
  struct Case {
    const char* thrower;
    int loops;
    Events events;
  };
  const Case cases[] = {
      {"start", 0, {"start@1", "update@1", "update@2", "complete@2", "end@2", "kill@2"}},
      {"update", 0, {"start@1", "update@1", "update@2", "complete@2", "end@2", "kill@2"}},
      // An endless clock whose completion fails ends at that first completion.
      {"complete", -1, {"start@1", "update@1", "update@2", "complete@2", "end@2", "kill@2"}},
      {"end", 0, {"start@1", "update@1", "update@2", "complete@2", "end@2", "kill@2"}},
      {"kill", 0, {"start@1", "update@1", "update@2", "complete@2", "end@2", "kill@2"}},
  };
  for (const Case& c : cases) {
    testsupport::ResetAll();
    log.Clear();
    Events events;
    auto on = [&](const char* what) {
      return [&events, &c, what] {
        events.push_back(std::string(what) + "@" + std::to_string(engine::Time::frameCount()));
        if (std::string(what) == c.thrower) throw std::runtime_error(std::string("broken ") + what);
      };
    };
    TimerRef t = TimerManager::Get(2);
    t->SetLoops(c.loops).OnStart(on("start")).OnUpdate(on("update")).OnComplete(on("complete"));
    t->OnEnd(on("end")).OnKill(on("kill"));
    Frames(10, 1);
    EXPECT_EQ(events, c.events) << c.thrower;
    EXPECT_TRUE(log.Contains(std::string("broken ") + c.thrower)) << c.thrower;
    EXPECT_TRUE(TimerManager::usingTimers().empty()) << c.thrower;
    EXPECT_EQ(TimerManager::cacheTimers().size(), 1u) << c.thrower;
  }
}

TEST_F(Timers, AnEndCallbackThatHandsItsClockToANewOwnerLeavesTheNewUseRunning) {
  TimerRef first = TimerManager::Get(1);
  TimerClock* object = first.get();
  TimerRef second;
  int secondCompletes = 0;
  first->OnEnd([&](TimerClock& c) {
    TimerManager::Kill(&c);
    second = TimerManager::Get(1);  // the same object, from the cache
    second->OnComplete([&] { ++secondCompletes; });
  });
  Frames(1, 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second.get(), object);
  EXPECT_TRUE(second->isUsing());
  Frames(1, 1);
  EXPECT_EQ(secondCompletes, 1);
}

TEST_F(Timers, AClockHandedToANewOwnerByItsOwnStartOrUpdateCallbackFirstAdvancesNextFrame) {
  // The start or update callback of the old use kills its clock and takes it again from the
  // cache: the rest of that advance must not run the new use's callbacks, which start at the
  // next frame like those of any clock handed out during the pass.
  for (const char* slot : {"start", "update"}) {
    SCOPED_TRACE(slot);
    testsupport::ResetAll();
    Trace next;
    TimerRef t = TimerManager::Get(10);
    TimerClock* object = t.get();
    TimerRef again;
    TimerClock* handed = nullptr;
    auto handOver = [&] {
      if (handed) return;
      TimerManager::Kill(t);
      again = TimerManager::Get(0);  // the same object; a duration of 0 completes at its first advance
      handed = again.get();
      next.Attach(again);
    };
    if (std::string(slot) == "start")
      t->OnStart(handOver);
    else
      t->OnUpdate(handOver);
    Frames(1, 0.5f);
    ASSERT_EQ(handed, object);
    EXPECT_EQ(next.events, Events{});
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isUsing());
    EXPECT_FALSE(again->isStarted());
    EXPECT_FLOAT_EQ(again->time, 0);
    Frames(1, 0.5f);
    EXPECT_EQ(next.events, (Events{"start@2", "update@2", "complete@2", "end@2", "kill@2"}));
  }
}

TEST_F(Timers, AKillCallbackThatKillsItsOwnClockRunsOnceAndLeavesTheNextUseAlone) {
  // Killed from outside and at the natural end: the callback kills its own clock again (as a
  // holder's clean-up may), with or without the kill callback, and hands the object to a new
  // owner at once.
  for (auto [naturalEnd, innerComplete] : {std::pair{false, false}, {false, true}, {true, false}, {true, true}}) {
    SCOPED_TRACE(std::string(naturalEnd ? "natural end" : "killed") + (innerComplete ? ", inner Kill(true)" : ""));
    testsupport::ResetAll();
    int kills = 0, nextCompletes = 0;
    TimerRef next;
    TimerRef t = TimerManager::Get(1);
    TimerClock* object = t.get();
    t->OnKill([&](TimerClock& c) {
      ++kills;
      TimerManager::Kill(&c, innerComplete);
      next = TimerManager::Get(1);
      next->OnComplete([&] { ++nextCompletes; });
    });
    if (naturalEnd)
      Frames(1, 1);
    else
      TimerManager::Kill(t, true);
    EXPECT_EQ(kills, 1);
    ASSERT_TRUE(next);
    EXPECT_EQ(next.get(), object);
    EXPECT_TRUE(next->isUsing());
    EXPECT_TRUE(TimerManager::cacheTimers().empty());  // never handed out twice
    Frames(1, 1);
    EXPECT_EQ(nextCompletes, 1);
    EXPECT_EQ(kills, 1);
  }
}

TEST_F(Timers, ALoopCarriesTheTimeBeyondItsDurationIntoTheNextCycle) {
  int completes = 0;
  TimerRef t = TimerManager::Get(1);
  t->SetLoops(-1).OnComplete([&] { ++completes; });
  Frames(1, 1.5f);
  EXPECT_EQ(completes, 1);
  EXPECT_FLOAT_EQ(t->time, 0.5f);
  Frames(1, 0.5f);
  EXPECT_EQ(completes, 2);
  EXPECT_FLOAT_EQ(t->time, 0);
}

TEST_F(Timers, LeftTimeRoundsHalvesToEven) {
  TimerRef t = TimerManager::Get(2.5f);
  EXPECT_EQ(t->leftTimeInt(), 2);
  t->ChangeDuration(1);
  EXPECT_EQ(t->leftTimeInt(), 4);
  EXPECT_FLOAT_EQ(t->leftRadio(), 1);
  t->ChangeTime(-5);
  EXPECT_FLOAT_EQ(t->time, 0);
}

TEST_F(Timers, TheManagerSitsOnTheSharedRootObject) {
  TimerManager::Get(1);
  engine::SceneObject* root = engine::SceneObject::Find("RootManager");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->persistent());
  EXPECT_EQ(root->GetBehaviour<TimerManager>(), TimerManager::Instance());
}

TEST(TimerSingletons, LazyInstancesAreCreatedOnce) {
  struct Thing {
    int n = 0;
  };
  EXPECT_EQ(TSingleton<Thing>::Instance(), TSingleton<Thing>::Instance());
  EXPECT_NE(static_cast<void*>(TSingleton<Thing>::Instance()), static_cast<void*>(HTSingleton<Thing>::Instance()));
}

class Cooldowns : public testsupport::EngineTest {};

TEST_F(Cooldowns, TryLockAllowsOnceThenAgainAfterTheDuration) {
  EXPECT_TRUE(LockManager::TryLock("x", 0.2f));
  EXPECT_FALSE(LockManager::TryLock("x", 0.2f));
  Frames(1, 0.1f);
  EXPECT_FALSE(LockManager::TryLock("x", 0.2f));
  Frames(1, 0.1f);
  EXPECT_TRUE(LockManager::TryLock("x", 0.2f));
}

TEST_F(Cooldowns, IsLockRoundsUpAndReleasesExpiredRecords) {
  LockManager::Lock("y", 0.123f);
  EXPECT_FLOAT_EQ(LockManager::IsLock("y", 2), 0.13f);
  EXPECT_FLOAT_EQ(LockManager::IsLock("y", 0), 1.0f);
  engine::Time::SetTimeScale(0);
  LockManager::Lock("real", 1, true);
  Frames(1, 0.5f);
  EXPECT_FLOAT_EQ(LockManager::IsLock("y", 2), 0.13f);  // game time stood still
  EXPECT_FLOAT_EQ(LockManager::IsLock("real", 1), 0.5f);
  LockManager::AddTime("real", 1);
  EXPECT_FLOAT_EQ(LockManager::IsLock("real", 1), 1.5f);
  LockManager::UnLock("real");
  EXPECT_EQ(LockManager::IsLock("real"), 0);
  EXPECT_EQ(LockManager::IsLock("never"), 0);
}

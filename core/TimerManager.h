#pragma once
// Pooled software timers advanced once per frame by TimerManager, and the handle that keeps a
// holder from reaching a clock after it has been handed to its next owner.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/MonoSingleton.h"

class TimerClock;
using TimerCallBack = std::function<void(TimerClock&)>;

class TimerClock {
 public:
  // Cycles to run after the current one: 0 none, n > 0 that many, negative without end.
  int32_t looptimes = 0;
  float duration = 0;
  float time = 0;
  float timeScale = 1;
  float intervalUpdate = 0;
  float intervalUpdateTime = 0;
  bool isPause = false;

  int32_t id() const { return id_; }
  bool isUsing() const { return isUsing_; }
  bool isStarted() const { return isStarted_; }
  bool isIndependentUpdate() const { return isIndependentUpdate_; }
  // Changes whenever the clock stops serving its current owner.
  uint32_t generation() const { return generation_; }

  float leftTime() const;
  int leftTimeInt() const;  // halves to the even neighbour
  float leftRadio() const;

  TimerClock& Start(float newDuration);
  TimerClock& ChangeDuration(float addDuration);
  TimerClock& ChangeTime(float addTime);
  TimerClock& SetTimeScale(float newTimeScale);
  TimerClock& SetUpdate(bool isIndependentUpdate);
  TimerClock& SetLoops(int times);
  TimerClock& SetIntervalUpdate(float interval);

  TimerClock& OnStart(TimerCallBack cb) { return Set(mOnStart, std::move(cb)); }
  TimerClock& OnUpdate(TimerCallBack cb) { return Set(mOnUpdate, std::move(cb)); }
  TimerClock& OnComplete(TimerCallBack cb) { return Set(mOnComplete, std::move(cb)); }
  TimerClock& OnEnd(TimerCallBack cb) { return Set(mOnEnd, std::move(cb)); }
  TimerClock& OnKill(TimerCallBack cb) { return Set(mOnKill, std::move(cb)); }
  TimerClock& OnStart(std::function<void()> cb) { return Set(mmOnStart, std::move(cb)); }
  TimerClock& OnUpdate(std::function<void()> cb) { return Set(mmOnUpdate, std::move(cb)); }
  TimerClock& OnComplete(std::function<void()> cb) { return Set(mmOnComplete, std::move(cb)); }
  TimerClock& OnEnd(std::function<void()> cb) { return Set(mmOnEnd, std::move(cb)); }
  TimerClock& OnKill(std::function<void()> cb) { return Set(mmOnKill, std::move(cb)); }

  // Stops the clock; with complete the kill callback runs first (while in use).
  void Kill(bool complete = false);
  // Advances once with the manager's factor; true when the clock ended and left the list.
  bool Update(float managerTimeScale);
  void Reset();

  explicit TimerClock(int32_t id) : id_(id) {}

 private:
  friend class TimerManager;
  template <class Slot, class F>
  TimerClock& Set(Slot& slot, F cb) {
    slot = std::move(cb);
    return *this;
  }
  // Runs the clock-taking form when set, else the parameterless one; false (logged) when it threw.
  static bool Fire(const TimerCallBack& withClock, const std::function<void()>& plain, TimerClock& c);
  bool EndStep();
  // True when a callback has ended the use that began as `use`.
  bool EndedBy(uint32_t use);
  // The next cycle: the time beyond the duration carries over.
  void ReStart();
  // Stops serving the current owner (when in use) and resets.
  void Remove();

  int32_t id_;
  bool isUsing_ = false;
  bool isStarted_ = false;
  bool isIndependentUpdate_ = false;
  uint32_t generation_ = 0;
  // Set while the kill callback of use killingUse_ runs.
  bool killing_ = false;
  uint32_t killingUse_ = 0;
  TimerCallBack mOnStart, mOnUpdate, mOnComplete, mOnEnd, mOnKill;
  std::function<void()> mmOnStart, mmOnUpdate, mmOnComplete, mmOnEnd, mmOnKill;
};

// A holder's reference to one use of a clock: once the clock ends or is killed the reference
// goes stale and every call through it is absorbed by an inert clock.
class TimerRef {
 public:
  TimerRef() = default;
  explicit TimerRef(TimerClock* clock) : clock_(clock), generation_(clock ? clock->generation() : 0) {}

  // The clock while this use lasts, else nullptr.
  TimerClock* get() const { return clock_ && clock_->generation() == generation_ ? clock_ : nullptr; }
  TimerClock* operator->() const;
  TimerClock& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const TimerRef& o) const { return clock_ == o.clock_ && generation_ == o.generation_; }

 private:
  TimerClock* clock_ = nullptr;
  uint32_t generation_ = 0;
};

class TimerManager : public MonoSingleton<TimerManager> {
 public:
  static inline float timeScale = 1;
  static inline bool isPlaying = true;

  static TimerRef Get(float duration);
  // A clock of 2^31 seconds that runs until it is killed.
  static TimerRef Get();
  static TimerRef Delay(float delay, std::function<void()> onComplete, bool isIndependentUpdate = false);
  static void Kill(TimerRef timer, bool complete = false);
  static void Kill(TimerClock* timer, bool complete = false);
  static int KillAll(bool complete = false);

  static int32_t id() { return id_; }
  static bool inited() { return inited_; }
  static const std::vector<TimerClock*>& usingTimers() { return usingTimers_; }
  static const std::deque<TimerClock*>& cacheTimers() { return cacheTimers_; }
  static void ResetForTests();

  void OnFrame() override;

 private:
  static void Retire(TimerClock* clock);

  static inline int32_t id_ = 1;
  static inline bool inited_ = false;
  static inline std::vector<TimerClock*> usingTimers_;
  static inline std::deque<TimerClock*> cacheTimers_;
  // Owns every clock ever made; clocks are never freed, so stale references stay safe.
  static inline std::deque<std::unique_ptr<TimerClock>> allTimers_;
};

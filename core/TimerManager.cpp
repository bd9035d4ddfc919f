#include "core/TimerManager.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"

float TimerClock::leftTime() const { return std::max(0.0f, duration - time); }

int TimerClock::leftTimeInt() const { return static_cast<int>(std::nearbyint(leftTime())); }

float TimerClock::leftRadio() const { return duration > 0 ? leftTime() / duration : 0.0f; }

TimerClock& TimerClock::Start(float newDuration) {
  isUsing_ = true;
  duration = newDuration;
  return *this;
}

TimerClock& TimerClock::ChangeDuration(float addDuration) {
  duration = std::max(0.0f, duration + addDuration);
  return *this;
}

TimerClock& TimerClock::ChangeTime(float addTime) {
  time = std::max(0.0f, time + addTime);
  return *this;
}

TimerClock& TimerClock::SetTimeScale(float newTimeScale) {
  timeScale = std::max(0.0f, newTimeScale);
  return *this;
}

TimerClock& TimerClock::SetUpdate(bool independent) {
  isIndependentUpdate_ = independent;
  return *this;
}

TimerClock& TimerClock::SetLoops(int times) {
  looptimes = times;
  return *this;
}

TimerClock& TimerClock::SetIntervalUpdate(float interval) {
  intervalUpdate = interval;
  intervalUpdateTime = 0;
  return *this;
}

bool TimerClock::Fire(const TimerCallBack& withClock, const std::function<void()>& plain, TimerClock& c) {
  // Callbacks may replace themselves while running: call copies.
  return engine::Guarded("timer callback", [&] {
    if (withClock) {
      auto cb = withClock;
      cb(c);
    } else if (plain) {
      auto cb = plain;
      cb();
    }
  });
}

void TimerClock::Kill(bool complete) {
  if (!isUsing_) return;
  const uint32_t use = generation_;
  // A kill from inside this use's kill callback only stops the clock: the callback runs once.
  if (complete && !(killing_ && killingUse_ == use)) {
    killing_ = true;
    killingUse_ = use;
    Fire(mOnKill, mmOnKill, *this);
    if (killingUse_ == use) killing_ = false;
  }
  if (generation_ == use) Remove();  // the kill callback may have ended this use already
}

void TimerClock::Remove() {
  if (!isUsing_) return;
  isUsing_ = false;
  ++generation_;
  Reset();
}

void TimerClock::ReStart() { time = std::max(0.0f, time - duration); }

bool TimerClock::Update(float managerTimeScale) {
  if (!isUsing_ || isPause) return false;
  float dt = isIndependentUpdate_ ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
  dt = dt * timeScale * managerTimeScale;
  time += dt;
  // A callback that ends this use ends the advance: a new owner's use starts at the next frame.
  const uint32_t use = generation_;
  if (!isStarted_) {
    isStarted_ = true;
    Fire(mOnStart, mmOnStart, *this);
    if (EndedBy(use)) return true;
  }
  if (intervalUpdate == 0) {
    Fire(mOnUpdate, mmOnUpdate, *this);
  } else {
    intervalUpdateTime += dt;
    if (intervalUpdateTime >= intervalUpdate) {
      intervalUpdateTime -= intervalUpdate;
      Fire(mOnUpdate, mmOnUpdate, *this);
    }
  }
  if (EndedBy(use)) return true;
  if (time >= duration) {
    // A completion that fails ends the clock: it would otherwise fail again every frame.
    if (!Fire(mOnComplete, mmOnComplete, *this)) looptimes = 0;
    if (EndedBy(use)) return true;
    return EndStep();
  }
  return false;
}

bool TimerClock::EndStep() {
  if (looptimes != 0) {
    if (looptimes > 0) looptimes -= 1;
    ReStart();
    return false;
  }
  const uint32_t use = generation_;
  Fire(mOnEnd, mmOnEnd, *this);
  if (!EndedBy(use)) TimerManager::Kill(this, true);
  return true;
}

bool TimerClock::EndedBy(uint32_t use) {
  if (generation_ == use) return false;
  // A callback ended this use itself. A clock it stopped with Kill alone goes back to the
  // cache; one that already serves a new owner is left alone.
  if (!isUsing_) TimerManager::Kill(this, false);
  return true;
}

void TimerClock::Reset() {
  looptimes = 0;
  intervalUpdateTime = 0;
  duration = 0;
  time = 0;
  timeScale = 1;
  intervalUpdate = 0;
  isStarted_ = false;
  isIndependentUpdate_ = false;
  isPause = false;
  mOnStart = mOnUpdate = mOnComplete = mOnEnd = mOnKill = nullptr;
  mmOnStart = mmOnUpdate = mmOnComplete = mmOnEnd = mmOnKill = nullptr;
}

TimerClock* TimerRef::operator->() const {
  if (TimerClock* c = get()) return c;
  // Calls through a stale reference land on a clock that is never in use.
  static TimerClock inert(0);
  inert.Reset();
  return &inert;
}

TimerRef TimerManager::Get(float duration) {
  if (!inited_) {
    inited_ = true;
    Instance();
  }
  TimerClock* clock;
  if (cacheTimers_.empty()) {
    id_ += 1;
    allTimers_.push_back(std::make_unique<TimerClock>(id_));
    clock = allTimers_.back().get();
  } else {
    clock = cacheTimers_.front();
    cacheTimers_.pop_front();
  }
  clock->isUsing_ = true;
  clock->duration = duration;
  usingTimers_.push_back(clock);
  return TimerRef(clock);
}

TimerRef TimerManager::Get() { return Get(2147483648.0f); }

TimerRef TimerManager::Delay(float delay, std::function<void()> onComplete, bool isIndependentUpdate) {
  TimerRef t = Get(delay);
  t->OnComplete(std::move(onComplete)).SetUpdate(isIndependentUpdate);
  return t;
}

void TimerManager::Kill(TimerRef timer, bool complete) { Kill(timer.get(), complete); }

void TimerManager::Kill(TimerClock* timer, bool complete) {
  if (!timer) return;
  timer->Kill(complete);
  // A kill callback that handed the clock to a new owner leaves it in use with that owner.
  if (!timer->isUsing_) Retire(timer);
}

void TimerManager::Retire(TimerClock* clock) {
  auto it = std::find(usingTimers_.begin(), usingTimers_.end(), clock);
  if (it == usingTimers_.end()) return;
  usingTimers_.erase(it);
  cacheTimers_.push_back(clock);
}

int TimerManager::KillAll(bool complete) {
  auto clocks = std::move(usingTimers_);
  usingTimers_.clear();
  for (TimerClock* c : clocks) c->Kill(complete);
  // Killed clocks go back to the cache instead of being lost to the pool.
  for (TimerClock* c : clocks)
    if (std::find(cacheTimers_.begin(), cacheTimers_.end(), c) == cacheTimers_.end()) cacheTimers_.push_back(c);
  return static_cast<int>(clocks.size());
}

void TimerManager::OnFrame() {
  if (!isPlaying) return;
  // Walk the clocks in use when the pass began: clocks handed out during the pass wait for the
  // next frame, clocks killed during it are skipped, whatever the callbacks do to the list.
  static std::vector<std::pair<TimerClock*, uint32_t>> pass;
  pass.clear();
  for (TimerClock* c : usingTimers_) pass.emplace_back(c, c->generation_);
  for (auto [clock, generation] : pass) {
    if (clock->generation_ != generation) continue;
    if (!clock->isUsing_) {
      // Stopped by TimerClock::Kill alone (an owner's clean-up): back to the cache.
      Retire(clock);
      continue;
    }
    clock->Update(timeScale);
  }
}

void TimerManager::ResetForTests() {
  for (auto& c : allTimers_) {
    if (c->isUsing_) ++c->generation_;
    c->isUsing_ = false;
    c->Reset();
  }
  // Old clocks stay allocated (stale references remain safe) but are no longer handed out.
  usingTimers_.clear();
  cacheTimers_.clear();
  id_ = 1;
  inited_ = false;
  timeScale = 1;
  isPlaying = true;
}

/*
 * Runs timed animations from one engine service. Tweens::Create puts a tween into a reusable slot
 * and returns a handle of slot index and generation, through which it is configured, paused or
 * killed. Once per service call, Step walks the tweens in creation order; Advance moves each one's
 * clock, Apply passes the eased progress to its callbacks, and Finish ends it. Callbacks may
 * create or kill tweens, so the code checks the generation again after running them and delays
 * clearing slots until the outermost callback returns. All of this state is global and has no
 * locking.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace tween {

float Evaluate(Ease ease, float t) {
  constexpr float kBack = 1.70158f;
  constexpr float kBackInOut = kBack * 1.525f;
  constexpr float kPi = std::numbers::pi_v<float>;
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: { float u = t - 1; return u * u * u + 1; }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      float u = 2 * t - 2;
      return 0.5f * u * u * u + 1;
    }
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: { float u = t - 1; return u * u * ((kBack + 1) * u + kBack) + 1; }
    case Ease::InOutBack: {
      float u = t * 2;
      if (u < 1) return 0.5f * (u * u * ((kBackInOut + 1) * u - kBackInOut));
      u -= 2;
      return 0.5f * (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2);
    }
  }
  return t;
}

namespace {

// One tween, or a free place for one. The generation outlives each use and tells handles of
// earlier tweens apart from the present one. `elapsed` excludes the delay, and `start` runs once,
// just before the first `apply`.
struct Slot {
  uint32_t generation = 1;
  bool used = false;
  bool paused = false;
  bool started = false;
  bool unscaled = false;
  bool hasTarget = false;
  float duration = 0, delay = 0, elapsed = 0, speed = 1;
  int64_t bornFrame = 0;
  Ease ease = Ease::OutQuad;
  std::weak_ptr<const void> target;
  std::function<void()> start;
  std::function<void(float)> apply;
  std::function<void()> onUpdate, onComplete, onKill;
};

struct State {
  std::deque<Slot> slots;  // a deque: creating tweens inside callbacks never moves a slot
  std::vector<uint32_t> freeSlots;
  std::vector<uint32_t> pendingClear;  // ended while a callback ran; cleared afterwards
  std::vector<std::pair<uint32_t, uint32_t>> order;  // (slot, generation) in creation order
  size_t ended = 0;                                  // entries of `order` no longer active
  int callbackDepth = 0;
  int active = 0;
  float timeScale = 1;
  bool safeMode = true;
  bool serviceOn = false;
  bool resetHookOn = false;
};

State& S() {
  static State* s = new State();  // never destroyed: outlives static destructors
  return *s;
}

void Step();

void EnsureService() {
  State& s = S();
  if (!s.resetHookOn) {
    s.resetHookOn = true;
    // An engine reset drops every service; the next tween registers again.
    engine::Engine::AddResetHook([] { S().serviceOn = false; });
  }
  if (s.serviceOn) return;
  s.serviceOn = true;
  engine::Engine::AddService(Step);
}

// Resolves a handle; null once its tween has ended, even if the slot has been reused. Generation 0
// never matches.
Slot* Get(uint32_t index, uint32_t generation) {
  State& s = S();
  if (generation == 0 || index >= s.slots.size()) return nullptr;
  Slot& slot = s.slots[index];
  return slot.used && slot.generation == generation ? &slot : nullptr;
}

// Destroys the callbacks and only then offers the slot for reuse, so a slot on the free list holds
// nothing from its last tween.
void ClearSlot(uint32_t index) {
  State& s = S();
  Slot& slot = s.slots[index];
  slot.start = nullptr;
  slot.apply = nullptr;
  slot.onUpdate = nullptr;
  slot.onComplete = nullptr;
  slot.onKill = nullptr;
  slot.target.reset();
  s.freeSlots.push_back(index);
}

// Ends a slot's life; its callbacks are destroyed once no tween callback is running, so a
// tween may kill itself from inside its own callback.
void Release(uint32_t index) {
  State& s = S();
  Slot& slot = s.slots[index];
  slot.used = false;
  // Makes every existing handle to this tween stale at once; the wrap skips 0, which Get treats as
  // no tween.
  slot.generation = slot.generation == UINT32_MAX ? 1 : slot.generation + 1;
  --s.active;
  ++s.ended;
  if (s.callbackDepth > 0) {
    s.pendingClear.push_back(index);
  } else {
    ClearSlot(index);
  }
}

// Runs a user callback; an exception is logged and reported as false.
template <class F>
bool Call(F&& fn) {
  State& s = S();
  ++s.callbackDepth;
  bool ok = engine::Guarded("tween callback", std::forward<F>(fn));
  if (--s.callbackDepth == 0 && !s.pendingClear.empty()) {
    // Taken out first: destroying a callback can run destructors of what it captured, and those
    // may end more tweens and add to the list.
    auto pending = std::move(s.pendingClear);
    s.pendingClear.clear();
    for (uint32_t i : pending) ClearSlot(i);
  }
  return ok;
}

// Ends the tween without its completion or kill callback; used for failed callbacks, lost targets
// and Reset.
void KillSilently(uint32_t index) { Release(index); }

// Ends a tween: completion (when asked), then the kill callback.
void Finish(uint32_t index, bool complete) {
  Slot& slot = S().slots[index];
  // Moved out before Release, which may clear the slot at once. The tween is thus already inactive
  // when these run, and they may create a new one in the same slot.
  auto onComplete = std::move(slot.onComplete);
  auto onKill = std::move(slot.onKill);
  Release(index);
  if (complete && onComplete) Call(onComplete);
  if (onKill) Call(onKill);
}
// Applies the progress of the tween at `index`; false when the tween ended in a callback.
bool Apply(uint32_t index, float t) {
  State& s = S();
  uint32_t gen = s.slots[index].generation;
  auto alive = [&] { return Get(index, gen) != nullptr; };
  Slot& slot = s.slots[index];
  if (!slot.started) {
    // Set before the call, so a start callback that completes its own tween doesn't run start
    // again.
    slot.started = true;
    if (slot.start && !Call(slot.start)) { if (alive()) KillSilently(index); return false; }
    if (!alive()) return false;
  }
  float eased = Evaluate(slot.ease, t);
  // The reference to the slot stays good during the call even if the callback creates or ends
  // tweens. A callback that throws ends the tween silently.
  if (slot.apply && !Call([&] { slot.apply(eased); })) { if (alive()) KillSilently(index); return false; }
  if (!alive()) return false;
  if (slot.onUpdate && !Call(slot.onUpdate)) { if (alive()) KillSilently(index); return false; }
  return alive();
}

// Kills the tween silently when the owner it is tied to is gone; true when it was.
bool KillIfTargetGone(uint32_t index) {
  State& s = S();
  Slot& slot = s.slots[index];
  // An empty weak pointer given to SetTarget also counts as expired. Safe mode decides only
  // whether the loss is logged.
  if (!slot.hasTarget || !slot.target.expired()) return false;
  if (!s.safeMode) engine::Log::Error("tween: target destroyed, tween killed");
  KillSilently(index);
  return true;
}

void Advance(uint32_t index, float scaledDt, float unscaledDt, int64_t frame) {
  State& s = S();
  Slot& slot = s.slots[index];
  // A tween doesn't move in the frame it was created in. A paused one returns before the target
  // check, so it stays active even when its target is gone.
  if (!slot.used || slot.paused || slot.bornFrame >= frame) return;
  if (KillIfTargetGone(index)) return;
  // The global time scale and the tween's speed apply to unscaled tweens too, and to the delay as
  // well as the running time.
  float dt = (slot.unscaled ? unscaledDt : scaledDt) * s.timeScale * slot.speed;
  if (slot.delay > 0) {
    slot.delay -= dt;
    if (slot.delay > 0) return;
    // Time left over after the delay counts towards the animation: a delay of 0.1 with a step of
    // 0.25 leaves 0.15.
    dt = -slot.delay;
    slot.delay = 0;
  }
  slot.elapsed += dt;
  bool done = slot.elapsed >= slot.duration;
  // A zero duration goes straight to 1 and is done on its first step, even when that step is 0
  // long.
  float t = slot.duration > 0 ? std::min(1.0f, slot.elapsed / slot.duration) : 1.0f;
  if (!Apply(index, t)) return;
  if (done) Finish(index, true);
}

// Drops ended tweens from the creation order (never while the order is being walked).
void Compact() {
  State& s = S();
  if (s.ended == 0) return;
  std::erase_if(s.order, [](auto& e) { return !Get(e.first, e.second); });
  s.ended = 0;
}

void Step() {
  State& s = S();
  if (s.active == 0) {
    s.order.clear();
    s.ended = 0;
    return;
  }
  Compact();
  const float scaled = engine::Time::deltaTime();
  const float unscaled = engine::Time::unscaledDeltaTime();
  const int64_t frame = engine::Time::frameCount();
  const size_t n = s.order.size();  // tweens made during the walk are appended after n
  for (size_t i = 0; i < n; ++i) {
    // Copied, because a callback that creates a tween can make `order` reallocate.
    auto [index, generation] = s.order[i];
    if (Get(index, generation)) Advance(index, scaled, unscaled, frame);
  }
}

}  // namespace

bool Tween::IsActive() const { return Get(index_, generation_) != nullptr; }

bool Tween::IsPlaying() const {
  const Slot* s = Get(index_, generation_);
  return s && !s->paused;
}

float Tween::Elapsed() const {
  const Slot* s = Get(index_, generation_);
  return s ? s->elapsed : 0.0f;
}

float Tween::Duration() const {
  const Slot* s = Get(index_, generation_);
  return s ? s->duration : 0.0f;
}

Tween& Tween::SetDelay(float seconds) {
  // Replaces the delay still to run; on a tween already moving it holds the progress for that
  // long.
  if (Slot* s = Get(index_, generation_)) s->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (Slot* s = Get(index_, generation_)) s->ease = ease;
  return *this;
}

Tween& Tween::SetSpeed(float speed) {
  // Speed 0 freezes the tween without marking it paused; it can't run backwards.
  if (Slot* s = Get(index_, generation_)) s->speed = std::max(0.0f, speed);
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (Slot* s = Get(index_, generation_)) s->unscaled = unscaled;
  return *this;
}

Tween& Tween::SetTarget(std::weak_ptr<const void> target) {
  if (Slot* s = Get(index_, generation_)) {
    s->target = std::move(target);
    s->hasTarget = true;
  }
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
  if (Slot* s = Get(index_, generation_)) s->onUpdate = std::move(callback);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (Slot* s = Get(index_, generation_)) s->onComplete = std::move(callback);
  return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
  if (Slot* s = Get(index_, generation_)) s->onKill = std::move(callback);
  return *this;
}

Tween& Tween::Pause() {
  if (Slot* s = Get(index_, generation_)) s->paused = true;
  return *this;
}

Tween& Tween::Play() {
  if (Slot* s = Get(index_, generation_)) s->paused = false;
  return *this;
}

// With `complete`, jumps to the end value first, running start if it hasn't run yet and ignoring
// any remaining delay or pause; then completion and kill callbacks follow. Without it only the
// kill callback runs. A tween whose target is gone ends silently either way.
void Tween::Kill(bool complete) {
  if (!Get(index_, generation_) || KillIfTargetGone(index_)) return;
  if (complete && !Apply(index_, 1.0f)) return;
  if (!Get(index_, generation_)) return;
  Finish(index_, complete);
}

float Tweens::timeScale() { return S().timeScale; }
void Tweens::SetTimeScale(float scale) { S().timeScale = std::max(0.0f, scale); }
bool Tweens::safeMode() { return S().safeMode; }
void Tweens::SetSafeMode(bool on) { S().safeMode = on; }
int Tweens::activeCount() { return S().active; }

void Tweens::KillAll(bool complete) {
  // A copy, since the callbacks may change the list; tweens they create are left running.
  auto order = S().order;  // oldest first
  for (auto [index, generation] : order) Tween(index, generation).Kill(complete);
}

// Ends everything without callbacks. The slots remain with raised generations, so handles from
// before can't reach tweens created later.
void Tweens::Reset() {
  State& s = S();
  for (size_t i = 0; i < s.slots.size(); ++i)
    if (s.slots[i].used) KillSilently(static_cast<uint32_t>(i));
  s.order.clear();
  s.ended = 0;
  s.timeScale = 1;
  s.safeMode = true;
}

Tween Tweens::Create(float duration, std::function<void()> start, std::function<void(float)> apply) {
  State& s = S();
  EnsureService();
  uint32_t index;
  if (!s.freeSlots.empty()) {
    index = s.freeSlots.back();
    s.freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(s.slots.size());
    s.slots.emplace_back();
  }
  Slot& slot = s.slots[index];
  uint32_t gen = slot.generation;
  // Clears all settings left by the slot's last tween, while the generation saved above carries
  // on.
  slot = Slot{};
  slot.generation = gen;
  slot.used = true;
  slot.duration = std::max(0.0f, duration);
  slot.bornFrame = engine::Time::frameCount();
  slot.start = std::move(start);
  slot.apply = std::move(apply);
  ++s.active;
  s.order.emplace_back(index, gen);
  return Tween(index, gen);
}

namespace {
// Splits UTF-8 by lead byte: 0xE4 starts a piece of 3 bytes. A byte that can't lead becomes a
// piece of its own, and a sequence cut off by the end is kept short.
std::vector<std::string> CodePoints(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    len = std::min(len, text.size() - i);
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}
}  // namespace

// Writes `to` over `from` from the left while the length moves between the two. From "abcd" to
// "xy" at 0.5, n is 1 and len is 3, giving "xbc". Counting in code points keeps multi-byte
// characters whole.
Tween Text(std::string from, std::string to, float duration, std::function<void(const std::string&)> update) {
  auto a = CodePoints(from);
  auto b = CodePoints(to);
  return Tweens::Create(duration, {}, [a = std::move(a), b = std::move(b), update = std::move(update)](float t) {
    if (!update) return;
    // Back eases overshoot: below 0 the count couldn't be converted, and above 1 it would read
    // past the end of `b`.
    t = std::clamp(t, 0.0f, 1.0f);
    size_t n = static_cast<size_t>(std::floor(t * static_cast<float>(b.size())));
    size_t len = static_cast<size_t>(std::lround(a.size() + (static_cast<float>(b.size()) - a.size()) * t));
    len = std::max(len, n);
    std::string out;
    for (size_t i = 0; i < n; ++i) out += b[i];
    for (size_t i = n; i < len && i < a.size(); ++i) out += a[i];
    update(out);
  });
}

}  // namespace tween

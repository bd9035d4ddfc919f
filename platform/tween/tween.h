#pragma once
// Value tweens driven by the frame loop: a tween moves a value from a start to an end over a
// duration (after an optional delay) through an ease curve and reports every step.
//
// Handles are small values that stay safe after the tween has ended: every operation on an
// ended handle does nothing. A natural end fires the completion callback, then the kill
// callback; Kill(false) fires only the kill callback, Kill(true) jumps to the end first and
// fires both. Tweens started during a frame take their first step in the next frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/engine/math.h"

namespace tween {

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InSine, OutSine, InOutSine,
  InBack, OutBack, InOutBack,
};

// The eased progress for t in [0, 1]; every curve maps 0 to 0 and 1 to 1.
float Evaluate(Ease ease, float t);

class Tween {
 public:
  Tween() = default;

  // True from the start until the tween completes or is killed.
  bool IsActive() const;
  // Active and not paused.
  bool IsPlaying() const;
  // Seconds of the tween's own time since its delay ended (0 once it has ended).
  float Elapsed() const;
  float Duration() const;

  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);
  // The tween's own speed factor, multiplied with the global time scale.
  Tween& SetSpeed(float speed);
  // Runs on the engine's unscaled frame time instead of the scaled one.
  Tween& SetUnscaled(bool unscaled);
  // Ties the tween to an owner: once the owner is gone the tween is killed without callbacks.
  Tween& SetTarget(std::weak_ptr<const void> target);
  Tween& OnUpdate(std::function<void()> callback);
  Tween& OnComplete(std::function<void()> callback);
  Tween& OnKill(std::function<void()> callback);
  Tween& Pause();
  Tween& Play();

  void Kill(bool complete = false);

  bool operator==(const Tween&) const = default;
  explicit operator bool() const { return IsActive(); }

 private:
  friend class Tweens;
  Tween(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
  uint32_t index_ = 0;
  uint32_t generation_ = 0;  // 0: never a tween
};

// Global state of the tween library.
class Tweens {
 public:
  static float timeScale();
  static void SetTimeScale(float scale);
  // Safe mode on: tweens whose target is gone are killed silently; off: with an error line.
  static bool safeMode();
  static void SetSafeMode(bool on);
  static int activeCount();
  static void KillAll(bool complete = false);
  // Kills every tween without callbacks and restores the defaults (tests).
  static void Reset();

  // Low level: a tween calling apply(eased progress) at every step; start runs once when the
  // delay has ended, before the first step.
  static Tween Create(float duration, std::function<void()> start, std::function<void(float)> apply);

 private:
  friend class Tween;
};

namespace detail {
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline int Lerp(int a, int b, float t) {
  double v = a + (static_cast<double>(b) - a) * t;
  return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}
inline engine::Vector2 Lerp(engine::Vector2 a, engine::Vector2 b, float t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)};
}
inline engine::Vector3 Lerp(engine::Vector3 a, engine::Vector3 b, float t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}
template <class T>
inline constexpr bool kTweenable = std::is_same_v<T, int> || std::is_same_v<T, float> ||
                                   std::is_same_v<T, engine::Vector2> || std::is_same_v<T, engine::Vector3>;
}  // namespace detail

// Tweens an int, float, 2-D or 3-D value from `from` to `to`, passing each step's value.
template <class T>
Tween FromTo(T from, T to, float duration, std::function<void(std::type_identity_t<T>)> update) {
  static_assert(detail::kTweenable<T>);
  return Tweens::Create(duration, {}, [from, to, update = std::move(update)](float t) {
    if (update) update(detail::Lerp(from, to, t));
  });
}

// Tweens through a getter and a setter: the start is read when the delay has ended.
template <class T>
Tween To(std::function<T()> getter, std::function<void(std::type_identity_t<T>)> setter, std::type_identity_t<T> end,
         float duration) {
  static_assert(detail::kTweenable<T>);
  auto start = std::make_shared<T>();
  return Tweens::Create(
      duration, [getter = std::move(getter), start] { if (getter) *start = getter(); },
      [start, end, setter = std::move(setter)](float t) { if (setter) setter(detail::Lerp(*start, end, t)); });
}

// Text tween: the first n characters of `to` (n growing with the progress) followed by the
// rest of `from`; characters are UTF-8 code points.
Tween Text(std::string from, std::string to, float duration, std::function<void(const std::string&)> update);

}  // namespace tween

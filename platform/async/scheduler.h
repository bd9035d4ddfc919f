#pragma once
// Main-thread resumption of coroutines by the frame loop: next frame, timed waits in scaled
// or unscaled engine time, and fire-and-forget spawning.
#include <coroutine>
#include <cstddef>
#include <functional>

#include "platform/async/task.h"

namespace async {

class Scheduler {
 public:
  // Resumes every coroutine whose wait has fallen due (called by the frame loop).
  static void ResumeDue();
  // Destroys every suspended coroutine frame (engine reset; never call from a coroutine).
  static void DestroyAll();
  static size_t liveFrames();
  static size_t waiting();

  // LaterThisFrame is due in the current frame's resumption pass when that pass is still to
  // come, else it counts as Frame.
  enum class Kind { Frame, LaterThisFrame, Scaled, Unscaled, Condition };
  static void Add(std::coroutine_handle<> h, detail::PromiseBase& p, Kind kind, double due,
                  std::function<bool()> condition = {});
  static void Remove(detail::PromiseBase& p);
};

struct WaitAwaiter {
  Scheduler::Kind kind;
  double seconds;
  std::function<bool()> condition;
  bool await_ready() const noexcept;
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    Suspend(h, h.promise());
  }
  void await_resume() const noexcept {}

 private:
  void Suspend(std::coroutine_handle<> h, detail::PromiseBase& p);
};

// Resumes in the next frame.
inline WaitAwaiter NextFrame() { return {Scheduler::Kind::Frame, 0, {}}; }
// Resumes later in this frame, where the frame loop resumes due waits, when that is still to
// come (a wait begun in a first-frame or per-frame callback); otherwise in the next frame.
inline WaitAwaiter LaterThisFrame() { return {Scheduler::Kind::LaterThisFrame, 0, {}}; }
// Resumes after `seconds` of game time (scaled), or of real time when unscaled is true.
inline WaitAwaiter Delay(double seconds, bool unscaled = false) {
  return {unscaled ? Scheduler::Kind::Unscaled : Scheduler::Kind::Scaled, seconds, {}};
}
// Resumes in the first frame in which the condition holds (at once when it holds now).
inline WaitAwaiter WaitUntil(std::function<bool()> condition) {
  return {Scheduler::Kind::Condition, 0, std::move(condition)};
}

namespace detail {
struct Detached {
  struct promise_type : PromiseBase {
    promise_type() { handle = std::coroutine_handle<promise_type>::from_promise(*this); }
    Detached get_return_object() noexcept { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
};
void LogEscaped(const char* what);
}  // namespace detail

// Runs a task without awaiting it; a failure that escapes is logged with `what`.
template <class T>
void Spawn(Task<T> task, const char* what = "task") {
  [](Task<T> t, const char* w) -> detail::Detached {
    try {
      co_await t;
    } catch (...) {
      detail::LogEscaped(w);
    }
  }(std::move(task), what);
}

}  // namespace async

#pragma once
// Task<T>: an eagerly started coroutine (or a completion source) whose result can be awaited.
// Awaiting a finished task continues at once; otherwise the awaiting coroutine resumes when the
// task completes, on the same (main) thread. Dropping a Task does not cancel the work.
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace async {

namespace detail {

struct PromiseBase;

struct StateBase {
  bool done = false;
  bool observed = false;
  std::exception_ptr error;
  std::coroutine_handle<> continuation;
  PromiseBase* waiter = nullptr;  // the promise of the coroutine in `continuation`
  ~StateBase();
  // Marks the state finished and hands back the coroutine to resume (or a no-op).
  std::coroutine_handle<> Finish();
};

template <class T>
struct State : StateBase {
  std::optional<T> value;
};

template <>
struct State<void> : StateBase {};

// Every live coroutine frame is linked here so that a reset can destroy suspended ones.
struct PromiseBase {
  PromiseBase();
  ~PromiseBase();
  PromiseBase(const PromiseBase&) = delete;
  PromiseBase& operator=(const PromiseBase&) = delete;

  std::coroutine_handle<> handle;
  std::shared_ptr<StateBase> awaited;  // the task this coroutine waits for, if any
  bool scheduled = false;              // waiting in the scheduler
  PromiseBase* prev = nullptr;
  PromiseBase* next = nullptr;
};

}  // namespace detail

template <class T = void>
class Task;

template <class T>
class TaskPromise;

namespace detail {

template <class T>
struct FinalAwaiter {
  bool await_ready() noexcept { return false; }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
    auto state = std::move(h.promise().state);
    h.destroy();
    return state->Finish();
  }
  void await_resume() noexcept {}
};

template <class T>
struct PromiseCommon : PromiseBase {
  std::shared_ptr<State<T>> state = std::make_shared<State<T>>();
  std::suspend_never initial_suspend() noexcept { return {}; }
  FinalAwaiter<T> final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { state->error = std::current_exception(); }
};

}  // namespace detail

template <class T>
class TaskPromise : public detail::PromiseCommon<T> {
 public:
  TaskPromise() { this->handle = std::coroutine_handle<TaskPromise>::from_promise(*this); }
  Task<T> get_return_object();
  template <class U>
  void return_value(U&& v) {
    this->state->value.emplace(std::forward<U>(v));
  }
};

template <>
class TaskPromise<void> : public detail::PromiseCommon<void> {
 public:
  TaskPromise() { this->handle = std::coroutine_handle<TaskPromise>::from_promise(*this); }
  Task<void> get_return_object();
  void return_void() {}
};

template <class T>
class Task {
 public:
  using promise_type = TaskPromise<T>;
  using value_type = T;

  Task() = default;
  explicit Task(std::shared_ptr<detail::State<T>> state) : state_(std::move(state)) {}

  bool valid() const { return state_ != nullptr; }
  bool done() const { return state_ && state_->done; }
  bool failed() const { return state_ && state_->done && state_->error; }

  // The result of a finished task (rethrows its failure).
  decltype(auto) result() const {
    state_->observed = true;
    if (state_->error) std::rethrow_exception(state_->error);
    if constexpr (!std::is_void_v<T>) return static_cast<const T&>(*state_->value);
  }

  struct Awaiter {
    std::shared_ptr<detail::State<T>> state;
    bool await_ready() const noexcept { return !state || state->done; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) noexcept {
      state->continuation = h;
      detail::PromiseBase& p = h.promise();
      state->waiter = &p;
      p.awaited = state;
    }
    T await_resume() {
      if (!state) throw std::logic_error("awaiting an empty task");
      state->observed = true;
      if (state->error) std::rethrow_exception(state->error);
      if constexpr (!std::is_void_v<T>) return std::move(*state->value);
    }
  };
  Awaiter operator co_await() const noexcept { return Awaiter{state_}; }

  const std::shared_ptr<detail::State<T>>& state() const { return state_; }

 private:
  std::shared_ptr<detail::State<T>> state_;
};

template <class T>
Task<T> TaskPromise<T>::get_return_object() {
  return Task<T>(this->state);
}
inline Task<void> TaskPromise<void>::get_return_object() { return Task<void>(this->state); }

// A task finished by hand: bridges callback-style work (web calls, loads) into Task<T>.
template <class T = void>
class Completion {
 public:
  Completion() : state_(std::make_shared<detail::State<T>>()) {}
  Task<T> task() const { return Task<T>(state_); }
  bool done() const { return state_->done; }

  template <class U = T>
  void SetResult(U&& v)
    requires(!std::is_void_v<T>)
  {
    if (state_->done) return;
    state_->value.emplace(std::forward<U>(v));
    Resume();
  }
  void SetResult()
    requires std::is_void_v<T>
  {
    if (state_->done) return;
    Resume();
  }
  void SetError(std::exception_ptr e) {
    if (state_->done) return;
    state_->error = std::move(e);
    Resume();
  }

 private:
  void Resume() {
    auto h = state_->Finish();
    if (h && h != std::noop_coroutine()) h.resume();
  }
  std::shared_ptr<detail::State<T>> state_;
};

// An already finished task.
template <class T>
Task<std::decay_t<T>> FromResult(T&& v) {
  Completion<std::decay_t<T>> c;
  c.SetResult(std::forward<T>(v));
  return c.task();
}
inline Task<void> Done() {
  Completion<void> c;
  c.SetResult();
  return c.task();
}

}  // namespace async

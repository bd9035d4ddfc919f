/*
 * Parks suspended coroutines in one queue and resumes them from the frame loop, while a linked
 * list tracks the live coroutine frames. A wait enters through WaitAwaiter::Suspend, which turns
 * seconds into a due time and hands it to Add; ResumeDue later picks out the due entries and
 * resumes them. The promise's `scheduled` flag and the entry's promise pointer change together, so
 * a frame destroyed while waiting drops out of the queue. The queue, list and counters are plain
 * globals without locks, so these calls belong on the main thread.
 */
#include "platform/async/scheduler.h"

#include <algorithm>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace async {
namespace detail {
namespace {
PromiseBase* g_head = nullptr;
size_t g_live = 0;
}  // namespace

PromiseBase::PromiseBase() {
  next = g_head;
  if (g_head) g_head->prev = this;
  g_head = this;
  ++g_live;
}

// A frame can be destroyed while it still waits. Clearing its queue entry and the awaited task's
// continuation keeps either from later resuming freed memory.
PromiseBase::~PromiseBase() {
  if (scheduled) Scheduler::Remove(*this);
  if (awaited && awaited->waiter == this) {
    awaited->waiter = nullptr;
    awaited->continuation = {};
  }
  if (prev) prev->next = next;
  if (next) next->prev = prev;
  if (g_head == this) g_head = next;
  --g_live;
}

// A failure counts as observed once the task is awaited or result() is called; otherwise it is
// logged here, when the last owner lets go of the state.
StateBase::~StateBase() {
  if (error && !observed) {
    try {
      std::rethrow_exception(error);
    } catch (...) {
      engine::LogCaught("unobserved task failure");
    }
  }
}

std::coroutine_handle<> StateBase::Finish() {
  done = true;
  auto h = std::exchange(continuation, {});
  // The waiter no longer waits, so its back reference goes before it runs on; otherwise its
  // destructor would still look at this state.
  if (PromiseBase* w = std::exchange(waiter, nullptr)) w->awaited.reset();
  return h ? h : std::noop_coroutine();
}

void Detached::promise_type::unhandled_exception() noexcept { LogEscaped("spawned task"); }

void LogEscaped(const char* what) { engine::LogCaught(what); }

}  // namespace detail

namespace {

struct Entry {
  std::coroutine_handle<> handle;
  // Null once the wait has ended or was cancelled; ResumeDue sweeps such entries out.
  detail::PromiseBase* promise;
  Scheduler::Kind kind;
  double due;
  int64_t frame;
  std::function<bool()> condition;
};

std::vector<Entry>& Entries() {
  static auto* v = new std::vector<Entry>();
  return *v;
}

int64_t g_lastPass = -1;  // frame of the latest resumption pass

bool Due(const Entry& e) {
  switch (e.kind) {
    case Scheduler::Kind::Frame:
    case Scheduler::Kind::LaterThisFrame: return engine::Time::frameCount() > e.frame;
    case Scheduler::Kind::Scaled: return engine::Time::time() >= e.due;
    case Scheduler::Kind::Unscaled: return engine::Time::unscaledTime() >= e.due;
    case Scheduler::Kind::Condition: return engine::Time::frameCount() > e.frame && e.condition();
  }
  return true;
}

}  // namespace

void Scheduler::Add(std::coroutine_handle<> h, detail::PromiseBase& p, Kind kind, double due,
                    std::function<bool()> condition) {
  p.scheduled = true;
  int64_t frame = engine::Time::frameCount();
  // Backdating by one frame lets the strict `>` in Due succeed today. In frame 7 before its pass,
  // g_lastPass is 6 and the entry is stored as 6, so 7 > 6 holds in this pass; after the pass it
  // stays 7 and waits for frame 8.
  if (kind == Kind::LaterThisFrame && engine::Engine::inStep() && g_lastPass < frame) --frame;
  Entries().push_back({h, &p, kind, due, frame, std::move(condition)});
}

void Scheduler::Remove(detail::PromiseBase& p) {
  auto& v = Entries();
  for (auto& e : v)
    if (e.promise == &p) e.promise = nullptr;
  p.scheduled = false;
}

void Scheduler::ResumeDue() {
  g_lastPass = engine::Time::frameCount();
  auto& v = Entries();
  const size_t n = v.size();
  std::vector<std::coroutine_handle<>> ready;
  for (size_t i = 0; i < n; ++i) {
    Entry& e = v[i];
    if (!e.promise) continue;
    bool due = false;
    // A condition that throws ends the wait, as it does when it throws before the wait.
    if (!engine::Guarded("wait condition", [&] { due = Due(e); })) due = true;
    if (!due) continue;
    // Cleared before the resume, so the coroutine can wait again at once with a fresh entry, or
    // finish without its destructor calling Remove.
    e.promise->scheduled = false;
    e.promise = nullptr;
    ready.push_back(e.handle);
  }
  v.erase(std::remove_if(v.begin(), v.end(), [](const Entry& e) { return e.promise == nullptr; }), v.end());
  // Resuming may schedule new waits (appended, first due next pass) or destroy frames.
  for (auto h : ready) h.resume();
}

void Scheduler::DestroyAll() {
  using detail::g_head;
  while (g_head) g_head->handle.destroy();
  Entries().clear();
  g_lastPass = -1;
}

size_t Scheduler::liveFrames() { return detail::g_live; }

size_t Scheduler::waiting() {
  return std::count_if(Entries().begin(), Entries().end(), [](const Entry& e) { return e.promise; });
}

bool WaitAwaiter::await_ready() const noexcept {
  if (kind == Scheduler::Kind::Condition) {
    try {
      return condition && condition();
    } catch (...) {
      return true;
    }
  }
  return false;
}

void WaitAwaiter::Suspend(std::coroutine_handle<> h, detail::PromiseBase& p) {
  double due = 0;
  switch (kind) {
    case Scheduler::Kind::Scaled: due = engine::Time::time() + seconds; break;
    case Scheduler::Kind::Unscaled: due = engine::Time::unscaledTime() + seconds; break;
    default: break;
  }
  const bool timed = kind == Scheduler::Kind::Scaled || kind == Scheduler::Kind::Unscaled;
  // A delay of zero or less becomes a Frame wait. Kept as a timed wait, it would be due at the
  // current time and could end in this same frame.
  Scheduler::Add(h, p, timed && seconds <= 0 ? Scheduler::Kind::Frame : kind, due, condition);
}

}  // namespace async

/*
 * Keeps one process-wide list of weak pointers to ticking objects and advances them from a single
 * engine service. StartTicking adds that service on demand and stamps the object with the current
 * frame; Step skips objects stamped in the running frame, ticks the others and drops those that
 * finished or died. The list itself keeps no object alive between frames.
 */
#include "platform/ui/ticker.h"

#include <algorithm>
#include <vector>

#include "platform/engine/engine.h"

namespace ui {

struct TickerAccess {
  static bool& registered(Ticking& t) { return t.registered_; }
  static int64_t& bornFrame(Ticking& t) { return t.bornFrame_; }
};

namespace {

struct State {
  std::vector<std::weak_ptr<Ticking>> items;
  bool serviceOn = false;
  bool resetHookOn = false;
};

State& S() {
  static State* s = new State();  // never destroyed: outlives static destructors
  return *s;
}

void Step() {
  State& s = S();
  if (s.items.empty()) return;
  const int64_t frame = engine::Time::frameCount();
  const float unscaled = engine::Time::unscaledDeltaTime();
  const float scaled = engine::Time::deltaTime();
  const size_t n = s.items.size();  // items added now start next frame
  bool anyGone = false;
  // Indexing up to a fixed n lets a Tick call StartTicking, which may grow the vector; removal
  // waits until the loop is over so that slots don't shift.
  for (size_t i = 0; i < n; ++i) {
    auto item = s.items[i].lock();
    if (!item) {
      anyGone = true;
      continue;
    }
    if (TickerAccess::bornFrame(*item) >= frame) continue;
    bool keep = false;
    engine::Guarded("ui ticker", [&] { keep = item->Tick(unscaled, scaled); });
    if (!keep) {
      TickerAccess::registered(*item) = false;
      s.items[i].reset();
      anyGone = true;
    }
  }
  if (anyGone)
    s.items.erase(std::remove_if(s.items.begin(), s.items.end(), [](auto& w) { return w.expired(); }),
                  s.items.end());
}

}  // namespace

void StartTicking(const std::shared_ptr<Ticking>& item) {
  if (!item) return;
  State& s = S();
  if (!s.resetHookOn) {
    s.resetHookOn = true;
    // An engine reset drops every service; the next registration adds it again.
    engine::Engine::AddResetHook([] { S().serviceOn = false; });
  }
  if (!s.serviceOn) {
    s.serviceOn = true;
    engine::Engine::AddService(Step);
  }
  // Stamped even when already registered, so an object restarted mid-frame waits for the next
  // frame without being listed twice.
  TickerAccess::bornFrame(*item) = engine::Time::frameCount();
  if (TickerAccess::registered(*item)) return;
  TickerAccess::registered(*item) = true;
  s.items.push_back(item);
}

void ResetTicker() {
  State& s = S();
  for (auto& w : s.items)
    if (auto item = w.lock()) TickerAccess::registered(*item) = false;
  s.items.clear();
}

}  // namespace ui

/*
 * Answers wall-clock questions from the system clock or, once SetFixed has run, from a stored time
 * and offset that Advance can move.
 */
#include "platform/engine/clock.h"

#include <chrono>
#include <ctime>

#include "platform/engine/engine.h"

namespace engine {
namespace {
struct Fixed {
  bool on = false;
  bool followEngine = false;
  int64_t utcMs = 0;
  int64_t offsetMs = 0;
  double engineBase = 0;
} g_fixed;

int64_t SystemOffsetMs() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<int64_t>(local.tm_gmtoff) * 1000;
}
}  // namespace

int64_t Clock::UtcNowMs() {
  if (g_fixed.on) {
    int64_t ms = g_fixed.utcMs;
    // Engine seconds since SetFixed become milliseconds: a base of 2.0 and a time of 3.5 add 1500.
    if (g_fixed.followEngine)
      ms += static_cast<int64_t>((Time::unscaledTime() - g_fixed.engineBase) * 1000.0);
    return ms;
  }
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t Clock::UtcOffsetMs() { return g_fixed.on ? g_fixed.offsetMs : SystemOffsetMs(); }

int Clock::LocalWeekday() {
  int64_t days = LocalNowMs() / 86400000;
  // Division rounds toward zero, so a partial day before 1970 goes down one: -1 ms gives day -1
  // and weekday 3, a Wednesday.
  if (LocalNowMs() < 0 && LocalNowMs() % 86400000 != 0) --days;
  // 1970-01-01 was a Thursday.
  int w = static_cast<int>((days + 4) % 7);
  return w < 0 ? w + 7 : w;
}

void Clock::SetFixed(int64_t utcMs, int64_t offsetMs, bool followEngine) {
  g_fixed = {true, followEngine, utcMs, offsetMs, Time::unscaledTime()};
}

// Without a fixed time the sum is not read, and the next SetFixed overwrites it.
void Clock::Advance(int64_t ms) { g_fixed.utcMs += ms; }

void Clock::UseSystem() { g_fixed = {}; }

bool Clock::fixed() { return g_fixed.on; }

}  // namespace engine

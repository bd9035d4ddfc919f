#pragma once
// The wall clock, the UTC offset and so the device weekday, behind one injectable source.
#include <cstdint>

namespace engine {

class Clock {
 public:
  // Unix time in milliseconds (UTC).
  static int64_t UtcNowMs();
  // The device's offset from UTC in milliseconds (positive east of Greenwich).
  static int64_t UtcOffsetMs();
  // Local wall-clock count: Unix time plus the UTC offset.
  static int64_t LocalNowMs() { return UtcNowMs() + UtcOffsetMs(); }
  // Day of the week of the local time: 0 Sunday ... 6 Saturday.
  static int LocalWeekday();

  // A fixed "now" and offset. With followEngine the fixed time advances with the engine's
  // unscaled time since the call.
  static void SetFixed(int64_t utcMs, int64_t offsetMs, bool followEngine = false);
  static void Advance(int64_t ms);
  // Back to the system clock and time zone.
  static void UseSystem();
  static bool fixed();
};

}  // namespace engine

#pragma once
// Local calendar times of the server: the daily reset is at local midnight.
#include <cstdint>

namespace server::clock {

// Unix ms of the next local midnight after `nowMs`.
int64_t NextMidnight(int64_t nowMs);
// Local week day of `nowMs`, Sunday 1 ... Saturday 7 (the gem battle's and sign-in's day numbers).
int32_t WeekDay(int64_t nowMs);

}  // namespace server::clock

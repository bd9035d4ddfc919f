/*
 * Converts Unix milliseconds to calendar fields in the process's local time zone, and back through
 * mktime for midnight.
 */
#include "server/Clock.h"

#include <ctime>

namespace server::clock {

int64_t NextMidnight(int64_t nowMs) {
  std::time_t t = static_cast<std::time_t>(nowMs / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  // May give day 32; mktime carries it into the next month.
  local.tm_mday += 1;
  // Lets mktime determine daylight saving for the new date.
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local)) * 1000;
}

int32_t WeekDay(int64_t nowMs) {
  std::time_t t = static_cast<std::time_t>(nowMs / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_wday + 1;
}

}  // namespace server::clock

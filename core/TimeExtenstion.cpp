/*
 * Keeps one shared offset between the phone's local clock count and the server's Unix time, and
 * turns times and durations into display text. SetTimeOffset stores the offset and GetNowTime
 * subtracts it; the countdown and chat texts that take no explicit "now" read it from there, so
 * the offset should be set before they are used. Date texts pass through ToLocalDateTime, which
 * adds the zone offset and checks the range, and then through FormatDate, which reads the pattern.
 * A time that fails the range check becomes an empty string and an error line in the log. Duration
 * texts use Split and no clock.
 */
#include "core/TimeExtenstion.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "platform/engine/clock.h"
#include "platform/engine/log.h"

namespace {

constexpr int64_t kMsPerDay = 86'400'000;
// 0001-01-01 00:00:00.000 and 9999-12-31 23:59:59.999 as Unix milliseconds.
constexpr int64_t kMinDateMs = -62'135'596'800'000;
constexpr int64_t kMaxDateMs = 253'402'300'799'999;

// Sunday comes first in all three day tables because dayOfWeek, 0 for Sunday, indexes them
// directly. WeekDayFormat also relies on the English and Chinese tables sharing one order.
constexpr std::array<std::string_view, 7> kEnglishDays = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 7> kChineseDays = {
    "星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
constexpr std::array<std::string_view, 7> kShortDays = {"周日", "周一", "周二", "周三",
                                                         "周四", "周五", "周六"};
constexpr std::array<std::string_view, 12> kMonths = {"一月", "二月", "三月", "四月",
                                                       "五月", "六月", "七月", "八月",
                                                       "九月", "十月", "十一月", "十二月"};

// A duration split into whole days, hours, minutes and seconds, each truncated towards zero.
struct Span {
  int64_t days, hours, minutes, seconds;
};

// 90,061 seconds gives 1 day, 1 hour, 1 minute and 1 second. For a negative input every component
// is negative or zero, since division and remainder both truncate towards zero.
Span Split(int64_t second) {
  return {second / 86400, second / 3600 % 24, second / 60 % 60, second % 60};
}

int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

// Pads but never cuts: a number longer than width is returned whole. Zeros would land in front of
// a minus sign, so callers pass magnitudes or date fields.
std::string Pad(int64_t v, size_t width) {
  std::string s = std::to_string(v);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

std::string Unit(int64_t v, std::string_view unit) { return std::to_string(v).append(unit); }

// Walks the pattern run by run: the letter picks the field and the run length n picks its form.
// Needs month in 1 to 12 and dayOfWeek in 0 to 6, as both index tables unchecked.
std::string FormatDate(const LocalDateTime& t, std::string_view f) {
  std::string out;
  for (size_t i = 0; i < f.size();) {
    char c = f[i];
    if (c == '\'' || c == '"') {
      size_t close = f.find(c, i + 1);
      // An unclosed quote takes the rest of the pattern as literal text, and i then lands past the
      // end, which stops the loop.
      if (close == std::string_view::npos) close = f.size();
      out.append(f.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    if (c == '\\') {
      if (i + 1 < f.size()) out += f[i + 1];
      i += 2;
      continue;
    }
    // A percent sign prints nothing itself; the letter after it is read as an ordinary run, so
    // "%d" gives the day without padding.
    if (c == '%') {
      ++i;
      continue;
    }
    size_t n = 1;
    while (i + n < f.size() && f[i + n] == c) ++n;
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    switch (c) {
      // For the year 2005, "y" gives "5", "yy" gives "05" and three or more letters give the full
      // year.
      case 'y': out += n <= 2 ? Pad(t.year % 100, n) : Pad(t.year, n); break;
      case 'M':
        out += n <= 2 ? Pad(t.month, n) : n == 3 ? std::to_string(t.month) + "月" : std::string(kMonths[t.month - 1]);
        break;
      case 'd':
        out += n <= 2 ? Pad(t.day, n) : std::string(n == 3 ? kShortDays[t.dayOfWeek] : kChineseDays[t.dayOfWeek]);
        break;
      case 'h': out += Pad(hour12, std::min<size_t>(n, 2)); break;
      case 'H': out += Pad(t.hour, std::min<size_t>(n, 2)); break;
      case 'm': out += Pad(t.minute, std::min<size_t>(n, 2)); break;
      case 's': out += Pad(t.second, std::min<size_t>(n, 2)); break;
      // Milliseconds are widened to seven fractional digits and then cut from the right: 45 ms
      // becomes "0450000", so "fff" prints "045".
      case 'f': out += Pad(t.millisecond * 10'000, 7).substr(0, std::min<size_t>(n, 7)); break;
      case 't': {
        std::string_view designator = t.hour < 12 ? "上午" : "下午";
        out.append(n == 1 ? designator.substr(0, 3) : designator);  // one UTF-8 character
        break;
      }
      // Separators and Chinese text arrive here byte by byte. No byte of a multi-byte UTF-8
      // character equals an ASCII letter, so such text is copied unchanged.
      default: out.append(f.substr(i, n)); break;
    }
    i += n;
  }
  return out;
}

std::string OutOfRange() {
  engine::Log::Error("TimeExtenstion: the time is outside the representable dates");
  return "";
}

std::string FormatUnix(int64_t time, std::string_view format) {
  auto t = TimeExtenstion::ToLocalDateTime(time);
  return t ? FormatDate(*t, format) : OutOfRange();
}

}  // namespace

void TimeExtenstion::SetTimeOffset(int64_t offsetMS) {
  if (offsetMS < kMinDateMs || offsetMS > kMaxDateMs) {
    engine::Log::Warning("TimeExtenstion: ignored a server time outside the representable dates");
    return;
  }
  int64_t offset = 0;
  // Local minus server: with a local count of 5,000 and a server time of 3,000 the offset is
  // 2,000, and a later local count of 6,000 yields 4,000 in GetNowTime. On overflow the earlier
  // offset stays in force.
  if (__builtin_sub_overflow(GetLocalTime(true), offsetMS, &offset)) {
    engine::Log::Warning("TimeExtenstion: ignored a server time too far from the local clock");
    return;
  }
  timeOffset = offset;
}

float TimeExtenstion::GetTimeOffset() { return static_cast<float>(timeOffset); }

int64_t TimeExtenstion::GetLocalTime(bool isReturnMS) {
  int64_t ms = engine::Clock::LocalNowMs();
  return isReturnMS ? ms : ms / 1000;
}

int64_t TimeExtenstion::GetNowTime(bool isReturnMS) {
  return isReturnMS ? GetLocalTime(true) - timeOffset : GetLocalTime(false) - timeOffset / 1000;
}

int TimeExtenstion::GetDayOfWeek() { return engine::Clock::LocalWeekday(); }

std::optional<std::string> TimeExtenstion::GetTime(int64_t target, int64_t now) {
  __int128 d = static_cast<__int128>(target) - now;  // exact for every pair of inputs
  if (d < 0) return std::nullopt;
  if (d <= 59) return Unit(static_cast<int64_t>(d), "秒");
  if (d <= 3599) return Unit(static_cast<int64_t>(d / 60), "分");
  if (d < 86400) return Unit(static_cast<int64_t>(d / 3600), "小时");
  // The largest possible difference, just under 2^64 seconds, is about 2.1e14 days, so the
  // narrowing cast keeps the value.
  return Unit(static_cast<int64_t>(d / 86400), "天");
}

std::optional<std::string> TimeExtenstion::GetTime(int64_t target) {
  return GetTime(target, GetNowTime(false));
}

std::optional<std::string> TimeExtenstion::GetTimeMS(int64_t target, int64_t now) {
  // Both times are cut to whole seconds before subtracting, so 1,000 against a now of 1,999 still
  // gives "0秒" rather than nullopt.
  return GetTime(target / 1000, now / 1000);
}

std::optional<std::string> TimeExtenstion::GetTimeMS(int64_t target) {
  return GetTime(target / 1000, GetNowTime(false));
}

std::string TimeExtenstion::GetTimeDescSecond(int64_t second) {
  // 3,725 seconds splits into 1 hour, 2 minutes and 5 seconds and prints "1小时2分钟"; the seconds are
  // dropped because two units are already shown.
  auto [d, h, m, s] = Split(second);
  if (d <= 0) {
    if (h <= 0) {
      if (m <= 0) return Unit(s, "秒");
      return s <= 0 ? Unit(m, "分钟") : Unit(m, "分钟") + Unit(s, "秒");
    }
    if (m > 0) return Unit(h, "小时") + Unit(m, "分钟");
    return s <= 0 ? Unit(h, "小时") : Unit(h, "小时") + Unit(s, "秒");
  }
  if (h > 0) return Unit(d, "天") + Unit(h, "小时");
  if (m > 0) return Unit(d, "天") + Unit(m, "分钟");
  return s <= 0 ? Unit(d, "天") : Unit(d, "天") + Unit(s, "秒");
}

std::string TimeExtenstion::GetTimeDescMs(int64_t ms) { return GetTimeDescSecond(ms / 1000); }

// The clock forms print the magnitudes of the components; a negative duration has no sign.
std::string TimeExtenstion::GetTimeFormatBySecondLow(int64_t second) {
  Span s = Split(second);
  return Pad(Abs(s.minutes), 2) + ":" + Pad(Abs(s.seconds), 2);
}

std::string TimeExtenstion::GetTimeFormatBySecondLow2(int64_t second) {
  Span s = Split(second);
  return std::to_string(Abs(s.minutes)) + ":" + Pad(Abs(s.seconds), 2);
}

std::string TimeExtenstion::GetTimeFormatBySecond(int64_t second) {
  Span s = Split(second);
  return Pad(Abs(s.hours), 2) + ":" + Pad(Abs(s.minutes), 2) + ":" + Pad(Abs(s.seconds), 2);
}

std::string TimeExtenstion::GetTimeFormatByMs(int64_t ms) { return GetTimeFormatBySecond(ms / 1000); }

std::string TimeExtenstion::GetYearMonthDay(int64_t time) { return FormatUnix(time, "yyyy-MM-dd"); }

std::string TimeExtenstion::GetLocalTime(int64_t time) { return FormatUnix(time, "yyyy-MM-dd H:mm:ss"); }

std::string TimeExtenstion::GetLocalTime2(int64_t time) { return FormatUnix(time, "yyyy-MM-dd \nH:mm:ss"); }

std::optional<LocalDateTime> TimeExtenstion::ToLocalDateTime(int64_t target) {
  int64_t local = 0;
  // The range applies to the local date, after the zone offset is added. The overflow test comes
  // first so that a wrapped sum is never compared.
  if (__builtin_add_overflow(target, engine::Clock::UtcOffsetMs(), &local) || local < kMinDateMs ||
      local > kMaxDateMs)
    return std::nullopt;
  using namespace std::chrono;
  // Rounds the day down for times before 1970: -1 ms divides to day 0 with a negative remainder,
  // so the day becomes -1 and msOfDay 86,399,999, the last millisecond of 1969-12-31.
  int64_t dayNumber = local / kMsPerDay - (local % kMsPerDay < 0 ? 1 : 0);
  int64_t msOfDay = local - dayNumber * kMsPerDay;
  sys_days date{days(dayNumber)};
  year_month_day ymd{date};
  LocalDateTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.hour = static_cast<int>(msOfDay / 3'600'000);
  t.minute = static_cast<int>(msOfDay / 60'000 % 60);
  t.second = static_cast<int>(msOfDay / 1000 % 60);
  t.millisecond = static_cast<int>(msOfDay % 1000);
  t.dayOfWeek = static_cast<int>(weekday(date).c_encoding());
  return t;
}

std::string TimeExtenstion::ToLocalDateTime(int64_t target, std::string_view format) {
  return FormatUnix(target, format);
}

std::string TimeExtenstion::TimeFormat(int64_t time, std::string_view format, bool isWeekDay) {
  // Bounds time before it is multiplied by 1000, which could otherwise overflow. ToLocalDateTime
  // then makes the exact check with the zone offset included.
  if (time < kMinDateMs / 1000 - 1 || time > kMaxDateMs / 1000 + 1) return OutOfRange();
  auto t = ToLocalDateTime(time * 1000);
  if (!t) return OutOfRange();
  std::string out = FormatDate(*t, format);
  if (isWeekDay) out.append(" ").append(WeekDayFormat(kEnglishDays[t->dayOfWeek]));
  return out;
}

std::string TimeExtenstion::WeekDayFormat(std::string_view weekStr) {
  for (size_t i = 0; i < kEnglishDays.size(); ++i)
    if (kEnglishDays[i] == weekStr) return std::string(kChineseDays[i]);
  return "";
}

std::string TimeExtenstion::GetChatTimeDesc(int64_t time) {
  auto now = ToLocalDateTime(GetNowTime(true));
  auto then = ToLocalDateTime(time);
  if (!now || !then) return OutOfRange();
  // The difference wraps at the week's end: now Sunday (0) and then Saturday (6) gives -6, which
  // is yesterday, while now Monday (1) and then Saturday gives -5, two days back.
  int k = now->dayOfWeek - then->dayOfWeek;
  std::string_view pattern = k == 0             ? "hh:mm:ss"
                             : k == 1 || k == -6 ? "昨天 hh:mm:ss"
                             : k == 2 || k == -5 ? "ddd hh:mm:ss"
                                                 : "M月dd日 hh:mm:ss";
  return FormatDate(*then, pattern);
}

void TimeExtenstion::Reset() { timeOffset = 0; }

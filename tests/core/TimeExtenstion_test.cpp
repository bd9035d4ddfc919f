/*
 * Checks the time helpers against a clock that the tests set and advance themselves. Local time is
 * the UTC count plus the zone offset, and "now" is local time minus an offset that SetTimeOffset
 * derives from a server time. The remaining tests turn counts of seconds or milliseconds into
 * text: remaining time, durations, clock forms, dates and chat times. Extreme inputs appear
 * throughout, because the helpers must neither overflow nor give text for dates they cannot
 * represent.
 */
#include "core/TimeExtenstion.h"

#include <cstdint>
#include <limits>
#include <string>

#include "platform/engine/clock.h"
#include "tests/support/fixture.h"

namespace {

using TE = TimeExtenstion;
using testsupport::kFixedUtcMs;  // 2026-01-05 12:00:00 UTC, a Monday; the phone is at UTC+8
using testsupport::kUtcPlus8Ms;

constexpr int64_t kHourMs = 3'600'000;
constexpr int64_t kDayMs = 24 * kHourMs;
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

class TimeExtenstionTest : public testsupport::EngineTest {};

// With no server time set the offset is zero, so now equals the local count, which already
// includes the eight hours (28,800,000 ms) of the zone.
TEST_F(TimeExtenstionTest, NowIsTheLocalCountUntilTheServerAnswers) {
  EXPECT_EQ(TE::GetLocalTime(true), kFixedUtcMs + kUtcPlus8Ms);
  EXPECT_EQ(TE::GetLocalTime(false), (kFixedUtcMs + kUtcPlus8Ms) / 1000);
  EXPECT_EQ(TE::GetLocalTime(), TE::GetLocalTime(false));
  EXPECT_EQ(TE::GetNowTime(true), kFixedUtcMs + 28'800'000);
  EXPECT_EQ(TE::GetNowTime(), (kFixedUtcMs + kUtcPlus8Ms) / 1000);
  EXPECT_EQ(TE::GetTimeOffset(), 0.0f);
}

TEST_F(TimeExtenstionTest, ServerTimeRebasesNow) {
  const int64_t server = kFixedUtcMs - 5'000;  // the server runs five seconds behind the phone
  TE::SetTimeOffset(server);
  EXPECT_EQ(TE::GetNowTime(true), server);
  // The offset is local minus server time: 28,800,000 + 5,000 = 28,805,000 ms. A float of this
  // size holds only even integers, which this value is, so the exact comparison works.
  EXPECT_EQ(TE::GetTimeOffset(), static_cast<float>(kUtcPlus8Ms + 5'000));
  engine::Clock::Advance(1'234);
  // Only the offset is stored, so now keeps moving with the clock between two server answers.
  EXPECT_EQ(TE::GetNowTime(true), server + 1'234);
  // The next answer replaces the offset.
  TE::SetTimeOffset(server + 60'000);
  EXPECT_EQ(TE::GetNowTime(true), server + 60'000);
  TE::Reset();
  EXPECT_EQ(TE::GetNowTime(true), TE::GetLocalTime(true));
}

TEST_F(TimeExtenstionTest, SecondsSubtractTheTruncatedOffset) {
  // An offset of -1999 ms moves now in seconds by +1 second, not by +2.
  // With the clock at .500 s the truncation of the whole difference would give +2.
  TE::SetTimeOffset(TE::GetLocalTime(true) + 1'999);
  engine::Clock::Advance(500);
  EXPECT_EQ(TE::GetTimeOffset(), -1999.0f);
  // -1999 / 1000 truncates to -1, and subtracting it adds one second. The millisecond form below
  // subtracts the whole -1999.
  EXPECT_EQ(TE::GetNowTime(false), TE::GetLocalTime(false) + 1);
  EXPECT_EQ(TE::GetNowTime(true), TE::GetLocalTime(true) + 1'999);
}

TEST_F(TimeExtenstionTest, ServerTimesOutsideTheDateRangeAreIgnored) {
  TE::SetTimeOffset(kFixedUtcMs);
  // The third value is the first millisecond after the year 9999. All three must leave the offset
  // set on the line above untouched.
  for (int64_t bad : {kInt64Max, kInt64Min, int64_t{253'402'300'800'000}}) TE::SetTimeOffset(bad);
  EXPECT_EQ(TE::GetNowTime(true), kFixedUtcMs);
  EXPECT_TRUE(log.Contains("ignored a server time"));
}

TEST_F(TimeExtenstionTest, DayOfWeekFollowsTheLocalDate) {
  EXPECT_EQ(TE::GetDayOfWeek(), 1);  // Monday
  // Friday 2026-01-09 16:00 UTC is already Saturday at UTC+8.
  engine::Clock::SetFixed(1'767'974'400'000, kUtcPlus8Ms);
  EXPECT_EQ(TE::GetDayOfWeek(), 6);
  // One millisecond before local midnight it is still Friday, although the UTC date is the same in
  // both cases.
  engine::Clock::SetFixed(1'767'974'400'000 - 1, kUtcPlus8Ms);
  EXPECT_EQ(TE::GetDayOfWeek(), 5);
  // The server offset does not move the weekday.
  TE::SetTimeOffset(1'767'974'400'000 - 3 * kDayMs);
  EXPECT_EQ(TE::GetDayOfWeek(), 5);
}

TEST_F(TimeExtenstionTest, RemainingTimeShowsTheLargestUnit) {
  // Only the largest whole unit is shown and the rest is dropped, so 3599 seconds read as 59
  // minutes. A target in the past gives no text. The widest row differs by 2^64 - 1 seconds, which
  // does not fit a signed 64-bit integer.
  struct Case {
    int64_t target, now;
    const char* text;  // nullptr: no text
  } cases[] = {
      {100, 101, nullptr},       {100, 100, "0秒"},         {159, 100, "59秒"},
      {160, 100, "1分"},         {100 + 3599, 100, "59分"}, {100 + 3600, 100, "1小时"},
      {100 + 86399, 100, "23小时"}, {86500, 100, "1天"},    {kInt64Max, kInt64Min, "213503982334601天"},
      {kInt64Min, kInt64Max, nullptr},
  };
  for (const auto& c : cases) {
    auto text = TE::GetTime(c.target, c.now);
    // The null case needs its own branch, as a std::string must not be built or compared from a
    // null pointer.
    if (c.text) {
      EXPECT_EQ(text, c.text) << c.target << " " << c.now;
    } else {
      EXPECT_EQ(text, std::nullopt) << c.target << " " << c.now;
    }
  }
  EXPECT_EQ(TE::GetTimeMS(160'999, 100'000), "1分");
  // The target is 999 ms in the past, but a part of a second is not counted, so it still reads as
  // zero seconds and not as expired.
  EXPECT_EQ(TE::GetTimeMS(100'000, 100'999), "0秒");

  // The one-argument forms measure from GetNowTime, so the targets are built from the same value.
  const int64_t now = TE::GetNowTime(false);
  EXPECT_EQ(TE::GetTime(now + 120), "2分");
  EXPECT_EQ(TE::GetTime(now - 1), std::nullopt);
  EXPECT_EQ(TE::GetTimeMS((now + 7'200) * 1000 + 999), "2小时");
}

TEST_F(TimeExtenstionTest, DurationDescriptionsShowAtMostTwoUnits) {
  constexpr int64_t m = 60, h = 3600, d = 86400;
  // The two largest non-zero units are shown and empty ones between them are skipped: a day and 5
  // seconds give both, while a day, a minute and 9 seconds lose the seconds.
  struct Case {
    int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "0秒"},
      {59, "59秒"},
      {m, "1分钟"},
      {m + 1, "1分钟1秒"},
      {h, "1小时"},
      {h + 1, "1小时1秒"},
      {h + m, "1小时1分钟"},
      {2 * h + 3 * m + 4, "2小时3分钟"},
      {d, "1天"},
      {d + h + m, "1天1小时"},
      {d + m, "1天1分钟"},
      {d + m + 9, "1天1分钟"},
      {d + 5, "1天5秒"},
      {400 * d + 23 * h, "400天23小时"},
      {-61, "-1秒"},   // a negative span shows its seconds component
      {-h, "0秒"},
  };
  for (const auto& c : cases) EXPECT_EQ(TE::GetTimeDescSecond(c.seconds), c.text) << c.seconds;
  EXPECT_EQ(TE::GetTimeDescMs(61'000), "1分钟1秒");
  EXPECT_EQ(TE::GetTimeDescMs(61'999), "1分钟1秒");
  EXPECT_EQ(TE::GetTimeDescMs(999), "0秒");
}

TEST_F(TimeExtenstionTest, ClockFormsDropTheLargerUnits) {
  // Larger units are dropped, not carried: 90000 seconds are 25 hours and show as 01:00:00. The
  // smallest int64 has no positive counterpart, so the sign cannot be removed by negating the
  // whole count.
  struct Case {
    int64_t seconds;
    const char* low;   // mm:ss
    const char* low2;  // m:ss
    const char* full;  // hh:mm:ss
  } cases[] = {
      {0, "00:00", "0:00", "00:00:00"},
      {61, "01:01", "1:01", "00:01:01"},
      {3661, "01:01", "1:01", "01:01:01"},
      {86399, "59:59", "59:59", "23:59:59"},
      {90000, "00:00", "0:00", "01:00:00"},
      {-61, "01:01", "1:01", "00:01:01"},  // no sign
      {kInt64Min, "30:08", "30:08", "15:30:08"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TE::GetTimeFormatBySecondLow(c.seconds), c.low) << c.seconds;
    EXPECT_EQ(TE::GetTimeFormatBySecondLow2(c.seconds), c.low2) << c.seconds;
    EXPECT_EQ(TE::GetTimeFormatBySecond(c.seconds), c.full) << c.seconds;
  }
  EXPECT_EQ(TE::GetTimeFormatByMs(3'723'999), "01:02:03");
}

TEST_F(TimeExtenstionTest, DateTextsInThePhonesZone) {
  // The date is zero-padded but the hour is not, as in 9:02:03. The last two rows are the first
  // and last representable local milliseconds, so the zone offset is subtracted from the UTC
  // limits.
  struct Case {
    int64_t unixMs;
    const char* date;
    const char* dateTime;
  } cases[] = {
      {kFixedUtcMs, "2026-01-05", "2026-01-05 20:00:00"},
      {kFixedUtcMs - 11 * kHourMs + 2 * 60'000 + 3'000, "2026-01-05", "2026-01-05 9:02:03"},
      {1'767'542'400'000, "2026-01-05", "2026-01-05 0:00:00"},  // 2026-01-04 16:00 UTC
      {1'767'542'400'000 - 1, "2026-01-04", "2026-01-04 23:59:59"},
      {1'709'164'800'000, "2024-02-29", "2024-02-29 8:00:00"},
      {0, "1970-01-01", "1970-01-01 8:00:00"},
      {-kUtcPlus8Ms - 1, "1969-12-31", "1969-12-31 23:59:59"},
      {-62'135'596'800'000 - kUtcPlus8Ms, "0001-01-01", "0001-01-01 0:00:00"},
      {253'402'300'799'999 - kUtcPlus8Ms, "9999-12-31", "9999-12-31 23:59:59"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TE::GetYearMonthDay(c.unixMs), c.date) << c.unixMs;
    EXPECT_EQ(TE::GetLocalTime(c.unixMs), c.dateTime) << c.unixMs;
  }
  EXPECT_EQ(TE::GetLocalTime2(kFixedUtcMs), "2026-01-05 \n20:00:00");
}

TEST_F(TimeExtenstionTest, TimesOutsideTheDateRangeGiveNoText) {
  // The last two values lie one millisecond outside the limits accepted in the test above.
  for (int64_t bad : {kInt64Max, kInt64Min, int64_t{-62'135'596'800'000 - kUtcPlus8Ms - 1},
                      int64_t{253'402'300'800'000 - kUtcPlus8Ms}}) {
    EXPECT_EQ(TE::GetLocalTime(bad), "") << bad;
    EXPECT_EQ(TE::ToLocalDateTime(bad), std::nullopt) << bad;
    EXPECT_EQ(TE::GetChatTimeDesc(bad), "") << bad;
  }
  // TimeFormat takes seconds, so these counts would overflow if they were first multiplied to
  // milliseconds.
  EXPECT_EQ(TE::TimeFormat(kInt64Max, "yyyy"), "");
  EXPECT_EQ(TE::TimeFormat(kInt64Min, "yyyy"), "");
  EXPECT_TRUE(log.Contains("outside the representable dates"));
}

TEST_F(TimeExtenstionTest, LocalDateTimeAndCustomFormats) {
  const int64_t t = kFixedUtcMs + 5 * 60'000 + 7'042;  // 2026-01-05 20:05:07.042 local
  // The last two members are the milliseconds, 42, and the weekday, 1 for Monday.
  EXPECT_EQ(TE::ToLocalDateTime(t), (LocalDateTime{2026, 1, 5, 20, 5, 7, 42, 1}));
  // Quoted text and characters after a backslash are copied literally, "%d" is the lone day
  // specifier, and "zz" passes through unchanged. Hour 20 is 8 on the 12-hour clock, and "t" gives
  // only the first character of the half-day name.
  struct Case {
    const char* format;
    const char* text;
  } cases[] = {
      {"yyyy/M/d HH:mm:ss.fff", "2026/1/5 20:05:07.042"},
      {"yy-MM-dd h:m:s", "26-01-05 8:5:7"},
      {"hh tt t", "08 下午 下"},
      {"ddd dddd MMM MMMM", "周一 星期一 1月 一月"},
      {"'yyyy' \"MM\" \\d\\\\", "yyyy MM d\\"},
      {"%d日", "5日"},
      {"HH时 zz", "20时 zz"},
  };
  for (const auto& c : cases) EXPECT_EQ(TE::ToLocalDateTime(t, c.format), c.text) << c.format;
  // Midnight and noon on the 12-hour clock.
  EXPECT_EQ(TE::ToLocalDateTime(kFixedUtcMs + 4 * kHourMs, "hh:mm tt"), "12:00 上午");
  EXPECT_EQ(TE::ToLocalDateTime(kFixedUtcMs - 8 * kHourMs, "hh:mm tt"), "12:00 下午");
}

TEST_F(TimeExtenstionTest, TimeFormatReadsSecondsAndAppendsTheWeekday) {
  EXPECT_EQ(TE::TimeFormat(kFixedUtcMs / 1000, "yyyy-MM-dd HH:mm"), "2026-01-05 20:00");
  EXPECT_EQ(TE::TimeFormat(kFixedUtcMs / 1000, "yyyy-MM-dd HH:mm", true), "2026-01-05 20:00 星期一");
  // 16:00 UTC on the 9th is midnight on the 10th at UTC+8; date and weekday both follow the local
  // day.
  EXPECT_EQ(TE::TimeFormat(1'767'974'400, "MM-dd", true), "01-10 星期六");
}

TEST_F(TimeExtenstionTest, WeekDayFormatNamesTheSevenDays) {
  const char* english[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  const char* chinese[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(TE::WeekDayFormat(english[i]), chinese[i]);
  // Only the exact full English name matches: case, short forms and trailing blanks all count.
  for (const char* other : {"", "sunday", "Sun", "Monday "}) EXPECT_EQ(TE::WeekDayFormat(other), "") << other;
}

TEST_F(TimeExtenstionTest, ChatTimeComparesWeekdaysOnly) {
  // The text depends on now's weekday minus then's, with Sunday as 0. A difference of 0 shows the
  // time alone, 1 or -6 yesterday, 2 or -5 the weekday name, and others the date; Monday minus
  // Friday is -4, so it shows the date. Hours use the 12-hour form without a half-day mark, so
  // 19:00 reads 07:00:00.
  struct Case {
    int64_t nowUtc, thenUtc;
    const char* text;
  } cases[] = {
      {kFixedUtcMs, kFixedUtcMs - kHourMs, "07:00:00"},              // Monday, same day
      {kFixedUtcMs, kFixedUtcMs - kDayMs, "昨天 08:00:00"},          // Sunday
      {kFixedUtcMs, kFixedUtcMs - 2 * kDayMs, "周六 08:00:00"},      // Saturday
      {kFixedUtcMs, kFixedUtcMs - 3 * kDayMs, "1月02日 08:00:00"},   // Friday
      {kFixedUtcMs, kFixedUtcMs - 7 * kDayMs, "08:00:00"},           // a week back reads as today
      {kFixedUtcMs, kFixedUtcMs - 12 * kHourMs - 30 * 60'000, "07:30:00"},  // 07:30 local
      {kFixedUtcMs, kFixedUtcMs - 19 * kHourMs - 30 * 60'000, "12:30:00"},  // 00:30 local
      {kFixedUtcMs - kDayMs, kFixedUtcMs - 2 * kDayMs, "昨天 08:00:00"},  // Sunday - Saturday = -6
      {kFixedUtcMs - kDayMs, kFixedUtcMs - 3 * kDayMs, "周五 08:00:00"},  // Sunday - Friday = -5
  };
  for (const auto& c : cases) {
    // The clock must be set before the offset, because SetTimeOffset measures the server time
    // against the current local time.
    engine::Clock::SetFixed(c.nowUtc, kUtcPlus8Ms);
    TE::SetTimeOffset(c.nowUtc);  // the server agrees with the phone
    EXPECT_EQ(TE::GetChatTimeDesc(c.thenUtc), c.text) << c.thenUtc;
  }
}

}  // namespace

#pragma once
// The single notion of "now" (the server-corrected Unix time) and the time texts. Unix times
// are milliseconds unless a name or comment says seconds; durations are seconds unless the
// name ends in Ms or MS.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A wall-clock date-time of the phone's zone.
struct LocalDateTime {
  int year = 1, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  int dayOfWeek = 1;  // 0 Sunday ... 6 Saturday
  bool operator==(const LocalDateTime&) const = default;
};

class TimeExtenstion {
 public:
  // offsetMS is the server's Unix time in milliseconds; keeps the local count minus it. A time
  // outside the years 1 to 9999 is ignored (with a log line).
  static void SetTimeOffset(int64_t offsetMS);
  static float GetTimeOffset();
  // The local count: Unix time plus the phone's UTC offset, in milliseconds or seconds.
  static int64_t GetLocalTime(bool isReturnMS = false);
  // The server-corrected Unix time (the local count until the first SetTimeOffset).
  static int64_t GetNowTime(bool isReturnMS = false);
  // The weekday of the phone's local date, 0 Sunday ... 6 Saturday (not server-corrected).
  static int GetDayOfWeek();

  // The largest unit of target - now (seconds): "N秒", "N分", "N小时" or "N天"; nullopt when
  // target is in the past.
  static std::optional<std::string> GetTime(int64_t target, int64_t now);
  static std::optional<std::string> GetTime(int64_t target);
  static std::optional<std::string> GetTimeMS(int64_t target, int64_t now);
  static std::optional<std::string> GetTimeMS(int64_t target);

  // At most the two largest set units of a duration: "1天5秒", "1小时1秒", "0秒".
  static std::string GetTimeDescSecond(int64_t second);
  static std::string GetTimeDescMs(int64_t ms);
  // "mm:ss" (hours and days dropped).
  static std::string GetTimeFormatBySecondLow(int64_t second);
  // "m:ss".
  static std::string GetTimeFormatBySecondLow2(int64_t second);
  // "hh:mm:ss" (days dropped).
  static std::string GetTimeFormatBySecond(int64_t second);
  static std::string GetTimeFormatByMs(int64_t ms);

  // Date texts of a Unix time in milliseconds, in the phone's zone. A time outside the years 1
  // to 9999 gives "" (with a log line).
  static std::string GetYearMonthDay(int64_t time);       // "yyyy-MM-dd"
  static std::string GetLocalTime(int64_t time);          // "yyyy-MM-dd H:mm:ss"
  static std::string GetLocalTime2(int64_t time);         // "yyyy-MM-dd \nH:mm:ss"
  static std::optional<LocalDateTime> ToLocalDateTime(int64_t target);
  // Custom date format: y M d h H m s f t runs, 'quoted' or "quoted" literals, \ escapes; "ddd"
  // and "dddd" are Chinese day names ("周一", "星期一"), "MMM"/"MMMM" Chinese month names.
  static std::string ToLocalDateTime(int64_t target, std::string_view format);
  // time in seconds; with isWeekDay a blank and the Chinese weekday are appended.
  static std::string TimeFormat(int64_t time, std::string_view format, bool isWeekDay = false);
  // "Sunday" -> "星期日" ... "Saturday" -> "星期六"; anything else "".
  static std::string WeekDayFormat(std::string_view weekStr);
  // "hh:mm:ss" today, "昨天 hh:mm:ss", "ddd hh:mm:ss" two days back, else "M月dd日 hh:mm:ss";
  // only the weekdays of now and of time are compared.
  static std::string GetChatTimeDesc(int64_t time);

  // Test fixtures: the offset back to 0.
  static void Reset();

 private:
  static inline int64_t timeOffset = 0;
};

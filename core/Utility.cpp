/*
 * Draws random numbers, formats sizes, counts pages and checks identity and phone numbers. The
 * random functions share one process-wide state with two independent generators: Range and ToWin
 * use the Mersenne Twister or a replacement source, while SeededRandom advances its own integer
 * seed. SeedRandom therefore does not affect SeededRandom, nor SetSeed the other two. The
 * remaining functions keep no state, though the age check reads the clock.
 */
#include "core/Utility.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "core/StringExtension.h"
#include "platform/engine/clock.h"
#include "platform/engine/log.h"

namespace {

struct RandomState {
  std::mt19937_64 generator{static_cast<uint64_t>(engine::Clock::UtcNowMs())};
  Utility::RangeSource source;
  int64_t seed = 0;
};

RandomState& State() {
  static RandomState state;
  return state;
}

// Truncates towards zero, clamped to the int range (NaN gives 0).
int TruncToInt(float f) {
  // Casting NaN or an out-of-range float to int is undefined, so these cases are settled before
  // the cast.
  if (std::isnan(f)) return 0;
  // The bound is 2^31 because INT32_MAX itself has no exact float.
  if (f >= 2147483648.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return static_cast<int>(f);
}

// NaN orders below every number and equal to itself.
bool Less(float a, float b) {
  // A plain a < b is false both ways for NaN, which breaks the strict weak ordering that
  // max_element and min_element require.
  if (std::isnan(a)) return !std::isnan(b);
  if (std::isnan(b)) return false;
  return a < b;
}


// ASCII digits only.
std::optional<int> Digits(std::u16string_view s) {
  // There is no overflow guard; the callers pass at most four digits. An empty view gives 0.
  int v = 0;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') return std::nullopt;
    v = v * 10 + (c - u'0');
  }
  return v;
}

// "yyMMdd" (two-digit years read as 19yy) or "yyyyMMdd".
std::optional<std::chrono::year_month_day> ParseBirth(std::u16string_view s) {
  // The text must have 6 or 8 characters, which the caller ensures; fewer than 4 would wrap this
  // unsigned subtraction.
  size_t yearDigits = s.size() - 4;
  auto y = Digits(s.substr(0, yearDigits));
  auto m = Digits(s.substr(yearDigits, 2));
  auto d = Digits(s.substr(yearDigits + 2, 2));
  if (!y || !m || !d) return std::nullopt;
  int fullYear = yearDigits == 2 ? 1900 + *y : *y;
  using namespace std::chrono;
  year_month_day date{year(fullYear), month(static_cast<unsigned>(*m)), day(static_cast<unsigned>(*d))};
  // ok() rejects days the calendar lacks, such as 30 February.
  if (fullYear < 1 || !date.ok()) return std::nullopt;
  return date;
}

// `num` / `den` rounded to the nearest integer, halves to even (both positive).
int64_t RoundHalfEven(int64_t num, int64_t den) {
  int64_t q = num / den;
  // Comparing twice the remainder avoids fractions: 5/2 leaves a tie with q = 2, which stays 2,
  // while 7/2 ties at 3 and becomes 4.
  const int64_t twice = 2 * (num % den);
  if (twice > den || (twice == den && (q & 1))) ++q;
  return q;
}

// size / 2^shift with at most two decimals, then the separator and unit.
std::string Scaled(int64_t size, int shift, std::string_view space, std::string_view unit) {
  // Integer hundredths avoid floating-point error: 1536 bytes with shift 10 give 153600 / 1024 =
  // 150, so "1" and cents 50, written as "1.5". The callers keep size below 2^40, so the product
  // cannot overflow.
  const int64_t hundredths = RoundHalfEven(size * 100, int64_t{1} << shift);
  std::string text = std::to_string(hundredths / 100);
  if (const int64_t cents = hundredths % 100; cents != 0) {
    text += '.';
    text += static_cast<char>('0' + cents / 10);
    // The leading digit is written even when zero, so 5 cents give ".05"; a trailing zero is
    // dropped.
    if (cents % 10 != 0) text += static_cast<char>('0' + cents % 10);
  }
  text += space;
  text += unit;
  return text;
}

}  // namespace

int Utility::Range(int min, int max) {
  if (max < min) {
    engine::Log::Warning("Utility.Range: max is below min");
    return min;
  }
  RandomState& s = State();
  if (s.source) return s.source(min, max);
  return std::uniform_int_distribution<int>(min, max)(s.generator);
}

bool Utility::ToWin(int min, int max, int value) { return value >= Range(min, max); }

std::optional<float> Utility::GetMaxValue(std::span<const float> values) {
  if (values.empty()) {
    engine::Log::Error("Utility.GetMaxValue: no values");
    return std::nullopt;
  }
  return *std::max_element(values.begin(), values.end(), Less);
}

std::optional<float> Utility::GetMinValue(std::span<const float> values) {
  if (values.empty()) {
    engine::Log::Error("Utility.GetMinValue: no values");
    return std::nullopt;
  }
  return *std::min_element(values.begin(), values.end(), Less);
}

float Utility::CalcPageF(int num, int everyPageNum) {
  if (everyPageNum <= 0) {
    engine::Log::Error("Utility.CalcPage: everyPageNum must be above 0");
    return 0;
  }
  // 11 items at 5 a page give 2.2, so 3 pages.
  return std::ceil(static_cast<float>(num) / static_cast<float>(everyPageNum));
}

int Utility::CalcPage(int num, int everyPageNum) { return TruncToInt(CalcPageF(num, everyPageNum)); }

std::string Utility::GetFormatSize(int64_t size, std::string_view space) {
  if (size < 1024) return std::to_string(size) + std::string(space) + "B";
  // The unit is chosen before rounding, so 1048575 bytes read "1024KB".
  if (size <= 1048575) return Scaled(size, 10, space, "KB");
  if (size <= 1073741823) return Scaled(size, 20, space, "MB");
  if (size <= 1099511627775) return Scaled(size, 30, space, "GB");
  return std::to_string(size);
}

void Utility::SetSeed(int64_t mSeed) { State().seed = mSeed; }

int Utility::SeededRandom(int min, int max) {
  int64_t& seed = State().seed;
  // Two's-complement product and sum (as 64-bit arithmetic that wraps), then the remainder.
  auto step = static_cast<int64_t>(static_cast<uint64_t>(seed) * 9301u + 49297u);
  // From seed 0 the step is 49297, which stays the seed; divided by 233280 it is about 0.211, so
  // SeededRandom(0, 10) returns 2.
  seed = step % 233280;
  float f = static_cast<float>(seed) / 233280.0f;
  // Widening to 64 bits first keeps max - min from overflowing int.
  f = f * static_cast<float>(static_cast<int64_t>(max) - min);
  f = f + static_cast<float>(min);
  return TruncToInt(f);
}

std::string Utility::GetUserState(std::string_view num) {
  if (num.empty()) return "";
  using namespace std::chrono;
  std::u16string text = StringExtension::ToUtf16(num);
  // A number of neither 15 nor 18 characters keeps this date and so gets the adult text.
  year_month_day birth{year(1), January, day(1)};
  if (text.size() == 15 || text.size() == 18) {
    // The birth date starts at index 6 in both forms, with a two-digit year in the shorter one.
    auto parsed = ParseBirth(std::u16string_view(text).substr(6, text.size() == 15 ? 6 : 8));
    if (!parsed) {
      engine::Log::Error("Utility.GetUserState: the birth date does not parse");
      return "";
    }
    birth = *parsed;
  }
  year_month_day today{floor<days>(sys_time<milliseconds>(milliseconds(engine::Clock::LocalNowMs())))};
  year_month_day adultDay{birth.year() + years(18), birth.month(), birth.day()};
  // Fields compared in order, so a 29 February birthday comes of age on 1 March.
  return adultDay <= today ? "已成年，未纳入防沉迷系统" : "未成年，纳入防沉迷系统";
}

bool Utility::CheckCharChinese(char16_t c) { return c >= 128; }

std::optional<std::string> Utility::CheckPhoneCn(std::string_view phone) {
  if (StringExtension::Utf16Length(phone) == 11) return std::nullopt;
  return "手机号必须是11位";
}

void Utility::SeedRandom(uint64_t seed) {
  State().generator.seed(seed);
}

void Utility::SetRangeSource(RangeSource source) { State().source = std::move(source); }

void Utility::Reset() {
  RandomState& s = State();
  s.source = nullptr;
  s.seed = 0;
  s.generator.seed(static_cast<uint64_t>(engine::Clock::UtcNowMs()));
}

#pragma once
// Random ranges and chances, the seeded generator, minimum and maximum, page counts, size texts
// and the phone-number and identity-number checks.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

class Utility {
 public:
  // Draws an integer from min to max, both inclusive.
  using RangeSource = std::function<int(int min, int max)>;

  // A uniform integer from min to max, both inclusive, from the shared generator. A max below
  // min gives min (and a log line).
  static int Range(int min, int max);
  // True when value >= Range(min, max): ToWin(1, 100, p) wins with a chance of p percent.
  static bool ToWin(int min, int max, int value);

  // The largest and smallest value. NaN orders below every number. nullopt for no values.
  static std::optional<float> GetMaxValue(std::span<const float> values);
  static std::optional<float> GetMinValue(std::span<const float> values);
  static float GetMaxValue(float f1, float f2) { return Max({f1, f2}); }
  static float GetMaxValue(float f1, float f2, float f3) { return Max({f1, f2, f3}); }
  static float GetMaxValue(float f1, float f2, float f3, float f4) { return Max({f1, f2, f3, f4}); }
  static float GetMaxValue(float f1, float f2, float f3, float f4, float f5) {
    return Max({f1, f2, f3, f4, f5});
  }
  static float GetMinValue(float f1, float f2) { return Min({f1, f2}); }
  static float GetMinValue(float f1, float f2, float f3) { return Min({f1, f2, f3}); }
  static float GetMinValue(float f1, float f2, float f3, float f4) { return Min({f1, f2, f3, f4}); }
  static float GetMinValue(float f1, float f2, float f3, float f4, float f5) {
    return Min({f1, f2, f3, f4, f5});
  }

  // num / everyPageNum in single precision, rounded up. everyPageNum <= 0 gives 0 (and a log
  // line).
  static float CalcPageF(int num, int everyPageNum);
  static int CalcPage(int num, int everyPageNum);

  // A byte count as text: "1023B", "1.5KB", "2MB", "0.98GB" (two decimals at most, halves to
  // even, `space` between number and unit); above 1024 GB the bare number.
  static std::string GetFormatSize(int64_t size, std::string_view space = "");

  // a + b and a - b held at the ends of the 64-bit range instead of wrapping.
  static int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? (b > 0 ? INT64_MAX : INT64_MIN) : sum;
  }
  static int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t difference = 0;
    return __builtin_sub_overflow(a, b, &difference) ? (b < 0 ? INT64_MAX : INT64_MIN) : difference;
  }

  template <class T>
  static void Swap(T& a, T& b) {
    using std::swap;
    swap(a, b);
  }

  static void SetSeed(int64_t mSeed);
  // seed = (seed * 9301 + 49297) mod 233280 (remainder with the sign of the dividend), then
  // (int)(seed / 233280f * (max - min) + min). The product is taken modulo 2^64, so every
  // 64-bit seed has a defined next value; the result is clamped to the int range.
  static int SeededRandom(int min = 0, int max = 1);

  // The anti-addiction class of a Chinese resident identity number: the adult or the minor
  // text; "" for an empty number or a birth date that does not parse (with a log line).
  static std::string GetUserState(std::string_view num);
  // True for every UTF-16 code unit of 128 and above.
  static bool CheckCharChinese(char16_t c);
  // nullopt when phone has exactly 11 characters, else the message "手机号必须是11位".
  static std::optional<std::string> CheckPhoneCn(std::string_view phone);

  // Reseeds the shared generator behind Range and ToWin (it is seeded from the clock at first
  // use).
  static void SeedRandom(uint64_t seed);
  // Replaces the shared generator by a source of draws; an empty source restores the generator.
  static void SetRangeSource(RangeSource source);
  // Test fixtures: seed 0, no source, the generator reseeded from the clock.
  static void Reset();

 private:
  static float Max(std::initializer_list<float> v) { return *GetMaxValue({v.begin(), v.size()}); }
  static float Min(std::initializer_list<float> v) { return *GetMinValue({v.begin(), v.size()}); }
};

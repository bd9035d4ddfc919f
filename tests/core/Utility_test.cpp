/*
 * Checks the static helpers of Utility: size texts, random numbers, extremes, page counts, the age
 * state read from an identity number, and character and phone checks. Most tests run a table of
 * inputs with exact results, which pins rounding, clamping and fallback values. The random helpers
 * keep state between calls: SetSeed drives SeededRandom, SeedRandom makes Range repeatable, and
 * ToWin draws through a source that a test can replace. The age state depends on the engine clock,
 * so its tests rely on a fixed time. Several bad inputs must also leave a line in the log.
 */
#include "core/Utility.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "net/Http.h"
#include "platform/engine/clock.h"
#include "tests/support/fixture.h"

namespace {

class UtilityTest : public testsupport::EngineTest {};

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

TEST(UtilitySize, GetFormatSizeScalesToTheLargestUnitBelowTheNext) {
  struct Case {
    int64_t size;
    const char* space;
    const char* text;
  };
  // Units change at each power of 1024 and trailing zeros are dropped. The values 1.125 and 1.375
  // are exact in binary, so they are true ties and show the rounding rule. From 2^40 up the bare
  // number comes back, and negative sizes stay in bytes.
  const Case cases[] = {
      {0, "", "0B"},
      {1023, " ", "1023 B"},
      {-5, " ", "-5 B"},
      {1024, "", "1KB"},
      {1536, " ", "1.5 KB"},
      {1152, "", "1.12KB"},                   // 1.125: half to even
      {1408, "", "1.38KB"},                   // 1.375: half to even
      {1034, "", "1.01KB"},                   // 1.0097...
      {1048575, "", "1024KB"},                // rounds up inside its own range
      {1048576, "", "1MB"},
      {3 * 1048576 + 524288, "", "3.5MB"},
      {5 * 1048576 + 10486, "", "5.01MB"},    // 5.0100002: two decimals
      {1073741824, "", "1GB"},
      {1207959552, " ", "1.12 GB"},           // 1.125: half to even, down
      {1476395008, "", "1.38GB"},             // 1.375: half to even, up
      {1099511627775, "", "1024GB"},
      {int64_t{1} << 40, " ", "1099511627776"},  // no unit, no space
      {std::numeric_limits<int64_t>::max(), "", "9223372036854775807"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utility::GetFormatSize(c.size, c.space), c.text) << c.size;
    EXPECT_EQ(Http::GetFormatSize(c.size, c.space), c.text) << "the transport's helper is the same: " << c.size;
  }
}

TEST_F(UtilityTest, SeededRandomFollowsTheFixedSequence) {
  // Utility's seed starts at 0: 49297 / 233280 = 0.2113... gives 21.
  std::vector<int> got;
  // Each call replaces the seed with the remainder of seed * 9301 + 49297 by 233280. The second
  // call starts from 49297 and leaves 165494, which is 0.7094 of 233280 and gives 70.
  for (int i = 0; i < 8; ++i) got.push_back(Utility::SeededRandom(0, 100));
  EXPECT_EQ(got, (std::vector<int>{21, 70, 54, 73, 81, 6, 37, 84}));

  Utility::SetSeed(12345);
  got.clear();
  for (int i = 0; i < 5; ++i) got.push_back(Utility::SeededRandom(10, 20));
  // The first value: 12345 * 9301 + 49297 leaves 96382, or 0.413 of 233280, and 10 + 4.13 is cut
  // to 14.
  EXPECT_EQ(got, (std::vector<int>{14, 10, 13, 12, 12}));

  Utility::SetSeed(0);
  EXPECT_EQ(Utility::SeededRandom(), 0);  // default range [0, 1)
  // The call above moved the seed on, so it is set back before 21 can come out again.
  Utility::SetSeed(0);
  EXPECT_EQ(Utility::SeededRandom(0, 100), 21);
}

// A negative remainder takes the result below the minimum. The largest seed wraps to 39996 above
// the smallest 64-bit value, which leaves -110852; that is -0.475 of 233280 and gives -47.
TEST_F(UtilityTest, SeededRandomIsDefinedForEverySeedAndRange) {
  struct Case {
    int64_t seed;
    int min, max;
    int value;
  } cases[] = {
      // The remainder keeps the sign of the dividend: -153783 / 233280 * 100 -> -65.
      {-1000, 0, 100, -65},
      // Products beyond 64 bits wrap (two's complement) before the remainder.
      {std::numeric_limits<int64_t>::max(), 0, 100, -47},
      {std::numeric_limits<int64_t>::min(), 0, 100, -43},
      // The width of the whole int range is taken without overflow.
      {0, kIntMin, kIntMax, -1239866112},
      {0, 7, 7, 7},
  };
  for (const auto& c : cases) {
    Utility::SetSeed(c.seed);
    EXPECT_EQ(Utility::SeededRandom(c.min, c.max), c.value) << c.seed;
  }
  // Results beyond the int range are clamped.
  Utility::SetSeed(-1000);
  // The fraction is -0.659 here, so the sum lies far below the smallest int and stops there.
  EXPECT_EQ(Utility::SeededRandom(kIntMin, kIntMax), kIntMin);
}

TEST_F(UtilityTest, ToWinAtTheEndsOfThePercentRange) {
  for (int i = 0; i < 1000; ++i) {
    ASSERT_FALSE(Utility::ToWin(1, 100, 0));
    ASSERT_TRUE(Utility::ToWin(1, 100, 100));
  }
}

TEST_F(UtilityTest, RangeIsInclusiveAndReproducibleFromASeed) {
  std::set<int> seen;
  // With 300 draws over three values, missing one of them is practically impossible, so the set
  // shows both ends being reached.
  for (int i = 0; i < 300; ++i) seen.insert(Utility::Range(1, 3));
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
  EXPECT_EQ(Utility::Range(5, 5), 5);
  EXPECT_EQ(Utility::Range(kIntMin, kIntMin), kIntMin);

  auto draw = [] {
    std::vector<int> v;
    for (int i = 0; i < 20; ++i) v.push_back(Utility::Range(0, 1'000'000));
    return v;
  };
  Utility::SeedRandom(42);
  auto first = draw();
  Utility::SeedRandom(42);
  EXPECT_EQ(draw(), first);

  // Reversed bounds return the first argument and log the mistake instead of failing.
  EXPECT_EQ(Utility::Range(3, 1), 3);
  EXPECT_TRUE(log.Contains("max is below min"));
}

TEST_F(UtilityTest, InjectedSourceDecidesTheChance) {
  std::vector<std::pair<int, int>> asked;
  // The fixed roll of 50 shows the rule: a roll wins when it is not above the percentage, so 49
  // loses and 50 wins. The recorded pairs show that the bounds reach the source unchanged.
  Utility::SetRangeSource([&](int min, int max) {
    asked.emplace_back(min, max);
    return 50;
  });
  EXPECT_FALSE(Utility::ToWin(1, 100, 49));
  EXPECT_TRUE(Utility::ToWin(1, 100, 50));
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 100}, {1, 100}}));
  // Null brings the default source back. The lambda refers to the local list of pairs, so it must
  // not stay installed after this test.
  Utility::SetRangeSource(nullptr);
  EXPECT_FALSE(Utility::ToWin(1, 100, 0));
}

TEST_F(UtilityTest, MaxAndMinValues) {
  EXPECT_EQ(Utility::GetMaxValue(1.5f, -2.0f), 1.5f);
  EXPECT_EQ(Utility::GetMinValue(1.5f, -2.0f), -2.0f);
  EXPECT_EQ(Utility::GetMaxValue(3, 9, 1), 9);
  EXPECT_EQ(Utility::GetMinValue(3, 9, 1, 0.5f), 0.5f);
  EXPECT_EQ(Utility::GetMaxValue(3, 9, 1, 0.5f, 12), 12);
  EXPECT_EQ(Utility::GetMinValue(3, 9, 1, 0.5f, -12), -12);
  std::vector<float> values{4, -1, 8, 2};
  EXPECT_EQ(Utility::GetMaxValue(values), 8);
  EXPECT_EQ(Utility::GetMinValue(values), -1);
  // NaN sorts below every number.
  float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Utility::GetMaxValue(nan, 1, 2), 2);
  // NaN is not equal to itself, so isnan is needed here instead of an equality check.
  EXPECT_TRUE(std::isnan(Utility::GetMinValue(1, nan, 2)));

  // With no values there is no extreme, and nullopt keeps that apart from a real result of 0.
  EXPECT_EQ(Utility::GetMaxValue(std::vector<float>{}), std::nullopt);
  EXPECT_EQ(Utility::GetMinValue(std::vector<float>{}), std::nullopt);
  EXPECT_TRUE(log.Contains("no values"));
}

TEST_F(UtilityTest, PageCountsRoundUp) {
  // Minus five items over ten is -0.5, which rounds up to 0. A page size of 0 gives 0 and a log
  // line, not a division by zero.
  struct Case {
    int num, perPage, pages;
  } cases[] = {{0, 10, 0}, {1, 10, 1}, {10, 10, 1}, {11, 10, 2}, {-5, 10, 0}, {kIntMax, 1, kIntMax}, {7, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(Utility::CalcPage(c.num, c.perPage), c.pages) << c.num << "/" << c.perPage;
    // A float cannot hold 2147483647; the nearest one is 2147483648.
    EXPECT_EQ(Utility::CalcPageF(c.num, c.perPage), c.num == kIntMax ? 2147483648.0f : c.pages);
  }
  EXPECT_TRUE(log.Contains("everyPageNum must be above 0"));
}

TEST_F(UtilityTest, UserStateByLocalBirthday) {
  // The two possible answers: of age and outside the anti-addiction system, or a minor and inside
  // it. An empty answer means that no birth date could be read.
  const char* adult = "已成年，未纳入防沉迷系统";
  const char* minor = "未成年，纳入防沉迷系统";
  // The fixed clock reads 2026-01-05 20:00 local time.
  struct Case {
    const char* id;
    const char* state;
  } cases[] = {
      {"110101200801051234", adult},  // 18th birthday today
      {"11010120080106123X", minor},  // one day short
      {"110101199001011234", adult},
      {"110101201501011234", minor},
      {"110101900105123", adult},  // 15 characters: 1990-01-05
      {"12345", adult},            // other lengths keep the minimum birth date
      {"", ""},
      {"110101200802301234", ""},  // 30 February
      {"1101012008AB051234", ""},
      {"110101000001011234", ""},  // year 0
  };
  for (const auto& c : cases) EXPECT_EQ(Utility::GetUserState(c.id), c.state) << c.id;
  EXPECT_TRUE(log.Contains("birth date does not parse"));
}

TEST_F(UtilityTest, UserStateUsesThePhonesLocalDate) {
  const char* id = "110101200801051234";
  // 2026-01-04 16:00 UTC is 2026-01-05 00:00 at UTC+8.
  engine::Clock::SetFixed(1767542400000, testsupport::kUtcPlus8Ms);
  EXPECT_EQ(Utility::GetUserState(id), "已成年，未纳入防沉迷系统");
  // One millisecond before local midnight it is still 4 January, so the holder is 17.
  engine::Clock::SetFixed(1767542400000 - 1, testsupport::kUtcPlus8Ms);
  EXPECT_EQ(Utility::GetUserState(id), "未成年，纳入防沉迷系统");
  // A 29 February birthday comes of age on 1 March of a common year.
  const char* leap = "110101200802291234";
  engine::Clock::SetFixed(1772236800000, 0);  // 2026-02-28 00:00 UTC
  EXPECT_EQ(Utility::GetUserState(leap), "未成年，纳入防沉迷系统");
  engine::Clock::SetFixed(1772323200000, 0);  // 2026-03-01 00:00 UTC
  EXPECT_EQ(Utility::GetUserState(leap), "已成年，未纳入防沉迷系统");
}

TEST_F(UtilityTest, CharacterChecksCountUtf16Units) {
  EXPECT_FALSE(Utility::CheckCharChinese(u'a'));
  EXPECT_FALSE(Utility::CheckCharChinese(char16_t{127}));
  // Any unit from 128 up counts as Chinese, not just Chinese characters.
  EXPECT_TRUE(Utility::CheckCharChinese(char16_t{128}));
  EXPECT_TRUE(Utility::CheckCharChinese(u'中'));

  const char* message = "手机号必须是11位";
  // Only the length in UTF-16 units is checked, so eleven Chinese numerals pass. The emoji literal
  // is split because a hex escape would otherwise swallow the digits after it.
  struct Case {
    const char* phone;
    bool ok;
  } cases[] = {{"13800138000", true},  {"1380013800", false}, {"138001380001", false},
               {"", false},            {"一二三四五六七八九十一", true},  // 11 characters, 33 bytes
               {"\xF0\x9F\x98\x80" "123456789", true}};  // one emoji is two UTF-16 units
  for (const auto& c : cases) {
    auto result = Utility::CheckPhoneCn(c.phone);
    if (c.ok) {
      EXPECT_EQ(result, std::nullopt) << c.phone;
    } else {
      EXPECT_EQ(result, message) << c.phone;
    }
  }
}

}  // namespace

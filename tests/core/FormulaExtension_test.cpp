/*
 * Runs FormulaExtension's helpers over tables of inputs: shortening numbers with a suffix,
 * colouring them by sign, finding a point along a line, and evaluating arithmetic text. Results
 * are compared exactly, except for the table of points, which allows a tolerance of 1e-5. The
 * evaluator reports a failure as an empty optional, and a log line captured by the fixture goes
 * with it.
 */
#include "core/FormulaExtension.h"

#include <cstdint>
#include <limits>
#include <string>

#include "tests/support/fixture.h"

namespace {

class FormulaExtensionTest : public testsupport::EngineTest {};

// Digits are cut and not rounded: 1999 gives 1.9K, and 999999 gives 999K instead of 1.0M. One
// decimal is shown while the whole part has a single digit, so 12345 gives 12K. Negative numbers
// are not shortened.
TEST_F(FormulaExtensionTest, NumdisposeCutsToTwoOrThreeDigitsAndSuffix) {
  struct Case {
    int64_t num;
    const char* text;
  } cases[] = {
      {999, "999"},
      {1000, "1.0K"},
      {1999, "1.9K"},
      {12'345, "12K"},
      {123'456, "123K"},
      {999'999, "999K"},
      {1'234'567, "1.2M"},
      {1'000'000'000'000, "1.0T"},
      {1'000'000'000'000'000, "1.0aa"},
      {1'000'000'000'000'000'000, "1.0ab"},
      {std::numeric_limits<int64_t>::max(), "9.2ab"},
      {0, "0"},
      {-123'456, "-123456"},
      {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormulaExtension::Numdispose(c.num), c.text) << c.num;
  EXPECT_EQ(FormulaExtension::Numdispose(std::numeric_limits<int32_t>::max()), "2.1B");
  EXPECT_EQ(FormulaExtension::Numdispose(int32_t{-5}), "-5");
}

TEST_F(FormulaExtensionTest, NumdescIsRedUpToZeroAndGreenAbove) {
  EXPECT_EQ(FormulaExtension::Numdesc(0), "[color=#FF0000]0[/color]");
  EXPECT_EQ(FormulaExtension::Numdesc(-3), "[color=#FF0000]-3[/color]");
  EXPECT_EQ(FormulaExtension::Numdesc(1), "[color=#00FF00]1[/color]");
}

// The distance counts from start. From (1,1) to (4,5) the direction is (0.6, 0.8), so 10 gives
// (1+6, 1+8) = (7, 9), and -5 goes backwards to (-2, -3).
TEST_F(FormulaExtensionTest, ExtendedPointMovesAlongTheDirection) {
  using engine::Vector2;
  struct Case {
    Vector2 start, end;
    float distance;
    Vector2 point;
  } cases[] = {{{1, 1}, {4, 5}, 10, {7, 9}}, {{1, 1}, {4, 5}, -5, {-2, -3}}, {{0, 0}, {0, -0.5f}, 2, {0, -2}}};
  for (const auto& c : cases) {
    Vector2 p = FormulaExtension::GetExtendedPoint(c.start, c.end, c.distance);
    EXPECT_NEAR(p.x, c.point.x, 1e-5f);
    EXPECT_NEAR(p.y, c.point.y, 1e-5f);
  }
  // Coincident (or nearly coincident) points have no direction.
  EXPECT_EQ(FormulaExtension::GetExtendedPoint({2, 3}, {2, 3}, 10), Vector2(2, 3));
  // A gap of about 1e-6 must not be scaled up to a direction, which would push the result 10 units
  // along x.
  EXPECT_EQ(FormulaExtension::GetExtendedPoint({2, 3}, {2.000001f, 3}, 10), Vector2(2, 3));
}

TEST_F(FormulaExtensionTest, FormulaEvaluatesArithmetic) {
  struct Case {
    const char* expression;
    double value;
  } cases[] = {
      {"42", 42},          {"1+2*3", 7},        {"(1+2)*3", 9},    {"7/2", 3.5},
      {"10-4-3", 3},       {"2/4/2", 0.25},     {"-(2+3)", -5},    {"2*-3", -6},
      {" 1.5 + .5 ", 2},   {"+4 - -4", 8},      {"((((1))))", 1},  {"0.1*3", 0.1 * 3},
  };
  // The comparison is exact, which is why the table expects the double product 0.1 * 3 and not
  // 0.3.
  for (const auto& c : cases) EXPECT_EQ(FormulaExtension::Formula(c.expression), c.value) << c.expression;
}

TEST_F(FormulaExtensionTest, FormulaWithoutValueFails) {
  for (const char* bad : {"", "  ", "1+", "(1+2", "1)", "abc", "1/0", "1/(2-2)", "1..2", ".", "2**3", "1 2",
                          "1e5", "Math.exit()"}) {
    EXPECT_EQ(FormulaExtension::Formula(bad), std::nullopt) << bad;
  }
  // Deep nesting is refused, not a stack overflow; a product beyond double range has no value.
  std::string deep(100'000, '(');
  deep.push_back('1');
  deep.append(100'000, ')');
  // Signs may stack, as in 2*-3, so a very long run of them has to be refused like deep
  // parentheses.
  std::string signs(100'000, '-');
  signs.push_back('1');
  std::string huge(308, '9');  // about 1e308
  huge.append("*10");
  for (const std::string& bad : {deep, signs, huge}) EXPECT_EQ(FormulaExtension::Formula(bad), std::nullopt);
  EXPECT_TRUE(log.Contains("Formula: the expression has no value"));
}

}  // namespace

#pragma once
// Signed colouring and abbreviation of numbers, a point extended along a direction, and a
// small arithmetic evaluator.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/math.h"

class FormulaExtension {
 public:
  FormulaExtension() = delete;

  // Suffixes of Numdispose: index 0 is thousands, each further index another factor of 1000.
  static constexpr std::array<std::string_view, 8> symbol{"K", "M", "B", "T", "aa", "ab", "ac", "ad"};

  // The decimal text of num, red when num <= 0, green otherwise.
  static std::string Numdesc(int num);
  // Below 1000 the plain decimal text; otherwise two or three leading digits (or "d.d") and
  // the suffix of its magnitude, cut off, never rounded: 1999 -> "1.9K", 123456 -> "123K".
  static std::string Numdispose(int64_t num);
  static std::string Numdispose(int32_t num);
  // start + unit(end - start) * distance; start itself when the two points coincide.
  static engine::Vector2 GetExtendedPoint(engine::Vector2 start, engine::Vector2 end, float distance);
  // Evaluates numbers, + - * /, unary signs and parentheses. nullopt (and a log line) when the
  // expression has no value: a syntax error, a division by zero or a non-finite result.
  static std::optional<double> Formula(std::string_view expression);
};

/*
 * Turns JSON values of several forms into 64-bit or 32-bit integers without overflow. ReadInt64
 * picks the conversion by JSON type and sends floats and texts through the helpers; ReadInt32
 * narrows its result.
 */
#include "net/AnswerNumber.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace answer {

namespace {

std::optional<int64_t> FromDouble(double d) {
  // 2^63 is exactly representable; every double below it in magnitude truncates into range.
  constexpr double kLimit = 9223372036854775808.0;
  // The lower bound is inclusive because -2^63 is itself a valid int64_t. NaN, infinities and
  // larger values must go before the cast, which is undefined for them; -3.9 becomes -3.
  if (!std::isfinite(d) || d >= kLimit || d < -kLimit) return std::nullopt;
  return static_cast<int64_t>(d);
}

std::optional<int64_t> FromText(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  const char* end = text.data() + text.size();
  int64_t whole = 0;
  // The integer form is tried first to keep every digit: 9007199254740993 would lose its last
  // digit as a double. Requiring p == end refuses "12abc", and sends "12.7" on to the double
  // parse, which yields 12.
  if (auto [p, ec] = std::from_chars(text.data(), end, whole); ec == std::errc() && p == end) return whole;
  double d = 0;
  if (auto [p, ec] = std::from_chars(text.data(), end, d); ec == std::errc() && p == end) return FromDouble(d);
  return std::nullopt;
}

}  // namespace

std::optional<int64_t> ReadInt64(const nlohmann::ordered_json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::number_integer: return value.get<int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
      const uint64_t u = value.get<uint64_t>();
      // Compared while still unsigned, since 2^63 or more would turn negative in the cast.
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
      return static_cast<int64_t>(u);
    }
    case nlohmann::json::value_t::number_float: return FromDouble(value.get<double>());
    case nlohmann::json::value_t::string: return FromText(value.get_ref<const std::string&>());
    default: return std::nullopt;
  }
}

std::optional<int32_t> ReadInt32(const nlohmann::ordered_json& value) {
  const std::optional<int64_t> n = ReadInt64(value);
  // 3000000000 passes ReadInt64 but is refused here instead of wrapping.
  if (!n || *n < std::numeric_limits<int32_t>::min() || *n > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(*n);
}

}  // namespace answer

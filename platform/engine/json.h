#pragma once
// Parsing of JSON text that comes from outside the program (server answers, SDK messages,
// saved files, settings): the text is refused when it is not JSON or nests deeper than
// kMaxJsonDepth, since values that deep exhaust the stack in the recursive JSON operations
// (copy, compare, dump). The parse itself keeps its own stack and never recurses.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Objects and arrays inside each other; the outermost one counts as 1.
inline constexpr int kMaxJsonDepth = 128;

// The parsed value; a discarded value (`is_discarded()`) when `text` is not one JSON value or
// nests deeper than kMaxJsonDepth, and then `why` (when given) tells which. Never throws for
// bad text.
template <class J = nlohmann::ordered_json>
J ParseJson(std::string_view text, std::string* why = nullptr);

// A short description of a value for a log line, never its content: "an object of 3 members",
// "an array of 1 element", "a string of 12 bytes", "a number", "true", "null".
template <class J>
std::string JsonShape(const J& value);

extern template nlohmann::json ParseJson<nlohmann::json>(std::string_view, std::string*);
extern template nlohmann::ordered_json ParseJson<nlohmann::ordered_json>(std::string_view, std::string*);
extern template std::string JsonShape<nlohmann::json>(const nlohmann::json&);
extern template std::string JsonShape<nlohmann::ordered_json>(const nlohmann::ordered_json&);

}  // namespace engine

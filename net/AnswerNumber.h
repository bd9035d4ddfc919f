#pragma once
// Whole numbers read from the members of a server answer, whatever JSON form they came in.
#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace answer {

// Integers as they are; finite floats truncated toward zero; texts holding either (blanks
// around them allowed). Anything else, or a value outside the 64-bit range: nullopt.
std::optional<int64_t> ReadInt64(const nlohmann::ordered_json& value);
// The same, limited to the 32-bit range.
std::optional<int32_t> ReadInt32(const nlohmann::ordered_json& value);

}  // namespace answer

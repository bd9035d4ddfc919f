#pragma once
// Safe member lookups on a JSON value.
#include <nlohmann/json_fwd.hpp>
#include <string_view>

class JsonDataExtension {
 public:
  JsonDataExtension() = delete;

  // True exactly when data is an object with a member named key; arrays, scalars and null
  // give false.
  static bool ContainKey(const nlohmann::ordered_json& data, std::string_view key);
  // The member key of data when ContainKey is true, else nullptr.
  static const nlohmann::ordered_json* GetValue(const nlohmann::ordered_json& data, std::string_view key);
};

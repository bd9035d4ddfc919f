/*
 * Looks up members of a JSON value without throwing or inserting.
 */
#include "core/JsonDataExtension.h"

#include <nlohmann/json.hpp>

bool JsonDataExtension::ContainKey(const nlohmann::ordered_json& data, std::string_view key) {
  return data.is_object() && data.contains(key);
}

const nlohmann::ordered_json* JsonDataExtension::GetValue(const nlohmann::ordered_json& data,
                                                          std::string_view key) {
  if (!data.is_object()) return nullptr;
  auto it = data.find(key);
  // The pointer refers into data, so it must not outlive it.
  return it == data.end() ? nullptr : &*it;
}

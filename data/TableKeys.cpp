#include "data/TableKeys.h"

#include <map>

#include <nlohmann/json.hpp>

#include "core/Loader.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"

namespace {

using KeyMap = std::map<std::string, std::string, std::less<>>;

std::optional<KeyMap>& Keys() {
  static std::optional<KeyMap> keys;
  return keys;
}

std::optional<KeyMap> ReadKeys() {
  auto asset = Loader::LoadAsset<engine::TextAsset>("Secrets");
  if (!asset) {
    engine::Log::Error("Secrets settings: the asset \"Secrets\" is missing");
    return std::nullopt;
  }
  const auto json = engine::ParseJson<nlohmann::json>(asset->text());
  if (json.is_discarded() || !json.is_object()) {
    engine::Log::Error("Secrets settings: not a JSON object");
    return std::nullopt;
  }
  const auto tableKeys = json.find("tableKeys");
  if (tableKeys == json.end() || !tableKeys->is_object()) {
    engine::Log::Error("Secrets settings: no \"tableKeys\" object");
    return std::nullopt;
  }
  KeyMap keys;
  for (const auto& [table, key] : tableKeys->items())
    if (key.is_string()) keys.emplace(table, key.get<std::string>());
  return keys;
}

}  // namespace

std::optional<std::string> TableKeys::Get(std::string_view table) {
  if (!Keys()) Keys() = ReadKeys();
  if (!Keys()) return std::nullopt;
  auto it = Keys()->find(table);
  if (it == Keys()->end()) {
    engine::Log::Error("Secrets settings: no key for the table " + std::string(table));
    return std::nullopt;
  }
  return it->second;
}

void TableKeys::Reset() { Keys().reset(); }

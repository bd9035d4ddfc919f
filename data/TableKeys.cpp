/*
 * Looks up a table's key in a map parsed from the settings asset. Get fills the shared map through
 * ReadKeys when it is empty and then searches it; Reset empties it, so the next Get reads the
 * asset again.
 */
#include "data/TableKeys.h"

#include <map>

#include "core/Loader.h"
#include "platform/json/bulk.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"

namespace {

using KeyMap = std::map<std::string, std::string, std::less<>>;

// An empty optional means "not read yet", while an empty map is a finished read that found no keys
// and is not repeated.
std::optional<KeyMap>& Keys() {
  static std::optional<KeyMap> keys;
  return keys;
}

// The "tableKeys" member of the settings object; nullopt (logged) when the text is not such an
// object. As for any JSON object, a later duplicate key wins.
std::optional<KeyMap> ReadKeys() {
  auto asset = Loader::LoadAsset<engine::TextAsset>("Secrets");
  if (!asset) {
    engine::Log::Error("Secrets settings: the asset \"Secrets\" is missing");
    return std::nullopt;
  }
  std::optional<KeyMap> keys;
  try {
    bulkjson::Reader reader(asset->text());
    bulkjson::Value root;
    if (!reader.Root(root) || root.type() != bulkjson::Type::object) {
      engine::Log::Error("Secrets settings: not a JSON object");
      return std::nullopt;
    }
    bulkjson::ForEachMember(root, 1, [&](std::string_view key, bulkjson::Value value, int depth) {
      if (key != "tableKeys" || value.type() != bulkjson::Type::object) {
        // A later "tableKeys" that is not an object also cancels an earlier good one, so the last
        // one decides.
        if (key == "tableKeys") keys.reset();
        bulkjson::Skip(value, depth);
        return;
      }
      // Starts a new map, so a repeated "tableKeys" object replaces the earlier one instead of
      // merging with it.
      keys.emplace();
      bulkjson::ForEachMember(value, depth, [&](std::string_view table, bulkjson::Value secret, int d) {
        if (secret.type() == bulkjson::Type::string)
          keys->insert_or_assign(std::string(table), std::string(bulkjson::ReadString(secret)));
        else
          bulkjson::Skip(secret, d);
      });
    });
    // Kept inside the try: an error raised here discards the keys already collected.
    reader.Finish();
  } catch (const bulkjson::Error&) {
    engine::Log::Error("Secrets settings: not a JSON object");
    return std::nullopt;
  }
  if (!keys) engine::Log::Error("Secrets settings: no \"tableKeys\" object");
  return keys;
}

}  // namespace

std::optional<std::string> TableKeys::Get(std::string_view table) {
  if (!Keys()) Keys() = ReadKeys();
  if (!Keys()) return std::nullopt;
  // The map's std::less<> allows a search by string_view without building a std::string.
  auto it = Keys()->find(table);
  if (it == Keys()->end()) {
    engine::Log::Error("Secrets settings: no key for the table " + std::string(table));
    return std::nullopt;
  }
  return it->second;
}

void TableKeys::Reset() { Keys().reset(); }

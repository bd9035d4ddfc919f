/*
 * Fills the map from Values on the first query only; of entries sharing a key, the last live one
 * wins.
 */
#include "core/SerializeDictionary.h"

engine::ObjectPtr SerializeDictionary::GetValue(std::string_view key) {
  if (!built) {
    built = true;
    for (const auto& entry : Values)
      if (engine::IsAlive(entry.Value))
        dict.insert_or_assign(entry.Key.empty() ? entry.Value->name() : entry.Key, entry.Value);
  }
  auto it = dict.find(key);
  return it == dict.end() ? nullptr : it->second;
}

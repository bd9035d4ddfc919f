/*
 * Reads and writes just the id, and hands a save to DBManager, which needs shared ownership of the
 * row, so an unshared row is refused.
 */
#include "core/BaseTable.h"

#include "core/DBManager.h"
#include "platform/engine/log.h"

nlohmann::ordered_json BaseTable::ToJson() const { return {{"id", id}}; }

void BaseTable::FromJson(const nlohmann::ordered_json& json) { id = json.at("id").get<int>(); }

bool BaseTable::Save() {
  auto self = weak_from_this().lock();
  if (!self) {
    engine::Log::Error("BaseTable.Save: the row of " + tableName() + " is not shared");
    return false;
  }
  return DBManager::Sava(self);
}

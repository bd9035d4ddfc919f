/*
 * Moves JSON text between the header's templates and the preferences. Reads keep an absent entry
 * apart from an unreadable one, which lets PushList and SetList stop before writing over text they
 * could not parse.
 */
#include "core/DataBase.h"

#include "platform/engine/json.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"

bool DataBase::Write(std::string_view key, const nlohmann::ordered_json& json) {
  // Bytes that are not UTF-8 are stored as U+FFFD; the strict form would throw.
  return engine::Prefs::SetString(key, json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::optional<nlohmann::ordered_json> DataBase::ReadValue(std::string_view key) {
  if (!engine::Prefs::HasKey(key)) return std::nullopt;
  auto json = engine::ParseJson<nlohmann::ordered_json>(engine::Prefs::GetString(key));
  if (json.is_discarded()) {
    Malformed(key, "not JSON");
    return std::nullopt;
  }
  return json;
}

// An absent key succeeds with an empty array, so PushList can start a new list. The key is tested
// here first because ReadValue returns nothing both for a missing entry and for a broken one.
bool DataBase::ReadList(std::string_view key, nlohmann::ordered_json& out) {
  out = nlohmann::ordered_json::array();
  if (!engine::Prefs::HasKey(key)) return true;
  auto json = ReadValue(key);
  if (!json || !json->is_array()) {
    // ReadValue has already logged text that fails to parse, so only the wrong JSON type is
    // reported here.
    if (json) Malformed(key, "not a JSON array");
    return false;
  }
  out = std::move(*json);
  return true;
}

int DataBase::GetListCount(std::string_view key) {
  nlohmann::ordered_json list;
  return ReadList(key, list) ? static_cast<int>(list.size()) : 0;
}

bool DataBase::InRange(std::string_view key, int index, size_t size) {
  if (index >= 0 && static_cast<size_t>(index) < size) return true;
  engine::Log::Error("DataBase: index " + std::to_string(index) + " lies outside the list " + std::string(key));
  return false;
}

void DataBase::Malformed(std::string_view key, std::string_view why) {
  engine::Log::Error("DataBase: " + std::string(key) + ": " + std::string(why));
}

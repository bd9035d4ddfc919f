#include "data/ConfigControllerImpl.h"

#include "core/StringExtension.h"
#include "data/TableKeys.h"
#include "platform/engine/log.h"

namespace configtable {

namespace {
constexpr size_t kKeyLength = 32;  // AES-256
}

void Fail(std::string_view table, std::string_view why) {
  std::string line = "Config table ";
  line += table;
  line += ": ";
  line += why;
  engine::Log::Error(line);
}

std::optional<Json> Decode(std::string_view table, std::string_view source, ConfigShape shape) {
  const auto key = TableKeys::Get(table);
  if (!key) {
    Fail(table, "no key in the secrets settings");
    return std::nullopt;
  }
  if (key->size() != kKeyLength) {
    Fail(table, "its key in the secrets settings is not 32 characters");
    return std::nullopt;
  }
  // AesDecrypt logs which step failed.
  const auto plain = StringExtension::AesDecrypt(source, *key);
  if (!plain) {
    Fail(table, "does not decrypt under its key");
    return std::nullopt;
  }
  return ParseRecords(table, *plain, shape);
}

std::optional<Json> ParseRecords(std::string_view table, std::string_view plain, ConfigShape shape) {
  Json json = Json::parse(plain, nullptr, false);
  if (json.is_discarded()) {
    Fail(table, "not JSON");
    return std::nullopt;
  }
  if (shape == ConfigShape::Single) {
    if (!json.is_object()) {
      Fail(table, "expected one record object");
      return std::nullopt;
    }
    Json one = Json::array();
    one.push_back(std::move(json));
    return one;
  }
  if (!json.is_array()) {
    Fail(table, "expected an array of records");
    return std::nullopt;
  }
  for (size_t i = 0; i < json.size(); ++i) {
    if (!json[i].is_object()) {
      Fail(table, "record " + std::to_string(i) + " is not an object");
      return std::nullopt;
    }
  }
  return json;
}

}  // namespace configtable

/*
 * Turns a table's encrypted text into plain text using the key stored under the table's name. Each
 * failure is logged with that name and returned as an empty optional.
 */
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

std::optional<std::string> Decrypt(std::string_view table, std::string_view source) {
  const auto key = TableKeys::Get(table);
  if (!key) {
    Fail(table, "no key in the secrets settings");
    return std::nullopt;
  }
  // AES-256 takes exactly 32 bytes, so a wrong length is reported here as a key problem, not a
  // decryption failure.
  if (key->size() != kKeyLength) {
    Fail(table, "its key in the secrets settings is not 32 characters");
    return std::nullopt;
  }
  // AesDecrypt logs which step failed.
  auto plain = StringExtension::AesDecrypt(source, *key);
  if (!plain) {
    Fail(table, "does not decrypt under its key");
    return std::nullopt;
  }
  return plain;
}

}  // namespace configtable

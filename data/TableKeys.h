#pragma once
// The configuration tables' AES keys, read from the secrets settings (the text asset "Secrets",
// member "tableKeys": table name to key). Keys are never logged.
#include <optional>
#include <string>
#include <string_view>

class TableKeys {
 public:
  TableKeys() = delete;

  // The table's key; nullopt (logged) when the settings are missing, malformed or lack it.
  // The settings are read on first success and kept; a failed read is retried next time.
  static std::optional<std::string> Get(std::string_view table);

  // Forgets the keys read.
  static void Reset();
};

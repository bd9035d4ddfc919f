#pragma once
// The key-value preferences store: int, float and text values by key, kept in one SQLite file
// (or in memory). Every set is written through at once, so a crash loses nothing already set.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Prefs {
 public:
  // Opens the store file, or creates it whole (folder 0700, file 0600, private to the user)
  // when it is missing. A file that is not a readable store, an empty one included, is left
  // untouched and reported in `error`; the store then stays closed and in memory.
  static bool Open(const std::string& path, std::string* error = nullptr);
  // A fresh store in memory only (tests).
  static void UseMemory();
  static void Close();
  static bool persistent();
  // How long one write waits for another connection's lock before it is tried again (tests
  // shorten it; the default is 2 s, three tries).
  static void SetBusyTimeout(int milliseconds);

  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  // Each change is stored before it is taken: false (logged) when the store refused it even
  // after retrying, and reads then go on giving what the store holds.
  static bool SetInt(std::string_view key, int value);
  static bool SetFloat(std::string_view key, float value);
  static bool SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static bool DeleteKey(std::string_view key);
  static bool DeleteAll();
  static void Save() {}  // writes are already durable
  static std::vector<std::string> Keys();
};

}  // namespace engine

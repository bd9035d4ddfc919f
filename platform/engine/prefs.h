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
  // Opens (or creates) the store file. A file that is not a readable store is left untouched
  // and reported in `error`; the store then stays closed and in memory.
  static bool Open(const std::string& path, std::string* error = nullptr);
  // A fresh store in memory only (tests).
  static void UseMemory();
  static void Close();
  static bool persistent();

  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static void Save() {}  // writes are already durable
  static std::vector<std::string> Keys();
};

}  // namespace engine

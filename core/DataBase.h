#pragma once
// JSON values and JSON lists kept in the preferences under keys the caller chooses.
// Values convert through nlohmann's to_json/from_json of their type.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DataBase {
 public:
  DataBase() = default;

  // False (logged) when the store could not keep it.
  template <class T>
  static bool Set(std::string_view key, const T& value) {
    return Write(key, nlohmann::ordered_json(value));
  }
  // Nothing when nothing is stored or the stored text is not a T.
  template <class T>
  static std::optional<T> Get(std::string_view key) {
    auto json = ReadValue(key);
    if (!json) return std::nullopt;
    try {
      return json->template get<T>();
    } catch (const nlohmann::json::exception& e) {
      Malformed(key, e.what());
      return std::nullopt;
    }
  }
  // Empty when nothing (or nothing readable) is stored.
  template <class T>
  static std::vector<T> GetList(std::string_view key) {
    nlohmann::ordered_json list;
    if (!ReadList(key, list)) return {};
    try {
      return list.get<std::vector<T>>();
    } catch (const nlohmann::json::exception& e) {
      Malformed(key, e.what());
      return {};
    }
  }
  // Nothing (logged) when the index lies outside the list.
  template <class T>
  static std::optional<T> GetList(std::string_view key, int index) {
    auto list = GetList<T>(key);
    if (!InRange(key, index, list.size())) return std::nullopt;
    return list[static_cast<size_t>(index)];
  }
  static int GetListCount(std::string_view key);
  // Appends and stores the list again; refuses (false) to overwrite an unreadable entry, and
  // false when the store could not keep the list.
  template <class T>
  static bool PushList(std::string_view key, const T& value) {
    nlohmann::ordered_json list;
    if (!ReadList(key, list)) return false;
    list.push_back(nlohmann::ordered_json(value));
    return Write(key, list);
  }
  // Replaces element `index` and stores the list; false when the index lies outside it or the
  // store could not keep the list.
  template <class T>
  static bool SetList(std::string_view key, const T& value, int index) {
    nlohmann::ordered_json list;
    if (!ReadList(key, list) || !InRange(key, index, list.size())) return false;
    list[static_cast<size_t>(index)] = nlohmann::ordered_json(value);
    return Write(key, list);
  }
  template <class T>
  static void SetHash(std::string_view, std::string_view, const T&) {}

 private:
  static bool Write(std::string_view key, const nlohmann::ordered_json& json);
  // Nothing when the key is absent or its text is not JSON (logged).
  static std::optional<nlohmann::ordered_json> ReadValue(std::string_view key);
  // An empty array when absent; false (logged) when the stored text is not a JSON array.
  static bool ReadList(std::string_view key, nlohmann::ordered_json& out);
  static bool InRange(std::string_view key, int index, size_t size);
  static void Malformed(std::string_view key, std::string_view why);
};

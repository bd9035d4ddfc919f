#pragma once
// The one implementation behind the configuration table controllers. A table is the text asset
// of the record class's name: Base64 of AES-256-ECB (PKCS7) ciphertext, under the table's key
// from the secrets settings, of a UTF-8 JSON array of records (one object for a single-record
// table). It loads on first use, stays for the rest of the process and answers lookups.
//
// A table that fails to load (no loader, missing asset, no key, not Base64, wrong key, broken
// padding, not JSON, not the record shape) logs why and answers like an empty table; the next
// use tries again. Records live in a std::deque: appends keep every record at its address.
// Nothing here is thread-safe; all of it runs on the main thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Table name in, the table's encrypted text out (empty when there is none).
using ConfigLoadFunc = std::function<std::string(std::string_view tableName)>;

enum class ConfigShape { List, Single };

template <class T, ConfigShape Shape = ConfigShape::List>
class ConfigController {
 public:
  using List = std::deque<T>;

  ConfigController() = delete;

  // Every record in file order; empty while the table does not load. The same object on
  // every call.
  static const List& GetList();
  // The record at that position in file order; null out of range.
  static const T* GetData(int index);

  static void SetLoadFunc(ConfigLoadFunc func);
  // Takes the table's encrypted text, drops the records and every dictionary (records handed
  // out before become invalid) and loads at once. A text that does not load is dropped: the
  // next use asks the loader.
  static void SetJson(std::string json);

  // Plain (unencrypted) JSON: one record object, or an array of them. Appends load the table
  // first; when it does not load, or the JSON is bad, nothing is appended (logged).
  static void Append(std::string_view json);
  static void Append(T data);
  static void AppendArray(std::string_view json);
  static void AppendArray(std::vector<T> data);

  // Forgets the records, dictionaries, pending text and loader.
  static void Reset();

 protected:
  // Keyed dictionary over the member Key: the later of two records with one key wins.
  template <auto Key, class K>
  static const T* FindBy(const K& key);
  // Grouped dictionary over the member Key: the records of each value in file order; null
  // for a value that no record has. The list stays valid until the next append.
  template <auto Key>
  static const std::vector<const T*>* GroupBy(int32_t value);
  // Linear walks in file order.
  template <class Pred>
  static const T* FirstWhere(Pred pred);
  template <class Pred>
  static std::vector<const T*> AllWhere(Pred pred);
  // The records, loading them when needed; null while the table does not load.
  static const List* Parse();

 private:
  struct State;
  static State& S();
  static void Store(List records);
};

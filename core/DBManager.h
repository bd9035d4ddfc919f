#pragma once
// A small record store kept in the preferences: per-table id lists and rows, each stored as
// compressed JSON under keys "DEBUG_<channel>_<account>_...", with an in-memory row cache.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/BaseTable.h"
#include "core/TableName.h"

// The id list of one table.
class SList {
 public:
  SList() = default;
  explicit SList(std::string name) : funcName(std::move(name)) {}

  std::string funcName;
  int countId = 0;  // the highest id handed out or stored so far
  std::vector<int> list;
};

class DBManager {
 public:
  using Key = std::optional<std::string_view>;

  static const std::string& channelId();
  static const std::string& accountId();

  static void Init();
  static void SetChannelAndAccount(std::string_view channel, std::string_view account);
  // Makes sure each table has an id list and reads the stored ones; a table whose stored list
  // cannot be read is left without one, so that nothing is stored over its rows.
  static void LoadAllSList();
  static SList* GetSList(TableName table);

  // The cached row, or else the stored one; nothing when unlisted, unreadable or not a T.
  template <class T>
  static std::shared_ptr<T> GetTable(TableName table, int id) {
    return Cast<T>(GetTable(TableNameText(table), id, Factory<T>()), table);
  }
  // The rows of the id list in order; rows that do not load are skipped.
  template <class T>
  static std::vector<std::shared_ptr<T>> GetTableList(TableName table) {
    std::vector<std::shared_ptr<T>> rows;
    if (SList* s = GetSList(table))
      for (int id : std::vector<int>(s->list))
        if (auto row = GetTable<T>(table, id)) rows.push_back(std::move(row));
    return rows;
  }
  // A fresh row read from the store (cached unless a row of that id is cached already).
  template <class T>
  static std::shared_ptr<T> Load(TableName table, int id) {
    return Cast<T>(Load(TableNameText(table), id, Factory<T>()), table);
  }
  // Loads every listed row; false when the id list is missing or empty.
  template <class T>
  static bool Load(TableName table) {
    return LoadAll(TableNameText(table), Factory<T>());
  }
  static void Load() {}
  // The stored (compressed) text of a listed row.
  static std::optional<std::string> GetString(TableName table, int id);

  // Numbers the row when its id is 0, lists and caches it; false when its table has no id
  // list or the id is already listed or cached.
  static bool Add(const std::shared_ptr<BaseTable>& t);
  // Lists and caches the row when needed, then stores it; false when it could not be stored,
  // its table has no id list or no id is left for it.
  static bool Sava(const std::shared_ptr<BaseTable>& t);
  // False when a row could not be stored (the others still are).
  static bool Save(TableName table);
  static bool Save();
  // Unlists the row and deletes its stored entry; true when it was listed and cached.
  static bool Remove(const std::shared_ptr<BaseTable>& t);
  // Empties a table: id list, stored rows and cache; false when it had no ids.
  static bool Remove(TableName table);
  // Forgets every id list and row and deletes the store's own entries (no other preference).
  static void Clear();

  static int GetGameTime();
  static bool SetGameTime(int time);

  // The key prefix followed by "_" and each given part.
  static std::string GetKey(Key a = std::nullopt, Key b = std::nullopt, Key c = std::nullopt, Key d = std::nullopt);

  // Back to the first state (tests).
  static void Reset();

 private:
  using MakeRow = std::function<std::shared_ptr<BaseTable>()>;
  template <class T>
  static MakeRow Factory() {
    return [] { return std::make_shared<T>(); };
  }
  template <class T>
  static std::shared_ptr<T> Cast(const std::shared_ptr<BaseTable>& row, TableName table) {
    auto t = std::dynamic_pointer_cast<T>(row);
    if (row && !t) WrongClass(TableNameText(table), row->id);
    return t;
  }
  static void WrongClass(std::string_view table, int id);

  static SList* GetSList(std::string_view table);
  static std::shared_ptr<BaseTable> GetTable(std::string_view table, int id, const MakeRow& make);
  static std::shared_ptr<BaseTable> Load(std::string_view table, int id, const MakeRow& make);
  static bool LoadAll(std::string_view table, const MakeRow& make);
  static bool AddRelationId(BaseTable& t);
  static bool AddTable(const std::shared_ptr<BaseTable>& t);
  static void StoreSList(const SList& s);
  static std::string RowKey(std::string_view table, int id);
};

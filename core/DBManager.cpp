/*
 * Keeps table rows in the preferences store as compressed JSON, with one id list per table that
 * decides which rows can be loaded. Init first sets the channel and account, which form the prefix
 * of the row and list keys, and then loads the id lists; rows are read later, on request, and
 * cached. Saving a row gives it an id if it has none, lists it, caches it and then writes its
 * text. The lists and the cache live in one static state that these methods share.
 */
#include "core/DBManager.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "core/ZipHelper.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/text.h"

namespace {

// These words are part of the stored keys, so changing one would make existing data unreachable.
constexpr std::string_view kIdListKey = "TABLEIDMAPKEY";
constexpr std::string_view kRowKey = "TABLEMAPKEY";
constexpr std::string_view kGameTimeKey = "gametime";

using Rows = std::map<int, std::shared_ptr<BaseTable>>;

struct State {
  std::string channelId, accountId, prefix;
  // The transparent std::less<> lets both maps be searched with a string_view without building a
  // string.
  std::map<std::string, SList, std::less<>> tableIdMap;
  std::map<std::string, Rows, std::less<>> tableMap;
};

State& S() {
  // Allocated once and not deleted, so the state stays usable while other static objects are
  // destroyed at exit.
  static auto* s = new State();
  return *s;
}

// The decompressed JSON stored under `key`, or nothing (logged) when it is unreadable.
std::optional<nlohmann::ordered_json> ReadStored(const std::string& key) {
  auto text = ZipHelper::GZipDecompressString(engine::Prefs::GetString(key));
  if (!text) {
    engine::Log::Error("DBManager: " + key + " is not compressed text");
    return std::nullopt;
  }
  auto json = engine::ParseJson<nlohmann::ordered_json>(*text);
  if (json.is_discarded() || !json.is_object()) {
    engine::Log::Error("DBManager: " + key + " is not a JSON object");
    return std::nullopt;
  }
  return json;
}

bool Store(const std::string& key, const nlohmann::ordered_json& json) {
  // Bytes that are not UTF-8 are stored as U+FFFD; the strict form would throw.
  const std::string text = json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return engine::Prefs::SetString(key, ZipHelper::GZipCompressString(text));
}

// Null means that no row of the table has been cached yet. The lookup does not create an entry.
Rows* CacheOf(std::string_view table) {
  auto it = S().tableMap.find(table);
  return it == S().tableMap.end() ? nullptr : &it->second;
}

bool Listed(const SList& s, int id) { return std::find(s.list.begin(), s.list.end(), id) != s.list.end(); }

}  // namespace

const std::string& DBManager::channelId() { return S().channelId; }
const std::string& DBManager::accountId() { return S().accountId; }

void DBManager::Init() {
  // Must come before the lists are loaded, because their keys start with the prefix set here.
  SetChannelAndAccount("qarvo", "qarvo");
  LoadAllSList();
}

void DBManager::SetChannelAndAccount(std::string_view channel, std::string_view account) {
  // Upper case makes names that differ just in ASCII case share their data. Lists and rows already
  // in memory are left as they are.
  S().channelId = engine::AsciiUpper(channel);
  S().accountId = engine::AsciiUpper(account);
  S().prefix = "DEBUG_" + S().channelId + "_" + S().accountId;
}

std::string DBManager::GetKey(Key a, Key b, Key c, Key d) {
  // Absent parts are skipped without leaving an underscore. After Init, row 7 of a table T has the
  // key DEBUG_QARVO_QARVO_TABLEMAPKEY_T_7.
  std::string key = S().prefix;
  for (const Key& part : {a, b, c, d})
    if (part) key.append("_").append(*part);
  return key;
}

std::string DBManager::RowKey(std::string_view table, int id) {
  return GetKey(kRowKey, table, std::to_string(id));
}

void DBManager::LoadAllSList() {
  for (TableName t : kTableNames) {
    std::string name(TableNameText(t));
    auto [it, created] = S().tableIdMap.try_emplace(name, name);
    SList& s = it->second;
    std::string key = GetKey(kIdListKey, name);
    // Nothing stored yet: the list stays as it is, which for a new entry means a fresh one.
    if (engine::Prefs::GetString(key).empty()) continue;
    std::optional<SList> read;
    if (auto json = ReadStored(key)) {
      try {
        // Filled apart from the live list, so a malformed value halfway through cannot leave that
        // list partly overwritten.
        read.emplace();
        // The key decides: under another table's name the list would be stored over that table's.
        read->funcName = name;
        if (auto stored = json->value("funcName", name); stored != name)
          engine::Log::Error("DBManager: id list " + key + " names the table " + stored);
        read->countId = json->value("countId", s.countId);
        read->list = json->value("list", s.list);
        // Numbering goes on above 0 and every listed id, whatever counter was stored.
        read->countId = std::max(read->countId, 0);
        // A stored counter of 3 with the ids 2 and 9 becomes 9, so the next numbered row gets 10.
        for (int id : read->list) read->countId = std::max(read->countId, id);
      } catch (const nlohmann::json::exception& e) {
        engine::Log::Error("DBManager: id list " + key + ": " + e.what());
        read.reset();
      }
    }
    // When the read failed but the list was in memory before this call, neither branch runs and
    // the earlier list stays in use.
    if (read) {
      s = std::move(*read);
    } else if (created) {
      // A fresh list would number new rows from 1 again and store them over the old ones, and
      // storing it would lose the old ids: the table stays without an id list.
      engine::Log::Error("DBManager: " + name + " is left without an id list");
      // This destroys the list that s refers to, so s must not be used afterwards.
      S().tableIdMap.erase(it);
    }
  }
}

SList* DBManager::GetSList(TableName table) { return GetSList(TableNameText(table)); }

SList* DBManager::GetSList(std::string_view table) {
  auto it = S().tableIdMap.find(table);
  return it == S().tableIdMap.end() ? nullptr : &it->second;
}

void DBManager::StoreSList(const SList& s) {
  Store(GetKey(kIdListKey, s.funcName), {{"funcName", s.funcName}, {"countId", s.countId}, {"list", s.list}});
}

std::shared_ptr<BaseTable> DBManager::GetTable(std::string_view table, int id, const MakeRow& make) {
  // The cache comes first, so repeated requests for an id share one object and see its unsaved
  // changes.
  if (Rows* rows = CacheOf(table))
    if (auto it = rows->find(id); it != rows->end()) return it->second;
  return Load(table, id, make);
}

std::shared_ptr<BaseTable> DBManager::Load(std::string_view table, int id, const MakeRow& make) {
  SList* s = GetSList(table);
  // An unlisted id gives null without a log entry; it counts as a row that does not exist.
  if (!s || !Listed(*s, id)) return nullptr;
  std::string key = RowKey(table, id);
  if (!engine::Prefs::HasKey(key)) {
    engine::Log::Error("DBManager: row " + key + " is listed but not stored");
    return nullptr;
  }
  auto json = ReadStored(key);
  if (!json) return nullptr;
  // The row is filled before it is cached, so one that cannot be read leaves nothing behind in the
  // cache.
  auto row = make();
  try {
    row->FromJson(*json);
  } catch (const std::exception& e) {
    engine::Log::Error("DBManager: row " + key + ": " + e.what());
    return nullptr;
  }
  if (row->id != id) {
    // The key decides: saving the row under the id of its text would overwrite another row.
    engine::Log::Error("DBManager: row " + key + " names the id " + std::to_string(row->id));
    row->id = id;
  }
  // A row already cached under this id is kept, so LoadAll does not replace objects that callers
  // may hold.
  S().tableMap[std::string(table)].try_emplace(id, row);
  return row;
}

bool DBManager::LoadAll(std::string_view table, const MakeRow& make) {
  SList* s = GetSList(table);
  if (!s || s->list.empty()) return false;
  // Walks a copy, so the loop stays valid if creating or filling a row changes the id list. Rows
  // that cannot be read are skipped, and the result is still true.
  for (int id : std::vector<int>(s->list)) Load(table, id, make);
  return true;
}

std::optional<std::string> DBManager::GetString(TableName table, int id) {
  SList* s = GetSList(table);
  if (!s || !Listed(*s, id)) return std::nullopt;
  // This is the text as stored, still compressed, not the row's JSON.
  return engine::Prefs::GetString(RowKey(TableNameText(table), id));
}

// True just when the id is newly listed. With a counter of 4, a row with id 0 gets 5; an explicit
// id of 20 then raises the counter to 20, and the next row gets 21.
bool DBManager::AddRelationId(BaseTable& t) {
  SList* s = GetSList(t.tableName());
  if (!s) return false;
  if (t.id == 0) {
    // Adding 1 to INT_MAX would overflow, which is undefined for a signed int.
    if (s->countId == INT_MAX) {
      engine::Log::Error("DBManager: " + s->funcName + " has no id left to hand out");
      return false;
    }
    t.id = s->countId + 1;
  }
  if (Listed(*s, t.id)) return false;
  s->list.push_back(t.id);
  // Explicit ids raise the counter too, so a later numbered row never takes a used id.
  s->countId = std::max(s->countId, t.id);
  StoreSList(*s);
  return true;
}

bool DBManager::AddTable(const std::shared_ptr<BaseTable>& t) {
  return S().tableMap[t->tableName()].try_emplace(t->id, t).second;
}

bool DBManager::Add(const std::shared_ptr<BaseTable>& t) {
  if (!t) return false;
  // This writes the id list but not the row's own text, which Sava stores.
  return AddRelationId(*t) && AddTable(t);
}

bool DBManager::Sava(const std::shared_ptr<BaseTable>& t) {
  if (!t) {
    engine::Log::Error("DBManager.Sava: no row");
    return false;
  }
  if (!GetSList(t->tableName())) {
    engine::Log::Error("DBManager.Sava: " + t->tableName() + " has no id list");
    return false;
  }
  // The result is ignored because false is also the normal answer for a row that is already
  // listed, as when saving it again.
  AddRelationId(*t);
  if (t->id == 0) return false;  // not numbered: it would share the entry of every such row
  AddTable(t);
  return Store(RowKey(t->tableName(), t->id), t->ToJson());
}

bool DBManager::Save(TableName table) {
  Rows* rows = CacheOf(TableNameText(table));
  if (!rows) return true;
  bool stored = true;
  // Sava stands before the && so that it still runs after an earlier row has failed. The loop uses
  // a copy because Sava may add to the cache.
  for (const auto& [id, row] : Rows(*rows)) stored = Sava(row) && stored;
  return stored;
}

bool DBManager::Save() {
  auto tables = S().tableMap;  // a copy: storing walks the cache
  bool stored = true;
  for (const auto& [name, rows] : tables)
    for (const auto& [id, row] : rows) stored = Sava(row) && stored;
  return stored;
}

bool DBManager::Remove(const std::shared_ptr<BaseTable>& t) {
  if (!t) return false;
  const std::string table = t->tableName();
  SList* s = GetSList(table);
  if (!s) return false;
  auto it = std::find(s->list.begin(), s->list.end(), t->id);
  if (it == s->list.end()) return false;
  s->list.erase(it);
  StoreSList(*s);
  engine::Prefs::DeleteKey(RowKey(table, t->id));
  Rows* rows = CacheOf(table);
  // False here means just that the row was not cached; its list entry and stored text have been
  // removed by now.
  return rows && rows->erase(t->id) > 0;
}

bool DBManager::Remove(TableName table) {
  const std::string name(TableNameText(table));
  SList* s = GetSList(name);
  if (!s || s->list.empty()) return false;
  for (int id : s->list) engine::Prefs::DeleteKey(RowKey(name, id));
  s->list.clear();
  StoreSList(*s);
  if (Rows* rows = CacheOf(name)) {
    // Covers cached rows whose ids are not in the list, which the loop above did not reach.
    for (const auto& [id, row] : *rows) engine::Prefs::DeleteKey(RowKey(name, id));
    rows->clear();
  }
  return true;
}

void DBManager::Clear() {
  // With the id lists gone, Sava refuses rows until LoadAllSList has run again.
  S().tableIdMap.clear();
  S().tableMap.clear();
  // The closing underscore limits the match to complete key words. Just the current channel and
  // account are cleared, since GetKey puts their prefix in front.
  const std::string idLists = GetKey(kIdListKey) + "_";
  const std::string rows = GetKey(kRowKey) + "_";
  for (const auto& key : engine::Prefs::Keys())
    if (key.starts_with(idLists) || key.starts_with(rows)) engine::Prefs::DeleteKey(key);
}

// The key has no prefix, so the value is shared by all accounts and survives Clear.
int DBManager::GetGameTime() { return engine::Prefs::GetInt(kGameTimeKey); }
bool DBManager::SetGameTime(int time) { return engine::Prefs::SetInt(kGameTimeKey, time); }

void DBManager::WrongClass(std::string_view table, int id) {
  engine::Log::Error("DBManager: row " + std::to_string(id) + " of " + std::string(table) + " is of another class");
}

// Empties the memory and leaves the stored data alone. The prefix is emptied too, so Init or
// SetChannelAndAccount has to run before keys are built again.
void DBManager::Reset() { S() = State{}; }

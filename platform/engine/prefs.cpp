#include "platform/engine/prefs.h"

#include <sqlite3.h>

#include <map>
#include <variant>

#include "platform/engine/log.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
  std::map<std::string, Value, std::less<>> values;
  sqlite3* db = nullptr;
};

Store& S() {
  static auto* s = new Store();
  return *s;
}

bool Exec(sqlite3* db, const char* sql, std::string* error) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  if (error) *error = msg ? msg : "unknown error";
  sqlite3_free(msg);
  return false;
}

void Persist(std::string_view key, const Value* value) {
  sqlite3* db = S().db;
  if (!db) return;
  sqlite3_stmt* st = nullptr;
  const char* sql = value ? "INSERT OR REPLACE INTO prefs(key, kind, ivalue, fvalue, svalue) VALUES(?,?,?,?,?)"
                          : "DELETE FROM prefs WHERE key = ?";
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    Log::Error(std::string("preferences: ") + sqlite3_errmsg(db));
    return;
  }
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (value) {
    sqlite3_bind_int(st, 2, static_cast<int>(value->index()));
    if (auto* i = std::get_if<int>(value)) sqlite3_bind_int(st, 3, *i);
    if (auto* f = std::get_if<float>(value)) sqlite3_bind_double(st, 4, *f);
    if (auto* s = std::get_if<std::string>(value))
      sqlite3_bind_text(st, 5, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
  }
  if (sqlite3_step(st) != SQLITE_DONE) Log::Error(std::string("preferences: ") + sqlite3_errmsg(db));
  sqlite3_finalize(st);
}

void Set(std::string_view key, Value v) {
  auto& m = S().values;
  auto it = m.find(key);
  if (it == m.end()) {
    it = m.emplace(std::string(key), std::move(v)).first;
  } else if (it->second == v) {
    return;
  } else {
    it->second = std::move(v);
  }
  Persist(key, &it->second);
}

}  // namespace

bool Prefs::Open(const std::string& path, std::string* error) {
  Close();
  S().values.clear();
  sqlite3* db = nullptr;
  std::string err;
  auto fail = [&](std::string why) {
    if (db) sqlite3_close(db);
    if (error) *error = "preferences store " + path + ": " + why;
    return false;
  };
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return fail(db ? sqlite3_errmsg(db) : "cannot open");
  sqlite3_busy_timeout(db, 2000);
  // Reading the schema first detects a file that is not a database before anything is written.
  if (!Exec(db, "SELECT count(*) FROM sqlite_master", &err)) return fail(err);
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
    return fail(sqlite3_errmsg(db));
  bool ok = sqlite3_step(check) == SQLITE_ROW &&
            std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
  sqlite3_finalize(check);
  if (!ok) return fail("the file is damaged");
  if (!Exec(db, "PRAGMA journal_mode=WAL", &err) || !Exec(db, "PRAGMA synchronous=NORMAL", &err) ||
      !Exec(db,
            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, "
            "ivalue INTEGER, fvalue REAL, svalue TEXT)",
            &err))
    return fail(err);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, kind, ivalue, fvalue, svalue FROM prefs", -1, &st, nullptr) != SQLITE_OK)
    return fail(sqlite3_errmsg(db));
  auto& m = S().values;
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    switch (sqlite3_column_int(st, 1)) {
      case 0: m[key] = sqlite3_column_int(st, 2); break;
      case 1: m[key] = static_cast<float>(sqlite3_column_double(st, 3)); break;
      default: {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 4));
        m[key] = std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, 4)));
      }
    }
  }
  sqlite3_finalize(st);
  S().db = db;
  return true;
}

void Prefs::UseMemory() {
  Close();
  S().values.clear();
}

void Prefs::Close() {
  if (S().db) sqlite3_close(S().db);
  S().db = nullptr;
}

bool Prefs::persistent() { return S().db != nullptr; }

int Prefs::GetInt(std::string_view key, int defaultValue) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return defaultValue;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return defaultValue;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
  auto it = S().values.find(key);
  if (it != S().values.end())
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string(defaultValue);
}

void Prefs::SetInt(std::string_view key, int value) { Set(key, value); }
void Prefs::SetFloat(std::string_view key, float value) { Set(key, value); }
void Prefs::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool Prefs::HasKey(std::string_view key) { return S().values.find(key) != S().values.end(); }

void Prefs::DeleteKey(std::string_view key) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return;
  S().values.erase(it);
  Persist(key, nullptr);
}

void Prefs::DeleteAll() {
  S().values.clear();
  if (S().db) Exec(S().db, "DELETE FROM prefs", nullptr);
}

std::vector<std::string> Prefs::Keys() {
  std::vector<std::string> keys;
  for (auto& [k, v] : S().values) keys.push_back(k);
  return keys;
}

}  // namespace engine

#include "platform/engine/prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <variant>

#include "platform/engine/log.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;
// A change for the store file: the new value, or none for a deleted key.
using Change = std::optional<Value>;

struct Store {
  std::map<std::string, Value, std::less<>> values;  // what reads give, waiting changes included
  std::map<std::string, Change, std::less<>> waiting;  // changes the file does not hold yet
  bool clearFirst = false;  // every row is deleted before `waiting` is written
  bool failed = false;      // the last attempt could not write (logged once)
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  int attemptMs = 4;
  int closeMs = 2000;
  bool checkIndexes = true;
};

Store& S() {
  static auto* s = new Store();
  return *s;
}

#define TORVESSA_PREFS_SCHEMA                                                             \
  "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, " \
  "ivalue INTEGER, fvalue REAL, svalue TEXT)"
constexpr const char* kSchema = TORVESSA_PREFS_SCHEMA;
constexpr const char* kCreateSchema = "BEGIN; " TORVESSA_PREFS_SCHEMA "; COMMIT";
#undef TORVESSA_PREFS_SCHEMA

// Every open rebuilds the log's index from all the log's frames (the log is kept at close), so
// start-up grows with the log: it is folded into the file (two syncs) once it holds 64 pages,
// and cut back to that size, instead of at SQLite's default of 1,000 pages.
constexpr int kLogBoundPages = 64;
constexpr long long kLogBoundBytes = 66 * 4096;  // its frames of a 4 KiB page and their headers, rounded up
static_assert(kLogBoundBytes >= 32 + kLogBoundPages * (4096 + 24));
std::string LogBoundPragmas() {
  return "PRAGMA wal_autocheckpoint=" + std::to_string(kLogBoundPages) +
         "; PRAGMA journal_size_limit=" + std::to_string(kLogBoundBytes);
}

long long LogBytes(const std::string& path) {
  struct stat st {};
  return ::stat((path + "-wal").c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

bool Exec(sqlite3* db, const char* sql, std::string* error) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  if (error) *error = msg ? msg : "unknown error";
  sqlite3_free(msg);
  return false;
}

// Stores the value under the key, or deletes the key when there is none.
bool Write(std::string_view key, const Change& change, std::string& why) {
  Store& s = S();
  sqlite3_stmt* st = change ? s.upsert : s.remove;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (change) {
    sqlite3_bind_int(st, 2, static_cast<int>(change->index()));
    if (auto* i = std::get_if<int>(&*change)) sqlite3_bind_int(st, 3, *i);
    if (auto* f = std::get_if<float>(&*change)) sqlite3_bind_double(st, 4, *f);
    if (auto* t = std::get_if<std::string>(&*change))
      sqlite3_bind_text(st, 5, t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
  }
  const bool ok = sqlite3_step(st) == SQLITE_DONE;
  if (!ok) why = sqlite3_errmsg(s.db);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return ok;
}

// Writes every waiting change in one transaction, waiting for another connection's lock as
// long as the busy timeout says; true once the file holds them all.
bool WriteWaiting(std::string& why) {
  Store& s = S();
  if (!s.db || (!s.clearFirst && s.waiting.empty())) return true;
  bool ok = Exec(s.db, "BEGIN IMMEDIATE", &why);
  if (ok && s.clearFirst) ok = Exec(s.db, "DELETE FROM prefs", &why);
  for (auto it = s.waiting.begin(); ok && it != s.waiting.end(); ++it) ok = Write(it->first, it->second, why);
  if (ok) ok = Exec(s.db, "COMMIT", &why);
  if (!ok && !sqlite3_get_autocommit(s.db)) Exec(s.db, "ROLLBACK", nullptr);
  if (!ok) return false;
  s.waiting.clear();
  s.clearFirst = false;
  return true;
}

// One attempt at the waiting changes, logged when it fails after a success and when it
// succeeds after a failure.
bool Attempt() {
  Store& s = S();
  std::string why;
  const size_t count = s.waiting.size() + (s.clearFirst ? 1 : 0);
  if (WriteWaiting(why)) {
    if (std::exchange(s.failed, false)) Log::Info("preferences: the changes that waited are stored");
    return true;
  }
  if (!std::exchange(s.failed, true))
    Log::Warning("preferences: " + std::to_string(count) + " change(s) wait for the store: " + why);
  return false;
}

bool Waits(std::string_view key) { return S().clearFirst || S().waiting.find(key) != S().waiting.end(); }

// Takes the change at once and writes it, unless an earlier attempt failed: then it waits for
// the next attempt of the frame loop.
bool Take(std::string_view key, Change change) {
  Store& s = S();
  auto it = s.values.find(key);
  const bool same = change ? it != s.values.end() && it->second == *change : it == s.values.end();
  if (same && !Waits(key)) return true;
  if (!same) {
    if (!change)
      s.values.erase(it);
    else if (it == s.values.end())
      s.values.emplace(std::string(key), *change);
    else
      it->second = *change;
    if (s.db) s.waiting.insert_or_assign(std::string(key), std::move(change));
  }
  return !s.db || (!s.failed && Attempt());
}

// Finalizes the statements and drops the waiting changes.
void Release(Store& s) {
  sqlite3_finalize(s.upsert);
  sqlite3_finalize(s.remove);
  s.upsert = s.remove = nullptr;
  s.waiting.clear();
  s.clearFirst = false;
  s.failed = false;
}

std::string Errno() { return std::strerror(errno); }

// Creates the folder (its parents as usual, itself private) when it is missing.
bool EnsurePrivateFolder(const std::filesystem::path& folder, std::string& why) {
  if (folder.empty()) return true;
  std::error_code ec;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    why = "cannot create the folder: " + Errno();
    return false;
  }
  return true;
}

bool SyncPath(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Builds a new store beside `path` (schema in one transaction, no sync until it is whole) and
// links it into place, so the store file is either complete or absent and never replaced. The
// new file needs no journal (it is thrown away unless whole) and is switched to WAL last, which
// only marks its header: no journal, log or index file is made and removed on the way.
bool Create(const std::string& path, std::string& why) {
  const std::filesystem::path where(path);
  if (!EnsurePrivateFolder(where.parent_path(), why)) return false;
  const std::string tmp = path + ".new" + std::to_string(::getpid());
  ::unlink(tmp.c_str());  // left by an earlier run that stopped while creating
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = "cannot create: " + Errno();
    return false;
  }
  ::close(fd);
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            Exec(db, "PRAGMA synchronous=OFF", &why) && Exec(db, "PRAGMA journal_mode=OFF", &why) &&
            Exec(db, kCreateSchema, &why) && Exec(db, "PRAGMA journal_mode=WAL", &why);
  if (db && !ok && why.empty()) why = sqlite3_errmsg(db);
  ok = sqlite3_close(db) == SQLITE_OK && ok;
  if (ok && !SyncPath(tmp, O_RDONLY)) {
    why = "cannot write: " + Errno();
    ok = false;
  }
  if (ok && ::link(tmp.c_str(), path.c_str()) != 0 && errno != EEXIST) {  // EEXIST: made meanwhile
    why = "cannot store: " + Errno();
    ok = false;
  }
  ::unlink(tmp.c_str());
  if (ok) SyncPath(where.has_parent_path() ? where.parent_path().string() : ".", O_RDONLY | O_DIRECTORY);
  return ok;
}

// A store file that exists must be a non-empty regular file; it is made private to the user.
bool CheckFile(const std::string& path, const struct stat& st, std::string& why) {
  if (!S_ISREG(st.st_mode)) {
    why = "not a file";
    return false;
  }
  if (st.st_size == 0) {
    why = "the file is empty (damaged)";
    return false;
  }
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), st.st_mode & 0700) != 0) {
    why = "cannot make the file private: " + Errno();
    return false;
  }
  return true;
}

// Whether a check pragma finds nothing wrong.
bool Passes(sqlite3* db, const char* pragma) {
  sqlite3_stmt* check = nullptr;
  bool ok = sqlite3_prepare_v2(db, pragma, -1, &check, nullptr) == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW &&
            std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
  sqlite3_finalize(check);
  return ok;
}

enum class Damage { None, Indexes, Rows };

// The quick check reads every page and row but does not compare an index with its table; the
// integrity check does. Only the second one passes on a sound store, so the first one then
// tells damaged indexes (rebuilt from the rows) from damaged rows or pages (refused).
Damage Examine(sqlite3* db, bool indexes) {
  if (indexes && Passes(db, "PRAGMA integrity_check(1)")) return Damage::None;
  if (!Passes(db, "PRAGMA quick_check(1)")) return Damage::Rows;
  return indexes ? Damage::Indexes : Damage::None;
}

// Reads every row into `values`, in the order of the rows themselves (no index), so that of two
// rows under one key (let in by a damaged key index) the newer one is taken.
bool ReadAll(sqlite3* db, std::map<std::string, Value, std::less<>>& values) {
  sqlite3_stmt* read = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, kind, ivalue, fvalue, svalue FROM prefs NOT INDEXED", -1, &read,
                         nullptr) != SQLITE_OK)
    return false;
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(read, 0)));
    switch (sqlite3_column_int(read, 1)) {
      case 0: values[key] = sqlite3_column_int(read, 2); break;
      case 1: values[key] = static_cast<float>(sqlite3_column_double(read, 3)); break;
      default: {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(read, 4));
        values[key] = std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(read, 4)));
      }
    }
  }
  sqlite3_finalize(read);
  return rc == SQLITE_DONE;
}

// Before SQLite's first use in the process: no page cache set out up front for each connection
// (20 pages, each one written to), as the store has only a few pages.
void ConfigureSqlite() {
  // Refused once SQLite runs: no harm.
  [[maybe_unused]] static const int configured = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
}

}  // namespace

bool Prefs::Open(const std::string& path, std::string* error) {
  ConfigureSqlite();
  Close();
  Store& s = S();
  s.values.clear();
  sqlite3* db = nullptr;
  std::string err;
  bool hadLog = false;
  auto fail = [&](std::string why) {
    if (db) {
      // A log file that this open made goes at close with its index file, unless another
      // connection still uses them; it holds no committed change but a rebuild's.
      if (!hadLog) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
      if (s.db == db) Release(s);
      s.db = nullptr;
      s.values.clear();
      sqlite3_close(db);
    }
    if (error) *error = "preferences store " + path + ": " + why;
    return false;
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail(Errno());
    if (!Create(path, err)) return fail(err);
    if (::stat(path.c_str(), &st) != 0) return fail(Errno());
  }
  if (!CheckFile(path, st, err)) return fail(err);
  hadLog = ::access((path + "-wal").c_str(), F_OK) == 0;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return fail(db ? sqlite3_errmsg(db) : "cannot open");
  sqlite3_busy_timeout(db, s.closeMs);
  // The log is kept at close instead of being folded into the file with two syncs: the next
  // open reads it, and it is folded in when it grows.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // Reading the schema first detects a file that is not a database before anything is written.
  if (!Exec(db, "SELECT count(*) FROM sqlite_master", &err)) return fail(err);
  const Damage damage = Examine(db, s.checkIndexes);
  if (damage == Damage::Rows) return fail("the file is damaged");
  if (!Exec(db, "PRAGMA journal_mode=WAL", &err) || !Exec(db, "PRAGMA synchronous=NORMAL", &err) ||
      !Exec(db, LogBoundPragmas().c_str(), &err) || !Exec(db, kSchema, &err))
    return fail(err);
  // A log past the bound (left by a store kept without it) is folded in once; busy when
  // another connection reads it, and then it is left for a later open.
  if (LogBytes(path) > kLogBoundBytes) sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  if (!ReadAll(db, s.values)) return fail(sqlite3_errmsg(db));
  if (sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO prefs(key, kind, ivalue, fvalue, svalue) VALUES(?,?,?,?,?)",
                         -1, SQLITE_PREPARE_PERSISTENT, &s.upsert, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db, "DELETE FROM prefs WHERE key = ?", -1, SQLITE_PREPARE_PERSISTENT, &s.remove,
                         nullptr) != SQLITE_OK) {
    const std::string why = sqlite3_errmsg(db);
    Release(s);
    return fail(why);
  }
  s.db = db;
  if (damage == Damage::Indexes) {
    // The rows are sound: the store is written again from them (one row per key, the newer one
    // where a damaged key index let in two), which builds every index anew.
    s.clearFirst = true;
    for (const auto& [key, value] : s.values) s.waiting.emplace(key, value);
    if (!WriteWaiting(err)) return fail("an index does not match the rows and cannot be rebuilt: " + err);
    if (Examine(db, true) != Damage::None) return fail("the file is damaged");
    Log::Warning("preferences store " + path + ": an index did not match the rows; rebuilt from the rows");
  }
  sqlite3_busy_timeout(db, s.attemptMs);
  return true;
}

void Prefs::UseMemory() {
  Close();
  S() = Store();
}

void Prefs::Close() {
  Store& s = S();
  if (s.db && (s.clearFirst || !s.waiting.empty())) {
    sqlite3_busy_timeout(s.db, s.closeMs);
    std::string why, keys;
    for (const auto& [key, change] : s.waiting) keys += (keys.empty() ? "" : ", ") + key;
    if (s.clearFirst) keys += keys.empty() ? "(deleting every key)" : " (after deleting every key)";
    if (!WriteWaiting(why)) Log::Error("preferences: lost at close, not stored: " + keys + ": " + why);
  }
  Release(s);
  if (s.db) sqlite3_close(s.db);
  s.db = nullptr;
}

bool Prefs::persistent() { return S().db != nullptr; }

void Prefs::SetBusyTimeout(int attemptMilliseconds, int closeMilliseconds) {
  Store& s = S();
  s.attemptMs = attemptMilliseconds;
  s.closeMs = closeMilliseconds;
  if (s.db) sqlite3_busy_timeout(s.db, attemptMilliseconds);
}

void Prefs::SetCheckIndexes(bool check) { S().checkIndexes = check; }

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

bool Prefs::SetInt(std::string_view key, int value) { return Take(key, value); }
bool Prefs::SetFloat(std::string_view key, float value) { return Take(key, value); }
bool Prefs::SetString(std::string_view key, std::string_view value) { return Take(key, std::string(value)); }

bool Prefs::HasKey(std::string_view key) { return S().values.find(key) != S().values.end(); }

bool Prefs::DeleteKey(std::string_view key) { return Take(key, std::nullopt); }

bool Prefs::DeleteAll() {
  Store& s = S();
  s.values.clear();
  if (!s.db) return true;
  s.waiting.clear();
  s.clearFirst = true;
  return !s.failed && Attempt();
}

bool Prefs::Save() { return Attempt(); }

std::vector<std::string> Prefs::Keys() {
  std::vector<std::string> keys;
  for (auto& [k, v] : S().values) keys.push_back(k);
  return keys;
}

}  // namespace engine

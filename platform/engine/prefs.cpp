#include "platform/engine/prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <variant>

#include "platform/engine/log.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

constexpr int kAttempts = 3;

struct Store {
  std::map<std::string, Value, std::less<>> values;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  int busyTimeoutMs = 2000;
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

bool Exec(sqlite3* db, const char* sql, std::string* error) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  if (error) *error = msg ? msg : "unknown error";
  sqlite3_free(msg);
  return false;
}

bool Busy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Runs a prepared write to its end, trying again while another connection holds the lock;
// `what` names the change in the log line of a failure.
bool Run(sqlite3_stmt* st, std::string_view what) {
  int rc = SQLITE_OK;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc == SQLITE_DONE || !Busy(rc)) break;
  }
  sqlite3_clear_bindings(st);
  if (rc == SQLITE_DONE) return true;
  Log::Error("preferences: " + std::string(what) + " could not be stored: " + sqlite3_errstr(rc));
  return false;
}

bool ExecWithRetry(sqlite3* db, const char* sql, std::string_view what) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    Log::Error("preferences: " + std::string(sqlite3_errmsg(db)));
    return false;
  }
  const bool ok = Run(st, what);
  sqlite3_finalize(st);
  return ok;
}

// Stores the value (or deletes the key when there is none); true once the store holds it.
bool Persist(std::string_view key, const Value* value) {
  Store& s = S();
  if (!s.db) return true;
  sqlite3_stmt* st = value ? s.upsert : s.remove;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (value) {
    sqlite3_bind_int(st, 2, static_cast<int>(value->index()));
    if (auto* i = std::get_if<int>(value)) sqlite3_bind_int(st, 3, *i);
    if (auto* f = std::get_if<float>(value)) sqlite3_bind_double(st, 4, *f);
    if (auto* t = std::get_if<std::string>(value))
      sqlite3_bind_text(st, 5, t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
  }
  return Run(st, key);
}

bool Set(std::string_view key, Value v) {
  auto& m = S().values;
  auto it = m.find(key);
  if (it != m.end() && it->second == v) return true;
  if (!Persist(key, &v)) return false;
  if (it == m.end())
    m.emplace(std::string(key), std::move(v));
  else
    it->second = std::move(v);
  return true;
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
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail(Errno());
    if (!Create(path, err)) return fail(err);
    if (::stat(path.c_str(), &st) != 0) return fail(Errno());
  }
  if (!CheckFile(path, st, err)) return fail(err);
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return fail(db ? sqlite3_errmsg(db) : "cannot open");
  sqlite3_busy_timeout(db, S().busyTimeoutMs);
  // The log is kept at close instead of being folded into the file with two syncs: the next
  // open reads it, and it is folded in when it grows.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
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
      !Exec(db, kSchema, &err))
    return fail(err);
  sqlite3_stmt* read = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, kind, ivalue, fvalue, svalue FROM prefs", -1, &read, nullptr) != SQLITE_OK)
    return fail(sqlite3_errmsg(db));
  auto& m = S().values;
  while (sqlite3_step(read) == SQLITE_ROW) {
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(read, 0)));
    switch (sqlite3_column_int(read, 1)) {
      case 0: m[key] = sqlite3_column_int(read, 2); break;
      case 1: m[key] = static_cast<float>(sqlite3_column_double(read, 3)); break;
      default: {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(read, 4));
        m[key] = std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(read, 4)));
      }
    }
  }
  sqlite3_finalize(read);
  Store& s = S();
  if (sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO prefs(key, kind, ivalue, fvalue, svalue) VALUES(?,?,?,?,?)",
                         -1, SQLITE_PREPARE_PERSISTENT, &s.upsert, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db, "DELETE FROM prefs WHERE key = ?", -1, SQLITE_PREPARE_PERSISTENT, &s.remove,
                         nullptr) != SQLITE_OK) {
    const std::string why = sqlite3_errmsg(db);
    sqlite3_finalize(s.upsert);
    sqlite3_finalize(s.remove);
    s.upsert = s.remove = nullptr;
    m.clear();
    return fail(why);
  }
  s.db = db;
  return true;
}

void Prefs::UseMemory() {
  Close();
  S().values.clear();
}

void Prefs::Close() {
  Store& s = S();
  sqlite3_finalize(s.upsert);
  sqlite3_finalize(s.remove);
  s.upsert = s.remove = nullptr;
  if (s.db) sqlite3_close(s.db);
  s.db = nullptr;
}

bool Prefs::persistent() { return S().db != nullptr; }

void Prefs::SetBusyTimeout(int milliseconds) {
  S().busyTimeoutMs = milliseconds;
  if (S().db) sqlite3_busy_timeout(S().db, milliseconds);
}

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

bool Prefs::SetInt(std::string_view key, int value) { return Set(key, value); }
bool Prefs::SetFloat(std::string_view key, float value) { return Set(key, value); }
bool Prefs::SetString(std::string_view key, std::string_view value) { return Set(key, std::string(value)); }

bool Prefs::HasKey(std::string_view key) { return S().values.find(key) != S().values.end(); }

bool Prefs::DeleteKey(std::string_view key) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return true;
  if (!Persist(key, nullptr)) return false;
  S().values.erase(it);
  return true;
}

bool Prefs::DeleteAll() {
  if (S().db && !ExecWithRetry(S().db, "DELETE FROM prefs", "clearing every preference")) return false;
  S().values.clear();
  return true;
}

std::vector<std::string> Prefs::Keys() {
  std::vector<std::string> keys;
  for (auto& [k, v] : S().values) keys.push_back(k);
  return keys;
}

}  // namespace engine

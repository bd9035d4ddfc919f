/*
 * Opens its own SQLite connections to a store file: one lives as long as a lock object and holds a
 * write transaction, the other exists for a single read of one key.
 */
#include "tests/support/store_file.h"

#include <utility>

namespace testsupport {

StoreLock::StoreLock(const std::string& path) {
  sqlite3_open(path.c_str(), &db_);
  locked_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

StoreLock::~StoreLock() {
  Release();
  sqlite3_close(db_);
}

void StoreLock::Release() {
  // The flag is cleared before COMMIT is sent, so a second Release, or the destructor after an
  // explicit one, ends no transaction twice.
  if (std::exchange(locked_, false)) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

std::vector<std::string> StoredValues(const std::string& path, const std::string& key) {
  std::vector<std::string> found;
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT coalesce(svalue, ivalue, fvalue) FROM prefs NOT INDEXED WHERE key = ?", -1, &st,
                         nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      // SQLite gives a null pointer when all three value columns are NULL; such a row still
      // counts, as an empty string.
      found.emplace_back(text ? text : "");
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return found;
}

}  // namespace testsupport

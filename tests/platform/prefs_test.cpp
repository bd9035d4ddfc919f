#include "platform/engine/prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fixture.h"
#include "tests/support/store_file.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using testsupport::StoredValues;
using testsupport::StoreLock;

class PrefsStore : public testsupport::EngineTest {
 protected:
  std::string Path() { return TempDir() + "/prefs.db"; }
};

// Runs SQL on a connection of its own; closing it as the last connection folds the log into
// the file and removes the log and index files.
void Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* msg = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "") << "\n" << sql;
  sqlite3_free(msg);
  sqlite3_close(db);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// The root page of a table or index, or 0.
int RootPage(const std::string& path, const std::string& name) {
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  int root = 0;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) root = sqlite3_column_int(st, 0);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return root;
}

// Damages the key index of a closed store the way a bad sector or a stray write can: the index
// loses the entry of `key` while its row stays. A partial index over the other keys takes the
// place of the key index, and the full one is dropped under the partial one's name.
void DropFromKeyIndex(const std::string& path, const std::string& key) {
  Sql(path, "CREATE UNIQUE INDEX damage ON prefs(key) WHERE key <> '" + key + "'");
  const int full = RootPage(path, "sqlite_autoindex_prefs_1"), partial = RootPage(path, "damage");
  ASSERT_TRUE(full > 0 && partial > 0);
  Sql(path, "PRAGMA writable_schema=ON; UPDATE sqlite_master SET rootpage = " + std::to_string(partial) +
                " WHERE name = 'sqlite_autoindex_prefs_1'; UPDATE sqlite_master SET rootpage = " +
                std::to_string(full) + " WHERE name = 'damage'");
  Sql(path, "DROP INDEX damage");
}

// Overwrites the page header of the table's first page of a closed store: its rows cannot be
// read any more, while the schema still can.
void DamageRows(const std::string& path) {
  const long root = RootPage(path, "prefs");  // its connection folds the log into the file
  ASSERT_GT(root, 0);
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  unsigned char size[2];
  file.seekg(16);
  file.read(reinterpret_cast<char*>(size), 2);
  const long pageSize = size[0] << 8 | size[1];
  file.seekp((root - 1) * pageSize + 1);
  const char junk[8] = {'\x7f', '\x7f', '\x7f', '\x7f', '\x7f', '\x7f', '\x7f', '\x7f'};
  file.write(junk, sizeof junk);
}

TEST_F(PrefsStore, WritesThroughAndReopens) {
  const std::string path = Path();
  ASSERT_TRUE(engine::Prefs::Open(path));
  EXPECT_TRUE(engine::Prefs::SetInt("a", 3));
  EXPECT_TRUE(engine::Prefs::SetFloat("b", 1.5f));
  EXPECT_TRUE(engine::Prefs::SetString("名字", "值"));
  EXPECT_TRUE(engine::Prefs::SetInt("gone", 1));
  EXPECT_TRUE(engine::Prefs::DeleteKey("gone"));
  EXPECT_EQ(StoredValues(path, "a"), Lines{"3"}) << "in the file before the store closes";
  engine::Prefs::Close();
  ASSERT_TRUE(engine::Prefs::Open(path));
  EXPECT_EQ(engine::Prefs::GetInt("a"), 3);
  EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("b"), 1.5f);
  EXPECT_EQ(engine::Prefs::GetString("名字"), "值");
  EXPECT_FALSE(engine::Prefs::HasKey("gone"));
  // A value of another kind reads as the default.
  EXPECT_EQ(engine::Prefs::GetInt("b", -1), -1);
  engine::Prefs::Close();
}

TEST_F(PrefsStore, ACorruptFileIsReportedAndLeftUntouched) {
  const std::string path = Path();
  const std::string junk = "this is not a database, but somebody's data";
  { std::ofstream(path, std::ios::binary) << junk; }
  std::string error;
  EXPECT_FALSE(engine::Prefs::Open(path, &error));
  EXPECT_NE(error.find(path), std::string::npos);
  EXPECT_FALSE(engine::Prefs::persistent());
  EXPECT_EQ(ReadFile(path), junk);
}

TEST_F(PrefsStore, AnEmptyFileIsADamagedStore) {
  const std::string path = Path();
  { std::ofstream(path, std::ios::binary); }
  std::string error;
  EXPECT_FALSE(engine::Prefs::Open(path, &error));
  EXPECT_NE(error.find(path), std::string::npos);
  EXPECT_NE(error.find("empty"), std::string::npos) << error;
  EXPECT_FALSE(engine::Prefs::persistent());
  EXPECT_EQ(fs::file_size(path), 0u) << "left as it is";
}

TEST_F(PrefsStore, TheStoreAndItsFolderArePrivate) {
  const std::string folder = TempDir() + "/data/torvessa", path = folder + "/prefs.db";
  ASSERT_TRUE(engine::Prefs::Open(path));
  EXPECT_TRUE(engine::Prefs::SetString("k", "v"));
  EXPECT_EQ(Mode(folder), 0700);
  EXPECT_EQ(Mode(path), 0600);
  EXPECT_EQ(Mode(path + "-wal"), 0600);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"prefs.db", "prefs.db-shm", "prefs.db-wal"})) << "no file left from creating";
  engine::Prefs::Close();

  // An existing store that others could read is made private when opened.
  ::chmod(path.c_str(), 0644);
  ASSERT_TRUE(engine::Prefs::Open(path));
  EXPECT_EQ(Mode(path), 0600);
  EXPECT_EQ(engine::Prefs::GetString("k"), "v");
  engine::Prefs::Close();
}

TEST_F(PrefsStore, AChangeTheFileCannotTakeYetIsKeptAndWrittenByTheFrameLoop) {
  const std::string path = Path();
  ASSERT_TRUE(engine::Prefs::Open(path));
  ASSERT_TRUE(engine::Prefs::SetInt("a", 1));
  ASSERT_TRUE(engine::Prefs::SetInt("gone", 1));
  StoreLock lock(path);
  ASSERT_TRUE(lock.locked());
  EXPECT_FALSE(engine::Prefs::SetInt("a", 2));
  EXPECT_FALSE(engine::Prefs::SetString("b", "new"));
  EXPECT_FALSE(engine::Prefs::DeleteKey("gone"));
  EXPECT_FALSE(engine::Prefs::SetInt("a", 2)) << "the same value, still not in the file";
  EXPECT_FALSE(engine::Prefs::SetInt("a", 3)) << "a later change of the key replaces the waiting one";
  // Reads give the changes at once; the file still holds the old rows.
  EXPECT_EQ(engine::Prefs::GetInt("a"), 3);
  EXPECT_EQ(engine::Prefs::GetString("b"), "new");
  EXPECT_FALSE(engine::Prefs::HasKey("gone"));
  EXPECT_EQ(StoredValues(path, "a"), Lines{"1"});
  Frames(3);
  EXPECT_EQ(StoredValues(path, "a"), Lines{"1"}) << "still locked";
  EXPECT_EQ(log.Count("wait for the store"), 1u) << "logged once, not at every attempt";

  lock.Release();
  EXPECT_FALSE(engine::Prefs::SetInt("c", 4)) << "after a failed attempt, a change waits for the frame loop";
  Frames(1);
  EXPECT_EQ(StoredValues(path, "a"), Lines{"3"});
  EXPECT_EQ(StoredValues(path, "c"), Lines{"4"});
  EXPECT_TRUE(StoredValues(path, "gone").empty());
  EXPECT_TRUE(engine::Prefs::SetInt("a", 5)) << "written at once again";
  EXPECT_EQ(StoredValues(path, "a"), Lines{"5"});
  engine::Prefs::Close();
  ASSERT_TRUE(engine::Prefs::Open(path));
  EXPECT_EQ(engine::Prefs::GetString("b"), "new");
  EXPECT_FALSE(engine::Prefs::HasKey("gone"));
  engine::Prefs::Close();
}

TEST_F(PrefsStore, DeletingEveryKeyWaitsInOrderWithTheChangesAfterIt) {
  const std::string path = Path();
  ASSERT_TRUE(engine::Prefs::Open(path));
  ASSERT_TRUE(engine::Prefs::SetInt("old", 1));
  {
    StoreLock lock(path);
    ASSERT_TRUE(lock.locked());
    EXPECT_FALSE(engine::Prefs::DeleteAll());
    EXPECT_FALSE(engine::Prefs::SetInt("new", 2));
    EXPECT_FALSE(engine::Prefs::DeleteKey("old")) << "not in the file until every key is deleted";
    EXPECT_EQ(engine::Prefs::Keys(), std::vector<std::string>{"new"});
  }
  EXPECT_TRUE(engine::Prefs::Save());
  EXPECT_TRUE(StoredValues(path, "old").empty());
  EXPECT_EQ(StoredValues(path, "new"), Lines{"2"});
  engine::Prefs::Close();
}

TEST_F(PrefsStore, ClosingWaitsForTheChangesThatWait) {
  const std::string path = Path();
  ASSERT_TRUE(engine::Prefs::Open(path));
  {
    StoreLock lock(path);
    ASSERT_TRUE(lock.locked());
    EXPECT_FALSE(engine::Prefs::SetInt("a", 7));
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      lock.Release();
    });
    engine::Prefs::Close();
    release.join();
  }
  EXPECT_EQ(StoredValues(path, "a"), Lines{"7"});

  // A lock held past the closing wait: the change is lost, and the log names its key.
  engine::Prefs::SetBusyTimeout(4, 20);
  ASSERT_TRUE(engine::Prefs::Open(path));
  StoreLock lock(path);
  ASSERT_TRUE(lock.locked());
  EXPECT_FALSE(engine::Prefs::SetInt("USERSDATA", 8));
  engine::Prefs::Close();
  EXPECT_TRUE(log.Contains("lost at close, not stored: USERSDATA"));
  lock.Release();
  EXPECT_TRUE(StoredValues(path, "USERSDATA").empty());
}

TEST_F(PrefsStore, AKeyIndexThatLostARowIsRebuiltSoADeleteHolds) {
  const std::string path = Path();
  ASSERT_TRUE(engine::Prefs::Open(path));
  ASSERT_TRUE(engine::Prefs::SetInt("victim", 1));
  ASSERT_TRUE(engine::Prefs::SetInt("other", 2));
  engine::Prefs::Close();
  DropFromKeyIndex(path, "victim");

  ASSERT_TRUE(engine::Prefs::Open(path));
  EXPECT_TRUE(log.Contains("rebuilt from the rows"));
  EXPECT_EQ(engine::Prefs::GetInt("victim"), 1);
  EXPECT_TRUE(engine::Prefs::DeleteKey("victim"));
  engine::Prefs::Close();
  ASSERT_TRUE(engine::Prefs::Open(path));
  EXPECT_FALSE(engine::Prefs::HasKey("victim")) << "the deleted key came back";
  EXPECT_EQ(engine::Prefs::GetInt("other"), 2);
  engine::Prefs::Close();
}

TEST_F(PrefsStore, TwoRowsUnderOneKeyKeepTheNewerOne) {
  const std::string path = Path();
  ASSERT_TRUE(engine::Prefs::Open(path));
  ASSERT_TRUE(engine::Prefs::SetInt("victim", 1));
  engine::Prefs::Close();
  DropFromKeyIndex(path, "victim");
  // A run that does not compare indexes with the table: the change adds a second row.
  engine::Prefs::SetCheckIndexes(false);
  ASSERT_TRUE(engine::Prefs::Open(path));
  ASSERT_TRUE(engine::Prefs::SetInt("victim", 9));
  engine::Prefs::Close();
  ASSERT_EQ(StoredValues(path, "victim"), (Lines{"1", "9"}));

  engine::Prefs::SetCheckIndexes(true);
  ASSERT_TRUE(engine::Prefs::Open(path));
  EXPECT_EQ(engine::Prefs::GetInt("victim"), 9);
  EXPECT_EQ(StoredValues(path, "victim"), Lines{"9"});
  EXPECT_TRUE(engine::Prefs::DeleteKey("victim"));
  engine::Prefs::Close();
  EXPECT_TRUE(StoredValues(path, "victim").empty());
}

// Every open reads the whole log, so it must not grow with the changes: many changes leave a
// log of a bounded size, and a long log left by another writer is folded in by the next open.
TEST_F(PrefsStore, TheLogStaysShortSoOpeningDoesNotGrowWithTheChanges) {
  const std::string path = Path();
  const auto logBytes = [&] { return fs::exists(path + "-wal") ? fs::file_size(path + "-wal") : 0u; };
  constexpr uintmax_t kBound = 300 * 1024;
  ASSERT_TRUE(engine::Prefs::Open(path));
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(engine::Prefs::SetString("USERSDATA", std::string(600, 'a' + i % 26)));
  EXPECT_LE(logBytes(), kBound);
  engine::Prefs::Close();
  EXPECT_LE(logBytes(), kBound) << "kept at close";

  // Another writer that neither folds its log in nor does so at close.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  sqlite3_db_config(other, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr), SQLITE_OK);
  for (int i = 0; i < 400; ++i) {
    const std::string sql = "INSERT OR REPLACE INTO prefs(key, kind, ivalue) VALUES('n', 0, " + std::to_string(i) + ")";
    ASSERT_EQ(sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  sqlite3_close(other);
  ASSERT_GT(logBytes(), 3 * kBound);

  ASSERT_TRUE(engine::Prefs::Open(path));
  EXPECT_LE(logBytes(), kBound);
  EXPECT_EQ(engine::Prefs::GetInt("n"), 399);
  EXPECT_EQ(engine::Prefs::GetString("USERSDATA"), std::string(600, 'a' + 399 % 26));
  engine::Prefs::Close();
  ASSERT_TRUE(engine::Prefs::Open(path));
  EXPECT_EQ(engine::Prefs::GetInt("n"), 399) << "nothing lost by folding the log in";
  engine::Prefs::Close();
}

TEST_F(PrefsStore, ADamagedStoreIsRefusedUntouchedWithNoNewFilesBesideIt) {
  const std::string path = Path();
  ASSERT_TRUE(engine::Prefs::Open(path));
  ASSERT_TRUE(engine::Prefs::SetInt("a", 1));
  engine::Prefs::Close();
  DamageRows(path);
  ASSERT_FALSE(fs::exists(path + "-wal"));
  const std::string before = ReadFile(path);

  std::string error;
  EXPECT_FALSE(engine::Prefs::Open(path, &error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  EXPECT_FALSE(engine::Prefs::persistent());
  EXPECT_FALSE(fs::exists(path + "-wal"));
  EXPECT_FALSE(fs::exists(path + "-shm"));
  EXPECT_EQ(ReadFile(path), before);
}

}  // namespace

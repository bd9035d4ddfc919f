// The server's SQLite file: a file of an earlier layout (states only, or accounts without former
// names) opens with its players ranked from indexed columns, and nothing stored is lost.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "server/Store.h"
#include "tests/support/fixture.h"

namespace {

using server::Json;
using server::Rank;

// Both tests write a database by hand through the plain sqlite3 calls and then open the same path
// with server::Store, so the earlier layouts are spelled out here and do not depend on what Store
// creates today.
class StoreTest : public testsupport::EngineTest {
 protected:
  std::string File() { return TempDir() + "/server.db"; }

  // A file as the server wrote it before the rank columns.
  void WriteEarlierFile(const std::vector<std::pair<std::string, std::string>>& players) {
    // The ASSERT macros return from this helper alone, so a caller wraps it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    std::string sql =
        "CREATE TABLE players(seq INTEGER PRIMARY KEY AUTOINCREMENT, player_id TEXT UNIQUE,"
        " open_id TEXT UNIQUE NOT NULL, state TEXT NOT NULL);"
        "CREATE TABLE tokens(hash TEXT PRIMARY KEY, kind TEXT NOT NULL, owner TEXT NOT NULL,"
        " expires INTEGER NOT NULL);";
    // Ids and states go into the SQL unescaped, so they must hold no single quote. The rows get
    // their seq in vector order, which makes an earlier entry the older player, and "open" + id
    // meets the unique open_id column.
    for (const auto& [id, state] : players)
      sql += "INSERT INTO players(player_id, open_id, state) VALUES('" + id + "', 'open" + id + "', '" + state + "');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  // Joins id and value, for example "100002:7", so that one comparison checks the order, the ids
  // and the values together.
  static std::vector<std::string> Ids(const std::vector<server::RankRow>& rows) {
    std::vector<std::string> ids;
    for (const auto& r : rows) ids.push_back(r.playerId + ":" + std::to_string(r.value));
    return ids;
  }
};

// The four states cover a full record, a higher number, a tie without a name, and a text that is
// not JSON.
TEST_F(StoreTest, AnEarlierFileIsRankedFromItsStatesAndKeepsThem) {
  const std::string a = R"({"role":{"playerName":"甲","number":3},"luck":{"gold":{"total":50,"last":[{"sysId":1}]}}})";
  const std::string b = R"({"role":{"playerName":"乙","number":7}})";
  const std::string c = R"({"role":{"number":3}})";
  ASSERT_NO_FATAL_FAILURE(WriteEarlierFile({{"100001", a}, {"100002", b}, {"100003", c}, {"100004", "damaged"}}));

  server::Store store;
  std::string error;
  ASSERT_TRUE(store.Open(File(), &error)) << error;
  const auto stages = store.Ranked(Rank::kNumber, 10);
  EXPECT_EQ(Ids(stages), (std::vector<std::string>{"100002:7", "100001:3", "100003:3"}))
      << "highest first, the older player first on a tie, the damaged state left out";
  ASSERT_EQ(stages.size(), 3u);
  EXPECT_EQ(stages[0].name, "乙");
  EXPECT_EQ(stages[2].name, "");
  EXPECT_EQ(Ids(store.Ranked(Rank::kNumber, 2)).size(), 2u);
  // Only the first state has luck.gold, and its "last" array is what comes back as the record.
  const auto luck = store.Ranked(Rank::kLuckGold, 10);
  ASSERT_EQ(luck.size(), 1u);
  EXPECT_EQ(Json::parse(luck[0].record), Json::parse(R"([{"sysId":1}])"));
  EXPECT_TRUE(store.Ranked(Rank::kBestDia, 10).empty());
  EXPECT_EQ(*store.LoadPlayer("100001"), Json::parse(a)) << "the states stay as they were";
  EXPECT_THROW(store.LoadPlayer("100004"), std::runtime_error) << "also a damaged one";

  // Saving a state keeps its columns; a second opening finds them done.
  Json moved = Json::parse(c);
  // 9 passes the 7 of player 100002, so the save must have moved the ranking column along with the
  // state.
  moved["role"]["number"] = 9;
  store.SavePlayer("100003", moved);
  EXPECT_EQ(Ids(store.Ranked(Rank::kNumber, 1)), (std::vector<std::string>{"100003:9"}));
  // A number of 0 takes the player out of the ranking, which is why the last check of this test
  // lists two players and not three.
  moved["role"]["number"] = 0;
  store.SavePlayer("100003", moved);

  // A column out of step with its state (written by hand) is put right by the player's next
  // save, even one that changes nothing.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE players SET r_number = 99 WHERE player_id = '100002'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // The stored state still says 7 while the column says 99. Saving the loaded state unchanged has
  // to write the column again, or the next opening would rank this player at 99.
  store.SavePlayer("100002", *store.LoadPlayer("100002"));

  server::Store again;
  ASSERT_TRUE(again.Open(File(), &error)) << error;
  EXPECT_EQ(Ids(again.Ranked(Rank::kNumber, 10)), (std::vector<std::string>{"100002:7", "100001:3"}));
}

// The file starts with one guest account. The test renames it, keeps its old name as a second
// login, and checks both names after a reopening.
TEST_F(StoreTest, AFileWithoutFormerNamesKeepsItsAccountsAndTakesThem) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE accounts(account TEXT PRIMARY KEY, open_id TEXT UNIQUE NOT NULL,"
                         " type INTEGER NOT NULL, third TEXT NOT NULL, salt TEXT NOT NULL, hash TEXT NOT NULL);"
                         "INSERT INTO accounts VALUES('guest001', 'open1', 1, '', 'salt1', 'hash1');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);

  {
    // The inner block destroys this Store before the next one opens, so the later checks read what
    // reached the file.
    server::Store store;
    std::string error;
    ASSERT_TRUE(store.Open(File(), &error)) << error;
    auto login = store.FindLogin("guest001");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->account.openId, "open1");
    EXPECT_EQ(login->salt + login->hash, "salt1hash1");
    server::Account bound = login->account;
    // Must come before the new salt and hash are put into `bound`, because the former name is
    // stored with the old ones.
    store.AddFormerName("guest001", bound.openId, bound.salt, bound.hash);
    bound.account = "bound001";
    bound.type = 2;
    bound.salt = "salt2";
    bound.hash = "hash2";
    // The first argument is the name the row still has; the new name travels inside `bound`.
    store.UpdateAccount("guest001", bound);
  }
  server::Store again;
  std::string error;
  ASSERT_TRUE(again.Open(File(), &error)) << error;
  auto former = again.FindLogin("guest001");
  ASSERT_TRUE(former);
  EXPECT_EQ(former->account.account, "bound001");
  EXPECT_EQ(former->account.type, 2);
  EXPECT_EQ(former->salt + former->hash, "salt1hash1") << "the former name keeps its password";
  EXPECT_EQ(again.FindLogin("bound001")->hash, "hash2");
  EXPECT_FALSE(again.FindAccount("guest001")) << "not an account of its own";
  // The open id is a new one, so only the name can be the reason for the refusal.
  server::Account taker;
  taker.account = "guest001";
  taker.openId = "open2";
  EXPECT_FALSE(again.AddAccount(taker)) << "the former name is taken";
}

}  // namespace

#include "core/DBManager.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/DataBase.h"
#include "core/ZipHelper.h"
#include "platform/engine/prefs.h"
#include "tests/support/fixture.h"

namespace {

class RoleTable : public BaseTable {
 public:
  std::string name;
  int level = 0;

  std::string tableName() const override { return "RoleTable"; }
  nlohmann::ordered_json ToJson() const override {
    auto j = BaseTable::ToJson();
    j["name"] = name;
    j["level"] = level;
    return j;
  }
  void FromJson(const nlohmann::ordered_json& j) override {
    BaseTable::FromJson(j);
    name = j.at("name").get<std::string>();
    level = j.at("level").get<int>();
  }
};

// A row of another class filed under the same table.
class Impostor : public BaseTable {
 public:
  std::string tableName() const override { return "RoleTable"; }
};

class JobTable : public BaseTable {
 public:
  std::string tableName() const override { return "JobTable"; }
};

std::shared_ptr<RoleTable> Row(std::string name, int id = 0, int level = 1) {
  auto r = std::make_shared<RoleTable>();
  r->id = id;
  r->name = std::move(name);
  r->level = level;
  return r;
}

const std::string kIdListKey = "DEBUG_QARVO_QARVO_TABLEIDMAPKEY_RoleTable";
std::string RowKey(int id) { return "DEBUG_QARVO_QARVO_TABLEMAPKEY_RoleTable_" + std::to_string(id); }

nlohmann::ordered_json StoredJson(const std::string& key) {
  return nlohmann::ordered_json::parse(*ZipHelper::GZipDecompressString(engine::Prefs::GetString(key)));
}

// Forgets the in-memory state while the preferences stay, as a restart does.
void Restart() {
  DBManager::Reset();
  DBManager::Init();
}

class DBManagerTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    DBManager::Init();
  }
};

TEST_F(DBManagerTest, KeysCarryTheChannelAndAccountPrefix) {
  EXPECT_EQ(DBManager::GetKey("TABLEMAPKEY", "RoleTable", "7"), RowKey(7));
  EXPECT_EQ(DBManager::GetKey("TABLEIDMAPKEY", "RoleTable"), kIdListKey);
  EXPECT_EQ(DBManager::GetKey(), "DEBUG_QARVO_QARVO");
  EXPECT_EQ(DBManager::GetKey(std::nullopt, "b"), "DEBUG_QARVO_QARVO_b");
  DBManager::SetChannelAndAccount("tap", "Player1");
  EXPECT_EQ(DBManager::channelId(), "TAP");
  EXPECT_EQ(DBManager::accountId(), "PLAYER1");
  EXPECT_EQ(DBManager::GetKey("x"), "DEBUG_TAP_PLAYER1_x");
  DBManager::Reset();
  EXPECT_EQ(DBManager::GetKey("x"), "_x");
}

TEST_F(DBManagerTest, AddNumbersRowsAndStoresTheIdList) {
  auto a = Row("a"), b = Row("b");
  ASSERT_TRUE(DBManager::Add(a));
  EXPECT_EQ(a->id, 1);
  EXPECT_EQ(DBManager::GetSList(TableName::RoleTable)->countId, 1);
  auto stored = StoredJson(kIdListKey);
  EXPECT_EQ(stored, (nlohmann::ordered_json{{"funcName", "RoleTable"}, {"countId", 1}, {"list", {1}}}));
  ASSERT_TRUE(DBManager::Add(b));
  EXPECT_EQ(b->id, 2);
  EXPECT_EQ(StoredJson(kIdListKey)["list"], (nlohmann::ordered_json{1, 2}));
  EXPECT_EQ(DBManager::GetTable<RoleTable>(TableName::RoleTable, 2), b);
}

TEST_F(DBManagerTest, ExplicitIdsAreListedAndRaiseTheCounter) {
  auto explicitRow = Row("e", 10);
  ASSERT_TRUE(DBManager::Add(explicitRow));
  auto stored = StoredJson(kIdListKey);
  EXPECT_EQ(stored["list"], (nlohmann::ordered_json{10}));
  EXPECT_EQ(stored["countId"], 10);
  auto next = Row("n");
  ASSERT_TRUE(DBManager::Add(next));
  EXPECT_EQ(next->id, 11);

  // A stored explicit row survives a restart.
  DBManager::Sava(explicitRow);
  Restart();
  auto back = DBManager::GetTable<RoleTable>(TableName::RoleTable, 10);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "e");
}

TEST_F(DBManagerTest, DuplicateIdsAreRefusedAndChangeNothing) {
  ASSERT_TRUE(DBManager::Add(Row("first", 3)));
  const std::string before = engine::Prefs::GetString(kIdListKey);
  auto dup = Row("dup", 3);
  EXPECT_FALSE(DBManager::Add(dup));
  EXPECT_EQ(engine::Prefs::GetString(kIdListKey), before);
  EXPECT_EQ(DBManager::GetSList(TableName::RoleTable)->list, std::vector<int>{3});
  EXPECT_EQ(DBManager::GetTable<RoleTable>(TableName::RoleTable, 3)->name, "first");
  EXPECT_FALSE(DBManager::Add(std::make_shared<BaseTable>()));  // a table without an id list
}

TEST_F(DBManagerTest, SavedRowsReadBackAfterARestart) {
  auto a = Row("甲", 0, 5), b = Row("乙", 0, 7);
  DBManager::Add(a);
  DBManager::Add(b);
  a->Save();
  b->level = 8;
  DBManager::Save();
  EXPECT_EQ(StoredJson(RowKey(1)), (nlohmann::ordered_json{{"id", 1}, {"name", "甲"}, {"level", 5}}));
  EXPECT_EQ(DBManager::GetString(TableName::RoleTable, 2), engine::Prefs::GetString(RowKey(2)));

  Restart();
  auto rows = DBManager::GetTableList<RoleTable>(TableName::RoleTable);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->name, "甲");
  EXPECT_EQ(rows[1]->level, 8);
  EXPECT_EQ(DBManager::GetTable<RoleTable>(TableName::RoleTable, 2), rows[1]);  // now cached
  EXPECT_TRUE(DBManager::Load<RoleTable>(TableName::RoleTable));
  EXPECT_FALSE(DBManager::Load<RoleTable>(TableName::JobTable));
}

TEST_F(DBManagerTest, UnlistedAndUnreadableRowsDoNotLoad) {
  // Stored but not listed: never read.
  engine::Prefs::SetString(RowKey(4), ZipHelper::GZipCompressString(R"({"id":4,"name":"x","level":1})"));
  EXPECT_EQ(DBManager::Load<RoleTable>(TableName::RoleTable, 4), nullptr);
  EXPECT_FALSE(DBManager::GetString(TableName::RoleTable, 4));

  // Listed, but stored never, garbled or of the wrong shape.
  for (int id : {1, 2, 3}) DBManager::Add(Row("r", id));
  engine::Prefs::SetString(RowKey(2), "%%% not base64");
  engine::Prefs::SetString(RowKey(3), ZipHelper::GZipCompressString(R"({"id":3,"name":5})"));
  Restart();
  EXPECT_TRUE(DBManager::GetTableList<RoleTable>(TableName::RoleTable).empty());
  EXPECT_GE(log.Count("DBManager"), 3u);
  EXPECT_EQ(engine::Prefs::GetString(RowKey(2)), "%%% not base64");  // left as it was
}

// An id list that cannot be read must not be replaced by an empty one: new rows would be
// numbered from 1 again and written over the stored rows.
TEST_F(DBManagerTest, AnUnreadableIdListLeavesTheStoredRowsAlone) {
  for (auto& r : {Row("a"), Row("b")}) r->Save();
  const std::string row1 = engine::Prefs::GetString(RowKey(1));
  for (const std::string& broken : {std::string("%%% not base64"), ZipHelper::GZipCompressString(R"({"list":["x"]})"),
                                   ZipHelper::GZipCompressString("[1,2]")}) {
    engine::Prefs::SetString(kIdListKey, broken);
    Restart();
    EXPECT_EQ(DBManager::GetSList(TableName::RoleTable), nullptr) << broken;
    EXPECT_NE(DBManager::GetSList(TableName::JobTable), nullptr);
    auto fresh = Row("new");
    EXPECT_FALSE(DBManager::Add(fresh));
    EXPECT_FALSE(fresh->Save());
    EXPECT_FALSE(Row("explicit", 2)->Save());
    EXPECT_EQ(engine::Prefs::GetString(kIdListKey), broken);
    EXPECT_EQ(engine::Prefs::GetString(RowKey(1)), row1);
    EXPECT_EQ(StoredJson(RowKey(2))["name"], "b");
    EXPECT_FALSE(engine::Prefs::HasKey(RowKey(0)));
  }
}

// A stored counter below the listed ids (an id list written by another version) must not
// hand out a listed id: the new row would be stored over the old one.
TEST_F(DBManagerTest, NumberingSkipsEveryListedIdOfAStoredList) {
  for (auto& r : {Row("a"), Row("b")}) r->Save();
  engine::Prefs::SetString(kIdListKey,
                           ZipHelper::GZipCompressString(R"({"funcName":"RoleTable","countId":0,"list":[1,2]})"));
  Restart();
  EXPECT_EQ(DBManager::GetSList(TableName::RoleTable)->countId, 2);
  auto fresh = Row("new");
  ASSERT_TRUE(fresh->Save());
  EXPECT_EQ(fresh->id, 3);
  EXPECT_EQ(StoredJson(RowKey(1))["name"], "a");
  EXPECT_EQ(StoredJson(RowKey(2))["name"], "b");
  EXPECT_EQ(StoredJson(kIdListKey)["list"], (nlohmann::ordered_json{1, 2, 3}));

  // A counter below 0 would hand out 0, the id of a row not yet numbered.
  engine::Prefs::SetString(DBManager::GetKey("TABLEIDMAPKEY", "JobTable"),
                           ZipHelper::GZipCompressString(R"({"funcName":"JobTable","countId":-1,"list":[]})"));
  Restart();
  auto job = std::make_shared<JobTable>();
  ASSERT_TRUE(DBManager::Add(job));
  EXPECT_EQ(job->id, 1);
}

// Once the highest id is in use no further id can be handed out; a row is never given an id
// that another row holds.
TEST_F(DBManagerTest, NumberingStopsAtTheHighestId) {
  ASSERT_TRUE(Row("last", INT_MAX)->Save());
  auto a = Row("a"), b = Row("b");
  EXPECT_FALSE(a->Save());
  EXPECT_FALSE(b->Save());
  EXPECT_EQ(a->id, 0);
  EXPECT_EQ(b->id, 0);
  EXPECT_FALSE(DBManager::Add(a));
  EXPECT_EQ(DBManager::GetSList(TableName::RoleTable)->list, std::vector<int>{INT_MAX});
  EXPECT_EQ(StoredJson(RowKey(INT_MAX))["name"], "last");
  EXPECT_EQ(engine::Prefs::Keys().size(), 2u);  // the id list and the one row
  EXPECT_TRUE(log.Contains("no id left"));
}

// The key a row is stored under decides its id: a stored text naming another id must not let
// the row be saved over that other row.
TEST_F(DBManagerTest, ALoadedRowKeepsTheIdItIsStoredUnder) {
  for (auto& r : {Row("a"), Row("b")}) r->Save();
  engine::Prefs::SetString(RowKey(2), ZipHelper::GZipCompressString(R"({"id":1,"name":"b","level":3})"));
  Restart();
  auto b = DBManager::GetTable<RoleTable>(TableName::RoleTable, 2);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->id, 2);
  b->level = 4;
  ASSERT_TRUE(b->Save());
  EXPECT_EQ(StoredJson(RowKey(1)), (nlohmann::ordered_json{{"id", 1}, {"name", "a"}, {"level", 1}}));
  EXPECT_EQ(StoredJson(RowKey(2)), (nlohmann::ordered_json{{"id", 2}, {"name", "b"}, {"level", 4}}));
}

// An id list is the list of the table whose key holds it, whatever name its text gives: storing
// it under that name would overwrite another table's list.
TEST_F(DBManagerTest, AStoredIdListBelongsToTheTableOfItsKey) {
  Row("a")->Save();
  const std::string jobKey = DBManager::GetKey("TABLEIDMAPKEY", "JobTable");
  const std::string jobList =
      ZipHelper::GZipCompressString(R"({"funcName":"JobTable","countId":5,"list":[4,5]})");
  engine::Prefs::SetString(jobKey, jobList);
  engine::Prefs::SetString(kIdListKey,
                           ZipHelper::GZipCompressString(R"({"funcName":"JobTable","countId":1,"list":[1]})"));
  Restart();
  EXPECT_EQ(DBManager::GetSList(TableName::RoleTable)->funcName, "RoleTable");
  ASSERT_TRUE(Row("b")->Save());
  EXPECT_EQ(StoredJson(kIdListKey)["list"], (nlohmann::ordered_json{1, 2}));
  EXPECT_EQ(engine::Prefs::GetString(jobKey), jobList);
}

TEST_F(DBManagerTest, ARowOfAnotherClassIsNotHandedOut) {
  auto other = std::make_shared<Impostor>();
  ASSERT_TRUE(DBManager::Add(other));
  EXPECT_EQ(DBManager::GetTable<RoleTable>(TableName::RoleTable, other->id), nullptr);
  EXPECT_TRUE(log.Contains("another class"));
  EXPECT_NE(DBManager::GetTable<BaseTable>(TableName::RoleTable, other->id), nullptr);
}

TEST_F(DBManagerTest, RemovingDeletesStoredEntries) {
  auto a = Row("a"), b = Row("b"), c = Row("c");
  for (auto& r : {a, b, c}) r->Save();
  ASSERT_TRUE(engine::Prefs::HasKey(RowKey(1)));

  EXPECT_TRUE(DBManager::Remove(a));
  EXPECT_FALSE(engine::Prefs::HasKey(RowKey(1)));
  EXPECT_EQ(StoredJson(kIdListKey)["list"], (nlohmann::ordered_json{2, 3}));
  EXPECT_FALSE(DBManager::Remove(a));

  // Rows that were never loaded after a restart go too.
  Restart();
  EXPECT_TRUE(DBManager::Remove(TableName::RoleTable));
  EXPECT_FALSE(engine::Prefs::HasKey(RowKey(2)));
  EXPECT_FALSE(engine::Prefs::HasKey(RowKey(3)));
  EXPECT_TRUE(StoredJson(kIdListKey)["list"].empty());
  EXPECT_FALSE(DBManager::Remove(TableName::RoleTable));
  auto d = Row("d");
  DBManager::Add(d);
  EXPECT_EQ(d->id, 4);  // ids are not reused
}

TEST_F(DBManagerTest, ClearDeletesOnlyTheStoresOwnEntries) {
  Row("a")->Save();
  DBManager::SetGameTime(1234);
  const std::vector<std::pair<std::string, std::string>> others = {
      {"USERSDATA", "[{\"account\":\"x\"}]"}, {"隐私政策", "1"}, {"MusicVolume", "0.5"},
      {"DEBUG_OTHER_ACCOUNT_TABLEMAPKEY_RoleTable_1", "elsewhere"}, {"TABLEMAPKEY_plain", "v"}};
  for (const auto& [k, v] : others) engine::Prefs::SetString(k, v);
  engine::Prefs::SetInt("SKIP", 1);

  DBManager::Clear();
  EXPECT_FALSE(engine::Prefs::HasKey(kIdListKey));
  EXPECT_FALSE(engine::Prefs::HasKey(RowKey(1)));
  EXPECT_EQ(DBManager::GetSList(TableName::RoleTable), nullptr);
  EXPECT_EQ(DBManager::GetTable<RoleTable>(TableName::RoleTable, 1), nullptr);
  for (const auto& [k, v] : others) EXPECT_EQ(engine::Prefs::GetString(k), v) << k;
  EXPECT_EQ(engine::Prefs::GetInt("SKIP"), 1);
  EXPECT_EQ(DBManager::GetGameTime(), 1234);
}

TEST_F(DBManagerTest, DataBaseKeepsJsonValuesAndLists) {
  EXPECT_TRUE(DataBase::GetList<int>("never").empty());
  EXPECT_EQ(DataBase::GetListCount("never"), 0);
  EXPECT_FALSE(DataBase::Get<std::string>("never"));

  DataBase::Set("value", std::vector<std::string>{"金币", "钻石"});
  EXPECT_EQ(engine::Prefs::GetString("value"), R"(["金币","钻石"])");
  EXPECT_EQ(DataBase::Get<std::vector<std::string>>("value")->at(1), "钻石");
  EXPECT_FALSE(DataBase::Get<int>("value"));

  EXPECT_TRUE(DataBase::PushList("list", 5));
  EXPECT_TRUE(DataBase::PushList("list", 6));
  EXPECT_EQ(DataBase::GetList<int>("list"), (std::vector<int>{5, 6}));
  EXPECT_EQ(DataBase::GetList<int>("list", 1), 6);
  EXPECT_TRUE(DataBase::SetList("list", 9, 0));
  EXPECT_EQ(DataBase::GetListCount("list"), 2);
  EXPECT_EQ(DataBase::GetList<int>("list", 0), 9);

  EXPECT_FALSE(DataBase::GetList<int>("list", 2));
  EXPECT_FALSE(DataBase::SetList("list", 1, -1));
  EXPECT_EQ(log.Count("outside the list"), 2u);

  // An unreadable entry is never overwritten by a list operation.
  engine::Prefs::SetString("broken", "{not json");
  EXPECT_FALSE(DataBase::PushList("broken", 1));
  EXPECT_EQ(engine::Prefs::GetString("broken"), "{not json");
  EXPECT_EQ(DataBase::GetListCount("broken"), 0);
}

// Texts that are not UTF-8 (bytes from a file or the network) are stored with U+FFFD in place
// of each bad byte, as the text decoders do, and never end the program.
TEST_F(DBManagerTest, TextsThatAreNotUtf8AreStoredWithReplacementCharacters) {
  const std::string bad = "名\xff字\xc3";
  const std::string replaced = "名\uFFFD字\uFFFD";
  EXPECT_TRUE(DataBase::Set("name", bad));
  EXPECT_EQ(DataBase::Get<std::string>("name"), replaced);
  EXPECT_TRUE(DataBase::PushList("names", bad));
  EXPECT_EQ(DataBase::GetList<std::string>("names", 0), replaced);

  auto row = Row(bad);
  ASSERT_TRUE(row->Save());
  EXPECT_EQ(StoredJson(RowKey(1))["name"], replaced);
}

}  // namespace

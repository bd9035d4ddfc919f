// The configuration table controllers: lookups over small fixture tables served from a
// resource folder of the test's own, loading failures, and the shipped tables end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <type_traits>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameModel.h"
#include "core/Loader.h"
#include "core/StringExtension.h"
#include "data/ConfigModel.h"
#include "data/ConfigTables.h"
#include "tests/support/fixture.h"
#include "tools/table_schema.h"

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;
using Files = std::map<std::string, std::string>;  // table name -> asset text

// Tables are served the way the program reads them, encrypted in a resource folder with their keys
// in the secrets settings. The controllers are static and keep a loaded table, so a test that
// serves the same table twice has to call Reset in between.
class ConfigTablesTest : public testsupport::EngineTest {
 protected:
  // The test's own key of a table: 32 characters.
  static std::string KeyOf(const std::string& table) {
    // The name keeps each table's key different, which the wrong-key case relies on. Padding with
    // '#' brings it to 32 characters, because a key of another length is refused.
    std::string key = "k-" + table;
    key.resize(32, '#');
    return key;
  }

  static std::string Encrypt(const std::string& table, const std::string& plain) {
    // The result is Base64 text, as in a table asset. value() throws if encryption fails, which
    // ends the test at once.
    return StringExtension::AesEncrypt(plain, KeyOf(table)).value();
  }

  // Plain JSON tables, encrypted under their keys.
  static Files Encrypted(const Files& plain) {
    Files out;
    for (const auto& [table, json] : plain) out[table] = Encrypt(table, json);
    return out;
  }

  static Json DefaultSecrets() {
    Json keys = Json::object();
    // Covers every table of the schema, so a test can serve any of them without naming its key.
    for (const auto& table : tableschema::Tables()) keys[std::string(table.name)] = KeyOf(std::string(table.name));
    return {{"tableKeys", keys}};
  }

  // A resource folder with the Secrets settings, the table assets and their index; the models
  // registered, so every table loads through the configuration model's loader.
  void Serve(const Files& assets, const Json& secrets = DefaultSecrets()) {
    // Each call gets a new folder, res0, res1 and so on, so a second Serve in one test cannot find
    // files left by the first.
    const fs::path dir = fs::path(TempDir()) / ("res" + std::to_string(folders_++));
    fs::create_directories(dir / "Config");
    Json index = Json::array();
    // Null secrets write neither the file nor its index entry, which stands for settings that are
    // absent altogether.
    if (!secrets.is_null()) {
      std::ofstream(dir / "Secrets.json") << secrets.dump();
      index.push_back("assets/resources/secrets.json");
    }
    for (const auto& [table, text] : assets) {
      std::ofstream(dir / "Config" / (table + ".txt"), std::ios::binary) << text;
      std::string lower = table;
      // The index lists paths in lower case while the files keep their own case. The parameter is
      // an unsigned char because tolower is undefined for negative values.
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      index.push_back("assets/resources/config/" + lower + ".txt");
    }
    // The temporary stream closes at the end of the statement, so the index is complete on disk
    // before the loader starts. The order below matters too: first the root, then the loader, then
    // the models, which install the table loader.
    std::ofstream(dir / "AssetsConfig.json") << index.dump();
    engine::Resources::SetRoots({dir.string()});
    ASSERT_TRUE(Loader::Init());
    GameModel::Init();
  }

  void ServePlain(const Files& plain) { Serve(Encrypted(plain)); }

  // Reduces records to their ids, so that one comparison checks both which records came back and
  // in what order.
  template <class T>
  static std::vector<int> Ids(const std::vector<const T*>& records) {
    std::vector<int> out;
    for (const T* r : records) out.push_back(r->sysId);
    return out;
  }

 private:
  int folders_ = 0;
};

// Both rows with sysId 7 stay in the list, but the key lookup holds one record per id and the
// later row replaces the earlier. So GetBySysId(7) gives "second" while position 0 is still
// "first".
TEST_F(ConfigTablesTest, KeyedLookupLetsTheLaterDuplicateWinAndPositionsFollowFileOrder) {
  ServePlain({{"SysAchi", R"([{"sysId": 7, "name": "first", "type": 1},
                              {"sysId": 8, "name": "other", "type": 2},
                              {"sysId": 7, "name": "second", "type": 1}])"}});

  ASSERT_NE(SysAchiController::GetBySysId(7), nullptr);
  EXPECT_EQ(SysAchiController::GetBySysId(7)->name, "second");
  EXPECT_EQ(SysAchiController::GetBySysId(8)->name, "other");
  EXPECT_EQ(SysAchiController::GetBySysId(9), nullptr);

  const auto& list = SysAchiController::GetList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "first");
  EXPECT_EQ(&SysAchiController::GetList(), &list) << "the same list object on every call";

  const struct {
    int index;
    const char* name;  // null: none
  } cases[] = {{-1, nullptr}, {0, "first"}, {2, "second"}, {3, nullptr}, {1000, nullptr}};
  // Positions outside 0 to 2 give null instead of reading past the list. A hit must be the list's
  // own element, not a copy, hence the comparison of addresses.
  for (const auto& c : cases) {
    const SysAchi* record = SysAchiController::GetData(c.index);
    if (c.name == nullptr) {
      EXPECT_EQ(record, nullptr) << c.index;
    } else {
      ASSERT_NE(record, nullptr) << c.index;
      EXPECT_EQ(record->name, c.name);
      EXPECT_EQ(record, &list[static_cast<size_t>(c.index)]);
    }
  }
}

TEST_F(ConfigTablesTest, GroupedLookupKeepsFileOrderAndGivesNoneForAnAbsentType) {
  ServePlain({{"SysAchi", R"([{"sysId": 1, "type": 2}, {"sysId": 2, "type": 1}, {"sysId": 3, "type": 2}])"},
              {"SysGrowth", R"([{"level": 1, "type": 4}, {"level": 2, "type": 4}])"}});

  const auto* two = SysAchiController::GetListByType(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(Ids(*two), (std::vector<int>{1, 3}));
  // Callers must test this pointer before use; an absent type has no list at all.
  EXPECT_EQ(SysAchiController::GetListByType(5), nullptr) << "none, not an empty list";
  EXPECT_EQ(SysAchiController::GetListByType(2), two) << "the table's own group list";

  const auto* growth = SysGrowthController::GetListByType(4);
  ASSERT_NE(growth, nullptr);
  ASSERT_EQ(growth->size(), 2u);
  EXPECT_EQ((*growth)[1]->level, 2);
}

TEST_F(ConfigTablesTest, TwoFieldLookupsTakeGemTypeFirstAndGrowthLevelFirst) {
  // The rows mirror each other: each table has one row with 2 and 5 swapped, so passing the
  // arguments in the wrong order finds a different record instead of none, and the ids and star
  // values reveal it.
  ServePlain({{"SysGem", R"([{"sysId": 1, "type": 2, "level": 5, "resSysId": 1001},
                             {"sysId": 2, "type": 5, "level": 2, "resSysId": 1002},
                             {"sysId": 3, "type": 2, "level": 5, "resSysId": 1003}])"},
              {"SysGrowth", R"([{"level": 2, "type": 5, "star1": 10},
                                {"level": 5, "type": 2, "star1": 20},
                                {"level": 2, "type": 5, "star1": 30}])"}});

  // Gem: (type, level).
  ASSERT_NE(SysGemController::GetByTagTypeAndLevel(2, 5), nullptr);
  EXPECT_EQ(SysGemController::GetByTagTypeAndLevel(2, 5)->sysId, 1) << "the first match in file order";
  EXPECT_EQ(SysGemController::GetByTagTypeAndLevel(5, 2)->sysId, 2);
  EXPECT_EQ(Ids(SysGemController::GetListByTagTypeAndLevel(2, 5)), (std::vector<int>{1, 3}));
  EXPECT_EQ(SysGemController::GetByTagTypeAndLevel(2, 2), nullptr);
  // Unlike the lookup by type alone, a pair without a match gives an empty list and not null.
  EXPECT_TRUE(SysGemController::GetListByTagTypeAndLevel(2, 2).empty());
  ASSERT_NE(SysGemController::GetByResSysId(1002), nullptr);
  EXPECT_EQ(SysGemController::GetByResSysId(1002)->sysId, 2);

  // Growth: (level, type).
  ASSERT_NE(SysGrowthController::GetByTagTypeAndLevel(2, 5), nullptr);
  // Despite the method's name, growth takes the level first: (2, 5) is level 2 of type 5, whose
  // first row has star1 10. Read the other way round it would give 20.
  EXPECT_EQ(SysGrowthController::GetByTagTypeAndLevel(2, 5)->star1, 10);
  EXPECT_EQ(SysGrowthController::GetByTagTypeAndLevel(5, 2)->star1, 20);
  const auto both = SysGrowthController::GetListByTagTypeAndLevel(2, 5);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[1]->star1, 30);
  EXPECT_EQ(SysGrowthController::GetByTagTypeAndLevel(5, 5), nullptr);
  EXPECT_TRUE(SysGrowthController::GetListByTagTypeAndLevel(5, 5).empty());
}

// Needs no table, since the method reads only the record's own fields. Stars 1 to 7 choose their
// own field, and anything below or above, such as 0 or 8, gives star1.
TEST_F(ConfigTablesTest, DamageByStarFallsBackToTheFirstStar) {
  SysGrowth row;
  row.star1 = 1;
  row.star2 = 2;
  row.star3 = 3;
  row.star4 = 4;
  row.star5 = 5;
  row.star6 = 6;
  row.star7 = 7;
  const std::pair<int, int> cases[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                       {5, 5},  {6, 6}, {7, 7}, {8, 1}, {100, 1}};
  for (const auto& [star, damage] : cases) EXPECT_EQ(row.GetDamageByStar(star), damage) << star;
}

TEST_F(ConfigTablesTest, RecordsBindByFieldNameWithDefaultsForMissingFields) {
  // Names must match in full: "timetype" does not fill time, which keeps 0. A member the record
  // lacks, such as "unknown", is skipped without harm to the rest of the row.
  ServePlain({{"SysNumber", R"([{"number": 3, "name": "三", "handUpReward": 2, "timetype": 7, "unknown": [1],
                                 "data": [{"time": 15, "inter": 0.5, "num": 4, "mov": 1.25, "hp": -1, "size": 80},
                                          {"num": 2}],
                                 "rewards": [1, 600, 2, 10]}])"},
              {"SysLuckyDraw", R"([{"sysId": 1, "free": true, "desc": "帮助"}, {"sysId": 2, "free": false}])"}});

  const SysNumber* stage = SysNumberController::GetByNumber(3);
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->name, "三");
  EXPECT_DOUBLE_EQ(stage->handUpReward, 2.0) << "an integral number in a double field";
  EXPECT_EQ(stage->time, 0) << "a missing field keeps its default";
  EXPECT_EQ(stage->rewards, (std::vector<int32_t>{1, 600, 2, 10}));
  ASSERT_EQ(stage->data.size(), 2u);
  const SysNumberData& wave = stage->data[0];
  EXPECT_EQ(wave.time, 15);
  EXPECT_DOUBLE_EQ(wave.inter, 0.5);
  EXPECT_EQ(wave.num, 4);
  EXPECT_DOUBLE_EQ(wave.mov, 1.25);
  EXPECT_EQ(wave.hp, -1);
  EXPECT_EQ(wave.size, 80);
  // The second entry names only num, so its other fields start from their defaults and take
  // nothing from the entry before it.
  EXPECT_EQ(stage->data[1].num, 2);
  EXPECT_EQ(stage->data[1].size, 0);

  EXPECT_TRUE(SysLuckyDrawController::GetBySysId(1)->free);
  EXPECT_EQ(SysLuckyDrawController::GetBySysId(1)->desc, "帮助");
  EXPECT_FALSE(SysLuckyDrawController::GetBySysId(2)->free);
}

TEST_F(ConfigTablesTest, AppendsRebuildTheDictionariesAndKeepEarlierRecordsInPlace) {
  ServePlain({{"SysAchi", R"([{"sysId": 1, "name": "one", "type": 1}])"}});
  // The lookups run before the appends on purpose: the dictionaries then already exist, and the
  // appended records can only be found if those are built again.
  const SysAchi* one = SysAchiController::GetBySysId(1);
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(SysAchiController::GetListByType(1)->size(), 1u);
  EXPECT_EQ(SysAchiController::GetBySysId(2), nullptr);

  SysAchi two;
  two.sysId = 2;
  two.type = 1;
  SysAchiController::Append(two);
  // Appended text is plain JSON, unlike the encrypted text of an asset.
  SysAchiController::Append(R"({"sysId": 3, "name": "three", "type": 3})");
  SysAchiController::AppendArray(R"([{"sysId": 4, "type": 1}, {"sysId": 1, "name": "one again"}])");
  // A hundred more records force the storage to grow, which would move the first record if the
  // list kept its elements in one block. Pointers handed out earlier depend on this not happening.
  for (int i = 0; i < 100; ++i) SysAchiController::Append(SysAchi{});

  EXPECT_EQ(SysAchiController::GetBySysId(2)->sysId, 2);
  EXPECT_EQ(SysAchiController::GetBySysId(3)->name, "three");
  EXPECT_EQ(SysAchiController::GetBySysId(1)->name, "one again") << "an appended duplicate wins";
  // The appended "one again" has no type and so is not in group 1. The id 1 found here belongs to
  // the original record, which is still in the list.
  EXPECT_EQ(Ids(*SysAchiController::GetListByType(1)), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(&SysAchiController::GetList().front(), one) << "records keep their addresses";
  EXPECT_EQ(one->name, "one");

  // Bad plain JSON appends nothing.
  const size_t count = SysAchiController::GetList().size();
  // Covers text that does not parse, an array of numbers and text after a complete value. The next
  // line gives Append an array where it takes a single object. None of them may leave a partial
  // row behind.
  for (const char* bad : {"{not json", "[1, 2]", "{}x"}) SysAchiController::AppendArray(std::string(bad));
  SysAchiController::Append(std::string("[{\"sysId\": 9}]"));
  EXPECT_EQ(SysAchiController::GetList().size(), count);
  EXPECT_TRUE(log.Contains("Config table SysAchi"));
}

TEST_F(ConfigTablesTest, GiftItemsShareOneCacheWhicheverOperationRunsFirst) {
  // Rewards are a flat list of id and amount in turn, so [1, 100, 3, 5, 2, 10] means 100 of
  // resource 1, 5 of resource 3 and 10 of resource 2. Resource 3 carries the name of the VIP
  // experience.
  ServePlain({{"SysResource", R"([{"sysId": 1, "name": "金币"}, {"sysId": 3, "name": "VIP经验"}])"},
              {"SysGMGift", R"([{"sysId": 1, "rewards": [1, 100, 3, 5, 2, 10]},
                                {"sysId": 2, "rewards": [1, 100, 3, 5, 2, 10]},
                                {"sysId": 3, "rewards": [1, 100, 3, 5, 2]}])"}});
  auto pairs = [](const std::vector<Item>& items) {
    std::vector<std::pair<int, int>> out;
    for (const Item& i : items) out.emplace_back(i.sysId, i.num);
    return out;
  };
  using Pairs = std::vector<std::pair<int, int>>;

  const SysGMGift* first = SysGMGiftController::GetBySysId(1);
  // A need of 0 leaves out the VIP experience, and as this is the first call, the shortened list
  // is what the gift caches. GetItems then returns that same list of two items.
  EXPECT_EQ(pairs(first->GetItemsRemoveVipExp(0)), (Pairs{{1, 100}, {2, 10}}));
  EXPECT_EQ(&first->GetItems(), &first->GetItemsRemoveVipExp(0));
  EXPECT_EQ(pairs(first->GetItems()), (Pairs{{1, 100}, {2, 10}}));

  const SysGMGift* second = SysGMGiftController::GetBySysId(2);
  // Here GetItems comes first and caches all three items, so the later call with a need of 0
  // returns them unfiltered. The answer depends on which call reaches the record first.
  EXPECT_EQ(pairs(second->GetItems()), (Pairs{{1, 100}, {3, 5}, {2, 10}}));
  EXPECT_EQ(pairs(second->GetItemsRemoveVipExp(0)), (Pairs{{1, 100}, {3, 5}, {2, 10}}));

  EXPECT_EQ(pairs(SysGMGiftController::GetBySysId(3)->GetItemsRemoveVipExp(7)), (Pairs{{1, 100}, {3, 5}}))
      << "a non-zero need keeps the VIP experience; an unpaired last id is left out";
}

TEST_F(ConfigTablesTest, MaxVipLevelIsTheLastRowAndZeroForAnEmptyTable) {
  ServePlain({{"SysVip", R"([{"level": 0}, {"level": 3, "score": 30}, {"level": 1, "score": 5}])"}});
  // Levels run 0, 3, 1 in the file, so the answer is 1. It equals the highest level only when the
  // rows are in ascending order, which the shipped table has to respect.
  EXPECT_EQ(SysVipController::GetMaxLevel(), 1) << "the last row, not the largest level";
  ASSERT_NE(SysVipController::GetByLevel(3), nullptr);
  EXPECT_EQ(SysVipController::GetByLevel(3)->score, 30);

  // Without Reset the loaded table would stay and the empty one would never be read.
  SysVipController::Reset();
  ServePlain({{"SysVip", "[]"}});
  EXPECT_EQ(SysVipController::GetMaxLevel(), 0);
  EXPECT_TRUE(log.Contains("Config table SysVip: no rows"));
}

TEST_F(ConfigTablesTest, NamedResourcesResolveAndAMissingOneGivesZero) {
  ServePlain({{"SysResource", R"([{"sysId": 1, "name": "金币"}, {"sysId": 2, "name": "钻石"},
                                  {"sysId": 3, "name": "VIP经验"}, {"sysId": 9, "name": "免广告券"},
                                  {"sysId": 11, "name": ""}])"}});
  // Ids are found through the resource's Chinese name, so renaming a row in the table breaks its
  // getter even when the id is unchanged.
  EXPECT_EQ(SysResourceController::GetGoldSysId(), 1);
  EXPECT_EQ(SysResourceController::GetDiaSysId(), 2);
  EXPECT_EQ(SysResourceController::GetAdScoreSysId(), 3);
  EXPECT_EQ(SysResourceController::GetAdFreeSysId(), 9);
  EXPECT_EQ(SysResourceController::GetByName("钻石"), SysResourceController::GetBySysId(2));
  // Row 11 does have an empty name, yet an empty search must not return it.
  EXPECT_EQ(SysResourceController::GetByName(""), nullptr) << "no name finds nothing";
  // The start of a name is not enough; the whole name has to match.
  EXPECT_EQ(SysResourceController::GetByName("金"), nullptr);

  // Checked before the failing getter, to show that the successful lookups logged nothing.
  EXPECT_FALSE(log.Contains("Config table"));
  EXPECT_EQ(SysResourceController::GetQuickBenSysId(), 0);
  EXPECT_TRUE(log.Contains("Config table SysResource: no record named 扫荡券"));
}

TEST_F(ConfigTablesTest, GlobalRecordComesFromOneObjectAndDefaultsWhileItDoesNotLoad) {
  // This table is a single object and not an array of rows, and its unknown member "extra" is
  // ignored.
  ServePlain({{"SysGlobal", R"({"hangCeiling": 480, "gemBenNum": 3, "diaDesc": "钻石本", "extra": true})"}});
  EXPECT_EQ(SysGlobalController::main().hangCeiling, 480);
  EXPECT_EQ(SysGlobalController::main().gemBenNum, 3);
  EXPECT_EQ(SysGlobalController::main().diaDesc, "钻石本");
  EXPECT_EQ(&SysGlobalController::main(), &SysGlobalController::main());

  SysGlobalController::Reset();
  // The same record wrapped in an array is refused as a whole, so the ceiling falls back to 0 and
  // not to 480.
  ServePlain({{"SysGlobal", R"([{"hangCeiling": 480}])"}});
  EXPECT_EQ(SysGlobalController::main().hangCeiling, 0);
  EXPECT_TRUE(log.Contains("Config table SysGlobal: expected one record object"));
}

// Each fault: the table answers like an empty one, logs one clear line and never its key.
TEST_F(ConfigTablesTest, ATableThatFailsToLoadAnswersLikeAnEmptyTable) {
  const std::string good = R"([{"sysId": 1, "done": 5}])";
  // One AES block of zeros under the right key: its padding byte is 0, which is broken.
  const std::string zeroBlock =
      StringExtension::FromBase64(Encrypt("SysTask", std::string(16, '\0'))).value().substr(0, 16);
  // Both variants start from complete secrets and damage only the key of SysTask, so the log line
  // can have just one cause.
  Json noKey = DefaultSecrets();
  noKey["tableKeys"].erase("SysTask");
  Json shortKey = DefaultSecrets();
  shortKey["tableKeys"]["SysTask"] = "short";

  // The rows follow the path of a load: asset, Base64, decryption, JSON, shape of the data, then
  // the key. The wrong-key row encrypts with the key of SysWeek, and the partial block has 10
  // bytes where AES needs multiples of 16. The key rows use good data, so only the secrets can be
  // at fault. "tableKeys" must be a member of the top object, so secrets inside an array count as
  // having no key.
  const struct {
    const char* fault;
    Files assets;
    Json secrets;
    const char* logged;
  } cases[] = {
      {"missing asset", {}, DefaultSecrets(), "the asset is missing or empty"},
      {"empty asset", {{"SysTask", ""}}, DefaultSecrets(), "the asset is missing or empty"},
      {"not Base64", {{"SysTask", "@@ not base64 @@"}}, DefaultSecrets(), "does not decrypt"},
      {"wrong key", {{"SysTask", Encrypt("SysWeek", good)}}, DefaultSecrets(), "does not decrypt"},
      {"broken padding", {{"SysTask", StringExtension::ToBase64(zeroBlock)}}, DefaultSecrets(), "does not decrypt"},
      {"partial block", {{"SysTask", StringExtension::ToBase64("0123456789")}}, DefaultSecrets(), "does not decrypt"},
      {"not JSON", {{"SysTask", Encrypt("SysTask", "[{\"sysId\": 1,")}}, DefaultSecrets(), "not JSON"},
      {"bad UTF-8", {{"SysTask", Encrypt("SysTask", "[{\"desc\": \"\xff\xfe\"}]")}}, DefaultSecrets(), "not JSON"},
      {"object", {{"SysTask", Encrypt("SysTask", R"({"sysId": 1})")}}, DefaultSecrets(), "expected an array"},
      {"numbers", {{"SysTask", Encrypt("SysTask", "[1, 2]")}}, DefaultSecrets(), "record 0 is not an object"},
      {"no key", {{"SysTask", Encrypt("SysTask", good)}}, noKey, "no key in the secrets settings"},
      {"short key", {{"SysTask", Encrypt("SysTask", good)}}, shortKey, "its key in the secrets settings is not 32 characters"},
      {"no secrets", {{"SysTask", Encrypt("SysTask", good)}}, Json(), "no key in the secrets settings"},
      {"secrets in an array", {{"SysTask", Encrypt("SysTask", good)}}, Json::array({DefaultSecrets()}),
       "no key in the secrets settings"},
      {"keys not an object", {{"SysTask", Encrypt("SysTask", good)}}, Json{{"tableKeys", 5}},
       "no key in the secrets settings"},
      {"key not a text", {{"SysTask", Encrypt("SysTask", good)}}, Json{{"tableKeys", {{"SysTask", 5}}}},
       "no key in the secrets settings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // Tables and log lines both outlive a case, so both are cleared; otherwise an earlier case
    // could satisfy the checks of this one.
    ConfigTables::Reset();
    log.Clear();
    Serve(c.assets, c.secrets);

    EXPECT_TRUE(SysTaskController::GetList().empty());
    EXPECT_EQ(SysTaskController::GetBySysId(1), nullptr);
    EXPECT_EQ(SysTaskController::GetData(0), nullptr);
    // The appended text is valid, so it is the table's failed load that keeps the record out.
    SysTaskController::Append(R"({"sysId": 2})");
    EXPECT_EQ(SysTaskController::GetBySysId(2), nullptr) << "nothing appended to a table that did not load";
    EXPECT_TRUE(log.Contains(std::string("Config table SysTask: ") + c.logged));
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find(KeyOf("SysTask")), std::string::npos) << line.text;
  }
}

TEST_F(ConfigTablesTest, TheSecretsSettingsMayHoldOtherMembers) {
  Json secrets = DefaultSecrets();
  secrets["battleKey"] = "x";
  // A nested "tableKeys" with a wrong key must not replace the one at the top, or the table would
  // fail to decrypt.
  secrets["nested"] = Json::parse(R"({"a": [1, {"tableKeys": {"SysTask": "not this one"}}], "b": null})");
  Serve({{"SysTask", Encrypt("SysTask", R"([{"sysId": 1, "done": 5}])")}}, secrets);
  ASSERT_NE(SysTaskController::GetBySysId(1), nullptr);
  EXPECT_EQ(SysTaskController::GetBySysId(1)->done, 5);
}

TEST_F(ConfigTablesTest, AFailedLoadIsTriedAgainAndALoadedTableIsNeverReloaded) {
  const std::string good = Encrypt("SysTask", R"([{"sysId": 1, "done": 5}])");
  Serve({});  // the secrets only
  int calls = 0;
  std::string served = "garbage";
  // Set after Serve, whose GameModel::Init installs the usual loader. The lambda refers to locals,
  // so changing served changes what the next load receives, and it is usable only while this test
  // runs.
  SysTaskController::SetLoadFunc([&](std::string_view name) {
    ++calls;
    EXPECT_EQ(name, "SysTask");
    return served;
  });

  EXPECT_EQ(SysTaskController::GetBySysId(1), nullptr);
  EXPECT_EQ(SysTaskController::GetBySysId(1), nullptr);
  // A failure is not remembered: each of the two lookups asked the loader again.
  EXPECT_EQ(calls, 2);

  served = good;
  ASSERT_NE(SysTaskController::GetBySysId(1), nullptr);
  EXPECT_EQ(SysTaskController::GetBySysId(1)->done, 5);
  SysTaskController::GetList();
  SysTaskController::GetData(0);
  // The third call loaded the table, and the list and position lookups after it were answered from
  // memory.
  EXPECT_EQ(calls, 3);

  // SetJson replaces the table at once; a bad text is dropped and the loader asked again.
  SysTaskController::SetJson(Encrypt("SysTask", R"([{"sysId": 2}])"));
  EXPECT_EQ(SysTaskController::GetBySysId(1), nullptr);
  EXPECT_NE(SysTaskController::GetBySysId(2), nullptr);
  SysTaskController::SetJson("garbage");
  // Dropping the table does not load it; the loader runs at the next lookup, which brings back row
  // 1 and makes the count 4.
  EXPECT_EQ(calls, 3);
  EXPECT_NE(SysTaskController::GetBySysId(1), nullptr);
  EXPECT_EQ(calls, 4);
}

TEST_F(ConfigTablesTest, NoLoaderInstalledIsLogged) {
  // Nothing was served and GameModel::Init did not run, so no loader exists. Moving Init into the
  // fixture's SetUp would take this case away.
  EXPECT_TRUE(SysWeekController::GetList().empty());
  EXPECT_EQ(SysWeekController::GetByWeek(1), nullptr);
  EXPECT_TRUE(log.Contains("Config table SysWeek: no table loader is installed"));
}

// The shipped tables, encrypted by the build, through the configuration model's loader.
class ShippedTablesTest : public ConfigTablesTest {
 protected:
  // Calls no Serve, so the resource roots stay as the base fixture leaves them and the loader
  // finds the built assets.
  void SetUp() override {
    ConfigTablesTest::SetUp();
    ASSERT_TRUE(Loader::Init());
    GameModel::Init();
  }

  static Json Source(const std::string& table) {
    std::ifstream in(fs::path(TORVESSA_SOURCE_DIR) / "assets/src/tables" / (table + ".json"));
    std::stringstream text;
    text << in.rdbuf();
    // Parsing throws on empty text, so a source file that cannot be opened fails the test and does
    // not count as an empty table.
    return Json::parse(text.str());
  }
};

TEST_F(ShippedTablesTest, EveryTableLoadsWholeAndMatchesItsSource) {
  std::map<std::string, size_t> loaded;
  // The lambda runs once for each controller type. The global table holds one record and has no
  // list, and if constexpr keeps the list code from being compiled for it.
  ConfigTables::ForEach([&]<class C>() {
    if constexpr (!std::is_same_v<C, SysGlobalController>) {
      const auto& list = C::GetList();
      loaded[std::string(std::remove_cvref_t<decltype(list.front())>::ReflectClass().name)] = list.size();
    }
  });
  // The fixed count catches a table dropped from ForEach, which the loop below could not notice.
  // It has to change when a list table is added or removed.
  ASSERT_EQ(loaded.size(), 17u);
  for (const auto& [table, count] : loaded) EXPECT_EQ(count, Source(table).size()) << table;

  const Json global = Source("SysGlobal");
  const SysGlobal& main = SysGlobalController::main();
  EXPECT_EQ(main.hangCeiling, global["hangCeiling"].get<int>());
  EXPECT_EQ(main.maxRank, global["maxRank"].get<int>());
  EXPECT_EQ(main.hangUpDesc, global["hangUpDesc"].get<std::string>());

  const Json batteries = Source("SysBattery");
  for (const Json& b : batteries) {
    // Each row is looked up by its id and compared over text, whole numbers, fractions and lists,
    // so each kind of field is read back at least once.
    const SysBattery* kind = SysBatteryController::GetBySysId(b["sysId"].get<int>());
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->name, b["name"].get<std::string>());
    EXPECT_EQ(kind->price, b["price"].get<std::vector<int32_t>>());
    EXPECT_DOUBLE_EQ(kind->speed, b["speed"].get<double>());
    EXPECT_EQ(kind->bThrough, b["bThrough"].get<int>());
    EXPECT_EQ(kind->toColor, b["toColor"].get<std::string>());
  }

  for (const Json& s : Source("SysNumber")) {
    const SysNumber* stage = SysNumberController::GetByNumber(s["number"].get<int>());
    ASSERT_NE(stage, nullptr);
    EXPECT_DOUBLE_EQ(stage->handUpReward, s["handUpReward"].get<double>());
    // An assertion, because the loop below indexes both sides by the size of the loaded list.
    ASSERT_EQ(stage->data.size(), s["data"].size()) << stage->number;
    for (size_t i = 0; i < stage->data.size(); ++i) {
      const Json& w = s["data"][i];
      EXPECT_EQ(stage->data[i].hp, w["hp"].get<int>());
      EXPECT_DOUBLE_EQ(stage->data[i].inter, w["inter"].get<double>());
      EXPECT_DOUBLE_EQ(stage->data[i].mov, w["mov"].get<double>());
    }
  }
  EXPECT_FALSE(log.Contains("Config table"));
}

TEST_F(ShippedTablesTest, LookupsTheScreensAndTheBattleRelyOnAnswer) {
  // Each getter gives 0 when its name is missing, so the lookup of the returned id and the
  // comparison of its name catch a renamed resource.
  const std::pair<int (*)(), const char*> named[] = {{&SysResourceController::GetGoldSysId, "金币"},
                                                     {&SysResourceController::GetDiaSysId, "钻石"},
                                                     {&SysResourceController::GetAdFreeSysId, "免广告券"},
                                                     {&SysResourceController::GetAdScoreSysId, "VIP经验"},
                                                     {&SysResourceController::GetQuickBenSysId, "扫荡券"}};
  for (const auto& [get, name] : named) {
    const SysResource* resource = SysResourceController::GetBySysId(get());
    ASSERT_NE(resource, nullptr) << name;
    EXPECT_EQ(resource->name, name);
  }

  // Stages run from 1 to 100 without a gap and stop there; 10000 stands apart for the idle battle
  // and needs waves of its own.
  for (int n = 1; n <= 100; ++n) EXPECT_NE(SysNumberController::GetByNumber(n), nullptr) << n;
  EXPECT_EQ(SysNumberController::GetByNumber(101), nullptr);
  ASSERT_NE(SysNumberController::GetByNumber(10000), nullptr) << "the idle battle";
  EXPECT_FALSE(SysNumberController::GetByNumber(10000)->data.empty());
  for (int day = 1; day <= 7; ++day) {
    EXPECT_NE(SysGemBenController::GetByWeek(day), nullptr) << day;
    EXPECT_NE(SysWeekController::GetByWeek(day), nullptr) << day;
  }

  const int maxVip = SysVipController::GetMaxLevel();
  // GetMaxLevel reads the last row, so the comparison is with the last row of the source and not
  // with its largest level.
  EXPECT_EQ(maxVip, Source("SysVip").back()["level"].get<int>());
  EXPECT_NE(SysVipController::GetByLevel(maxVip), nullptr);

  for (const SysBattery& kind : SysBatteryController::GetList()) {
    // Level comes first here: this asks for level 1 of the growth type that equals the battery's
    // sysId. Each battery therefore needs a first growth row, a resource and a growth list.
    EXPECT_NE(SysGrowthController::GetByTagTypeAndLevel(1, kind.sysId), nullptr) << kind.sysId;
    EXPECT_NE(SysResourceController::GetBySysId(kind.resSysId), nullptr) << kind.sysId;
    EXPECT_NE(SysGrowthController::GetListByType(kind.sysId), nullptr) << kind.sysId;
  }
  EXPECT_NE(SysLevelUpController::GetByLevel(2), nullptr);
  // Star rows are required from 2 to 7.
  for (int star = 2; star <= 7; ++star) EXPECT_NE(SysStarController::GetByStar(star), nullptr) << star;
  for (int type = 1; type <= 7; ++type) {
    const auto* gems = SysGemController::GetListByType(type);
    ASSERT_NE(gems, nullptr) << type;
    const SysGem* first = SysGemController::GetByTagTypeAndLevel(type, 1);
    ASSERT_NE(first, nullptr) << type;
    // Finding the same record again through its resource id shows that no earlier gem row uses
    // that id.
    EXPECT_EQ(SysGemController::GetByResSysId(first->resSysId), first);
  }
  for (int tab = 1; tab <= 4; ++tab) EXPECT_NE(SysAchiController::GetListByType(tab), nullptr) << tab;
  EXPECT_NE(SysLuckyDrawController::GetBySysId(1), nullptr);
  EXPECT_NE(SysLuckyDrawController::GetBySysId(4), nullptr);
  EXPECT_FALSE(SysNoticeController::GetList().empty());
  EXPECT_FALSE(SysTaskController::GetList().empty());
  EXPECT_FALSE(SysActiveController::GetList().empty());
  EXPECT_FALSE(SysBalloonController::GetList().empty());
  EXPECT_FALSE(SysGMGiftController::GetBySysId(1)->GetItems().empty());
  EXPECT_FALSE(log.Contains("Config table"));
}

TEST_F(ShippedTablesTest, LoggingOutAndInAgainReloadsNothing) {
  // Both tables are loaded here, before the assets disappear; the pointers are kept to compare
  // with later.
  const SysNumber* stage = SysNumberController::GetByNumber(1);
  const SysResource* gold = SysResourceController::GetBySysId(SysResourceController::GetGoldSysId());
  ASSERT_NE(stage, nullptr);
  ASSERT_NE(gold, nullptr);

  // No asset can be found any more: only tables already loaded can answer.
  engine::Resources::SetRoots({TempDir()});
  // Running Init again stands for the next login. It must leave loaded tables alone, as a reload
  // would find no asset and the kept pointers would no longer match.
  GameModel::Init();

  EXPECT_EQ(SysNumberController::GetByNumber(1), stage);
  EXPECT_EQ(SysResourceController::GetBySysId(SysResourceController::GetGoldSysId()), gold);
  EXPECT_FALSE(log.Contains("Config table SysNumber"));
  EXPECT_FALSE(log.Contains("Config table SysResource"));
  // This one was not used before the switch, so its empty list proves that the assets really are
  // out of reach and that the answers above came from memory.
  EXPECT_TRUE(SysWeekController::GetList().empty()) << "a table first used now finds no asset";
}

}  // namespace

// The record-layout check that the table encryptor runs on every table source.
#include <gtest/gtest.h>

#include "tools/table_schema.h"

namespace {

using Json = nlohmann::ordered_json;

// The name must be one that FindTable knows. The result refers to the table it found and is not a
// copy.
const tableschema::Table& TableNamed(const char* name) {
  const tableschema::Table* table = tableschema::FindTable(name);
  EXPECT_NE(table, nullptr) << name;
  return *table;
}

// The `single` flag separates the two top-level shapes that the cases below rely on: SysGlobal is
// one object, SysNumber an array of records.
TEST(TableSchemaTest, KnowsTheEighteenTables) {
  EXPECT_EQ(tableschema::Tables().size(), 18u);
  EXPECT_EQ(tableschema::FindTable("SysHero"), nullptr);
  EXPECT_TRUE(TableNamed("SysGlobal").single);
  EXPECT_FALSE(TableNamed("SysNumber").single);
}

// A fault is one line that leads to the value: table, record index, field and, inside an array,
// the element index. For a price of [1, 2.5] the second element is at fault, hence
// SysBattery[0].price[1].
TEST(TableSchemaTest, ReportsTheFirstFaultWithItsPlace) {
  struct Case {
    const char* table;
    const char* json;
    const char* fault;  // empty: accepted
  };
  // The integer cases sit on the 32-bit limits: 2147483648 is one past the maximum and fails,
  // -2147483648 is the minimum and passes. Rewards are read in twos, so [1, 100, 2] leaves the id
  // 2 without a count.
  const Case cases[] = {
      {"SysStar", R"([{"star": 2, "num": 10}])", ""},
      {"SysStar", R"([{"star": 2}])", ""},  // a missing field keeps its default
      {"SysStar", R"([{"star": 2, "nun": 10}])", "SysStar[0].nun: not a field of this record"},
      {"SysStar", R"([{"star": 2.5}])", "SysStar[0].star: expected a 32-bit integer"},
      {"SysStar", R"([{"star": 2147483648}])", "SysStar[0].star: expected a 32-bit integer"},
      {"SysStar", R"([{"star": -2147483648}])", ""},
      {"SysStar", R"([{"star": "2"}])", "SysStar[0].star: expected a 32-bit integer"},
      {"SysStar", R"({"star": 2})", "SysStar: expected an array of records"},
      {"SysStar", R"([[2, 10]])", "SysStar[0]: expected an object"},
      {"SysBattery", R"([{"speed": 2}, {"speed": 1.5}])", ""},  // doubles take integral numbers too
      {"SysBattery", R"([{"speed": "fast"}])", "SysBattery[0].speed: expected a number"},
      {"SysBattery", R"([{"price": [1, 2.5]}])", "SysBattery[0].price[1]: expected a 32-bit integer"},
      {"SysBattery", R"([{"price": [1, 2, 3]}])", ""},
      {"SysLuckyDraw", R"([{"free": 1}])", "SysLuckyDraw[0].free: expected true or false"},
      {"SysWeek", R"([{"rewards": [1, 100, 2]}])", "SysWeek[0].rewards: expected (resource id, count) pairs"},
      {"SysWeek", R"([{"date": 1}])", "SysWeek[0].date: expected a text"},
      {"SysNumber", R"([{"data": [{"time": 0, "hp": -1}]}])", ""},
      {"SysNumber", R"([{"data": [{"time": 0}, {"hp": "x"}]}])", "SysNumber[0].data[1].hp: expected a 32-bit integer"},
      {"SysNumber", R"([{"data": [{"speed": 1}]}])", "SysNumber[0].data[0].speed: not a field of this record"},
      {"SysNumber", R"([{"data": {"time": 0}}])", "SysNumber[0].data: expected an array of waves"},
      {"SysGlobal", R"({"hangCeiling": 1440})", ""},
      {"SysGlobal", R"([{"hangCeiling": 1440}])", "SysGlobal: expected an object"},
  };
  // The last argument is false, so absent fields are accepted. The whole message is compared,
  // which fixes the place as well as the reason.
  for (const Case& c : cases)
    EXPECT_EQ(tableschema::CheckTable(TableNamed(c.table), Json::parse(c.json), false), c.fault) << c.json;
}

// With the last argument true, a record that leaves out a field is at fault, while the same record
// passes the case table above.
TEST(TableSchemaTest, CompleteContentNamesEveryField) {
  const auto& stars = TableNamed("SysStar");
  EXPECT_EQ(tableschema::CheckTable(stars, Json::parse(R"([{"star": 2, "num": 10}])"), true), "");
  EXPECT_EQ(tableschema::CheckTable(stars, Json::parse(R"([{"star": 2}])"), true), "SysStar[0].num: missing");
  // The outer record is filled in so that the check gets as far as the nested one. There data[0]
  // holds only time, and inter is the field reported.
  EXPECT_EQ(tableschema::CheckTable(TableNamed("SysNumber"),
                                    Json::parse(R"([{"number": 1, "name": "", "data": [{"time": 0}], "time": 15,
                                                     "timetype": 1, "handUpReward": 0, "rewards": []}])"),
                                    true),
            "SysNumber[0].data[0].inter: missing");
}

}  // namespace

// The shipped configuration tables: they decrypt under the keys of the "Secrets" asset, follow
// the record layout, and hold the cross references and facts that the rules and screens rely on.
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/object.h"
#include "platform/engine/resources.h"
#include "tests/support/fixture.h"
#include "tools/table_schema.h"

namespace {

using Json = nlohmann::ordered_json;

// EVP_DecodeBlock writes three bytes for every four characters and counts each '=' as a zero byte,
// so the padding has to be cut off afterwards. "QQ==" decodes to n = 3 with padding 2, which
// leaves one byte. Empty text gives an empty string, not nullopt.
std::optional<std::string> FromBase64(const std::string& text) {
  // The buffer size below relies on whole groups of four characters.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  size_t padding = 0;
  for (auto it = text.rbegin(); it != text.rend() && *it == '=' && padding < 2; ++it) ++padding;
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

// Base64 -> AES-256-ECB (PKCS7) -> plaintext; none on any fault.
std::optional<std::string> Decrypt(const std::string& base64, const std::string& key) {
  const auto cipher = FromBase64(base64);
  // The cipher reads 32 bytes through a bare pointer and is told no length, so a shorter key must
  // be turned away before the init call.
  if (!cipher || key.size() != 32) return std::nullopt;
  // The smart pointer frees the context on every return path; a failed allocation leaves it null,
  // which the chain below tests first.
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // One spare block, because EVP_DecryptUpdate may write up to a block more than its input length.
  std::string plain(cipher->size() + EVP_MAX_BLOCK_LENGTH, '\0');
  auto* dst = reinterpret_cast<unsigned char*>(plain.data());
  int n = 0, tail = 0;
  // The calls must run in this order, and && stops at the first failure. Final checks the PKCS7
  // padding and writes behind the n bytes of Update. A wrong key usually fails there; the rare one
  // whose last bytes happen to look like padding yields garbage that is left for the JSON parser
  // to reject.
  const bool ok = ctx &&
                  EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr,
                                     reinterpret_cast<const unsigned char*>(key.data()), nullptr) == 1 &&
                  EVP_DecryptUpdate(ctx.get(), dst, &n, reinterpret_cast<const unsigned char*>(cipher->data()),
                                    static_cast<int>(cipher->size())) == 1 &&
                  EVP_DecryptFinal_ex(ctx.get(), dst + n, &tail) == 1;
  if (!ok) return std::nullopt;
  // Update holds back the last block until Final has checked it. For 32 cipher bytes carrying 20
  // bytes of text, n is 16 and tail is 4, so 20 bytes remain.
  plain.resize(static_cast<size_t>(n + tail));
  return plain;
}

// Throws when the field is absent or not numeric, which GoogleTest reports as a failure of the
// running test.
int Int(const Json& record, const char* field) { return record.at(field).get<int>(); }

// Records of a table by an integer key.
std::map<int, Json> ByKey(const Json& table, const char* field) {
  // Records are copied, so the map outlives a temporary table passed in. emplace keeps the first
  // record of a repeated key and drops later ones silently; KeyedLookupsFindOneRecordPerKey looks
  // for repeats in the raw tables instead. A null table gives an empty map.
  std::map<int, Json> out;
  for (const Json& r : table) out.emplace(Int(r, field), r);
  return out;
}

// The keys come out in ascending order, so comparing them with Range() proves at once that there
// are no gaps and no extra keys.
std::vector<int> Keys(const std::map<int, Json>& byKey) {
  std::vector<int> out;
  for (const auto& [k, _] : byKey) out.push_back(k);
  return out;
}

// Both ends are included: Range(2, 7) holds six numbers. last must not be below first - 1, as the
// size would then be negative before the cast.
std::vector<int> Range(int first, int last) {
  std::vector<int> out(static_cast<size_t>(last - first + 1));
  std::iota(out.begin(), out.end(), first);
  return out;
}

// The fixture reads the assets through the engine's resource loader. Table() loads, decrypts and
// parses anew on each call, so a test owns the value it gets and may keep or change it.
class TableContentTest : public testsupport::EngineTest {
 protected:
  // A missing asset gives null and malformed text gives a discarded value, as parsing is told not
  // to throw. Callers cover both with is_object().
  static Json Secrets() {
    auto asset = engine::Resources::Load<engine::TextAsset>("Secrets");
    if (!asset) return nullptr;
    return Json::parse(asset->text(), nullptr, false);
  }

  // The decrypted and parsed table, or null (with a recorded failure).
  static Json Table(const std::string& name) {
    auto asset = engine::Resources::Load<engine::TextAsset>("Config/" + name);
    if (!asset) {
      ADD_FAILURE() << "no asset Config/" << name;
      return nullptr;
    }
    Json secrets = Secrets();
    // The non-const operator[] adds a null entry for an absent name, so a missing key ends in the
    // is_string() check and not in an exception. The pointer refers into the local secrets value,
    // which must stay alive and unchanged until Decrypt has run.
    const Json* key = secrets.is_object() ? &secrets["tableKeys"][name] : nullptr;
    if (!key || !key->is_string()) {
      ADD_FAILURE() << "no key for " << name;
      return nullptr;
    }
    const auto plain = Decrypt(asset->text(), key->get<std::string>());
    if (!plain) {
      ADD_FAILURE() << name << " does not decrypt under its key";
      return nullptr;
    }
    Json json = Json::parse(*plain, nullptr, false);
    if (json.is_discarded()) ADD_FAILURE() << name << " is not JSON";
    // A discarded value is swapped for null. ADD_FAILURE does not stop the test, and loops over a
    // null table simply make no rounds.
    return json.is_discarded() ? Json() : json;
  }

  // Resource ids by the resource table.
  static std::map<int, Json> Resources() { return ByKey(Table("SysResource"), "sysId"); }
};

TEST_F(TableContentTest, SecretsHoldOneKeyPerTableAndTheBattleReportKey) {
  Json secrets = Secrets();
  ASSERT_TRUE(secrets.is_object()) << "the Secrets asset is missing or not JSON";

  std::set<std::string> keys;
  ASSERT_TRUE(secrets.contains("tableKeys"));
  // The size is taken before the loop, because looking up a missing name with operator[] below
  // would insert it and change the count.
  EXPECT_EQ(secrets["tableKeys"].size(), tableschema::Tables().size());
  for (const auto& table : tableschema::Tables()) {
    const Json& key = secrets["tableKeys"][std::string(table.name)];
    ASSERT_TRUE(key.is_string()) << table.name;
    const auto text = key.get<std::string>();
    // Decrypt() uses the characters of the text directly as key bytes, so 32 characters are
    // exactly one AES-256 key.
    EXPECT_EQ(text.size(), 32u) << table.name;
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isgraph(c); }))
        << table.name << " key is not printable ASCII";
    keys.insert(text);
  }
  // The set drops repeats, so its size matches the number of tables only if all the keys differ.
  EXPECT_EQ(keys.size(), tableschema::Tables().size()) << "two tables share a key";

  ASSERT_TRUE(secrets["battleReportKey"].is_string());
  EXPECT_EQ(secrets["battleReportKey"].get<std::string>().size(), 32u);
  EXPECT_FALSE(keys.contains(secrets["battleReportKey"].get<std::string>()));

  Json& drux = secrets["channelSdk"]["drux"];
  ASSERT_TRUE(drux.is_object());
  for (const char* field : {"gameId", "defaultPassword", "contact"}) EXPECT_TRUE(drux[field].is_string()) << field;
  const auto password = drux["defaultPassword"].get<std::string>();
  EXPECT_EQ(password.size(), 4u);
  EXPECT_TRUE(std::all_of(password.begin(), password.end(), [](unsigned char c) { return std::isdigit(c); }));
}

TEST_F(TableContentTest, EveryTableDecryptsAndHasEveryFieldOfItsRecord) {
  for (const auto& table : tableschema::Tables()) {
    const Json json = Table(std::string(table.name));
    // The returned text is compared, not just a flag, so a failure prints what CheckTable found.
    EXPECT_EQ(tableschema::CheckTable(table, json, true), "") << table.name;
    // Tables marked single are exempt here; the others must have at least one record.
    if (!table.single) {
      EXPECT_FALSE(json.empty()) << table.name;
    }
  }
  // The loop above has loaded an asset for each layout, so an equal count here means that no
  // further asset lies under the folder. The listed paths are matched in lower case, although
  // Table() asks for "Config/".
  std::set<std::string> shipped;
  for (const auto& path : engine::Resources::List())
    if (path.starts_with("config/")) shipped.insert(path);
  EXPECT_EQ(shipped.size(), tableschema::Tables().size()) << "a table asset without a record layout";
}

TEST_F(TableContentTest, KeyedLookupsFindOneRecordPerKey) {
  // The fields in key identify a record together. A table is listed again for each further way of
  // finding its records, as SysGem is by id, by resource and by type with level.
  struct Case {
    const char* table;
    std::vector<const char*> key;
  };
  const Case cases[] = {
      {"SysAchi", {"sysId"}},       {"SysActive", {"sysId"}},        {"SysBalloon", {"sysId"}},
      {"SysBattery", {"sysId"}},    {"SysGMGift", {"sysId"}},        {"SysGem", {"sysId"}},
      {"SysGem", {"resSysId"}},     {"SysGem", {"type", "level"}},   {"SysGemBen", {"week"}},
      {"SysGrowth", {"level", "type"}}, {"SysLevelUp", {"level"}},   {"SysLuckyDraw", {"sysId"}},
      {"SysNotice", {"sysId"}},     {"SysNumber", {"number"}},       {"SysResource", {"sysId"}},
      {"SysResource", {"name"}},    {"SysStar", {"star"}},           {"SysTask", {"sysId"}},
      {"SysVip", {"level"}},        {"SysWeek", {"week"}},
  };
  for (const Case& c : cases) {
    std::set<std::string> seen;
    for (const Json& r : Table(c.table)) {
      std::string key;
      // The slash after each part keeps combined keys apart: 1 and 12 give "1/12/", while 11 and 2
      // give "11/2/".
      for (const char* field : c.key) key += r.at(field).dump() + "/";
      EXPECT_TRUE(seen.insert(key).second) << c.table << " repeats " << key;
    }
  }
}

TEST_F(TableContentTest, EveryReferencedResourceExists) {
  const auto resources = Resources();
  for (const char* name : {"金币", "钻石", "免广告券", "VIP经验", "扫荡券"}) {
    // Exactly one match is required, so both a missing and a repeated name fail.
    EXPECT_EQ(std::count_if(resources.begin(), resources.end(), [&](const auto& r) { return r.second.at("name") == name; }),
              1)
        << name;
  }

  // Every reward pair of every table names a resource and a positive count.
  for (const auto& table : tableschema::Tables()) {
    for (const auto& field : table.fields) {
      if (field.kind != tableschema::Kind::Rewards) continue;
      const Json json = Table(std::string(table.name));
      for (const Json& r : json) {
        const Json& rewards = r.at(std::string(field.name));
        // Rewards are a flat list of id, count, id, count, so four entries are read at i = 0 and i
        // = 2. Writing i + 1 < size() instead of i < size() - 1 keeps an empty list from wrapping
        // around.
        for (size_t i = 0; i + 1 < rewards.size(); i += 2) {
          EXPECT_TRUE(resources.contains(rewards[i].get<int>())) << table.name << " " << r.dump();
          EXPECT_GT(rewards[i + 1].get<int>(), 0) << table.name << " " << r.dump();
        }
      }
    }
  }
  for (const Json& draw : Table("SysLuckyDraw")) EXPECT_TRUE(resources.contains(Int(draw, "costId"))) << draw.dump();
  for (const Json& kind : Table("SysBattery")) EXPECT_TRUE(resources.contains(Int(kind, "resSysId"))) << kind.dump();
  for (const Json& gem : Table("SysGem")) EXPECT_TRUE(resources.contains(Int(gem, "resSysId"))) << gem.dump();
}

TEST_F(TableContentTest, TurretKindsGrowAcrossEveryLevelAndStar) {
  const Json kinds = Table("SysBattery");
  ASSERT_EQ(Keys(ByKey(kinds, "sysId")), Range(1, 5)) << "the turret screens are laid out for five kinds";

  const auto levelUps = ByKey(Table("SysLevelUp"), "level");
  ASSERT_FALSE(levelUps.empty());
  // The last key of the ordered map is the highest level; the assertion above guards rbegin()
  // against an empty map.
  const int maxLevel = levelUps.rbegin()->first;
  // Rows start at 2 because a row holds the cost of reaching its level, and level 1 has nothing
  // before it.
  EXPECT_EQ(Keys(levelUps), Range(2, maxLevel)) << "a turret can reach every level up to the last one";
  EXPECT_GE(maxLevel, 50) << "the level achievements count turrets of level 50";
  // Level 2 has no row before it to compare with, so the comparison starts at 3.
  for (int level = 3; level <= maxLevel; ++level)
    EXPECT_GT(Int(levelUps.at(level), "cost"), Int(levelUps.at(level - 1), "cost")) << level;

  const auto stars = ByKey(Table("SysStar"), "star");
  EXPECT_EQ(Keys(stars), Range(2, 7)) << "stars 1 to 7 have damage columns";
  for (int star = 3; star <= 7; ++star) EXPECT_GT(Int(stars.at(star), "num"), Int(stars.at(star - 1), "num"));

  // Damage rows are indexed by kind and level so that the loops below can look up each combination
  // and name the one that is absent.
  std::map<std::pair<int, int>, Json> growth;
  for (const Json& r : Table("SysGrowth")) growth.emplace(std::pair(Int(r, "type"), Int(r, "level")), r);
  for (const Json& kind : kinds) {
    const int id = Int(kind, "sysId");
    const int limit = Int(kind, "limit");
    const auto price = kind.at("price").get<std::vector<int>>();
    EXPECT_GT(limit, 0);
    EXPECT_EQ(price.size(), static_cast<size_t>(limit)) << "one price per turret up to the limit, kind " << id;
    // Equal neighbouring prices are accepted; only a drop fails.
    EXPECT_TRUE(std::is_sorted(price.begin(), price.end()));
    EXPECT_LE(Int(kind, "number"), 100) << "the stage needed for a purchase exists";
    EXPECT_GT(kind.at("speed").get<double>(), 0.0);
    EXPECT_GT(Int(kind, "range"), 0);
    EXPECT_GT(Int(kind, "bSpeed"), 0);
    // Comparing two truth values checks both directions: kind 3 must have a positive bThrough and
    // no other kind may. The next line does the same for kind 4.
    EXPECT_EQ(Int(kind, "bThrough") > 0, id == 3) << "kind 3 pierces, kind " << id;
    EXPECT_EQ(Int(kind, "bBoom") > 0, id == 4) << "kind 4 explodes, kind " << id;

    // Only star1 is followed from level to level; the other columns are compared with their left
    // neighbour in the same row, such as star2 with star1. Equal values pass in both directions.
    int previous = 0;
    for (int level = 1; level <= maxLevel; ++level) {
      const auto row = growth.find({id, level});
      ASSERT_NE(row, growth.end()) << "no damage for kind " << id << " level " << level;
      EXPECT_GE(Int(row->second, "star1"), previous) << "kind " << id << " level " << level;
      previous = Int(row->second, "star1");
      for (int star = 2; star <= 7; ++star) {
        EXPECT_GE(Int(row->second, ("star" + std::to_string(star)).c_str()),
                  Int(row->second, ("star" + std::to_string(star - 1)).c_str()))
            << "kind " << id << " level " << level;
      }
    }
  }
}

TEST_F(TableContentTest, StagesCoverEveryBattleMode) {
  const auto stages = ByKey(Table("SysNumber"), "number");
  const std::set<int> sizes = {60, 80, 100, 140};  // enemy components "组件-敌人-" + size

  auto enemies = [](const Json& stage) {
    int n = 0;
    for (const Json& w : stage.at("data")) n += Int(w, "num");
    return n;
  };
  // The product is formed in double, so large hit points times many enemies cannot overflow an
  // int. Waves of 10 enemies with 200 hp and 5 with 400 add up to 4000.
  auto totalHp = [](const Json& stage) {
    double hp = 0;
    for (const Json& w : stage.at("data")) hp += double(Int(w, "hp")) * Int(w, "num");
    return hp;
  };

  for (const auto& [number, stage] : stages) {
    ASSERT_FALSE(stage.at("data").empty()) << number;
    // A timetype of 4 requires a time of 60, and each wave must then start before 60. Only the
    // start of a wave is compared, not its later spawns.
    EXPECT_EQ(Int(stage, "time"), Int(stage, "timetype") * 15) << number;
    for (const Json& w : stage.at("data")) {
      EXPECT_TRUE(sizes.contains(Int(w, "size"))) << number << " " << w.dump();
      EXPECT_GT(Int(w, "num"), 0) << number;
      EXPECT_GE(w.at("inter").get<double>(), 0.0) << number;
      EXPECT_GT(w.at("mov").get<double>(), 0.0) << number;
      EXPECT_LT(Int(w, "time"), Int(stage, "timetype") * 15) << "a wave after the time limit, stage " << number;
      // The comparison works both ways: every wave of stage 10001 must have hp -1, and no wave of
      // another stage may.
      EXPECT_EQ(Int(w, "hp") == -1, number == 10001) << "only the diamond battle has endless enemies, " << number;
      if (number != 10001) {
        EXPECT_GT(Int(w, "hp"), 0) << number;
      }
    }
  }

  for (int n = 1; n <= 100; ++n) {
    ASSERT_TRUE(stages.contains(n)) << "stage " << n;
    EXPECT_GT(stages.at(n).at("handUpReward").get<double>(), 0.0);
    if (n > 1) {
      // Total hit points must rise strictly from stage to stage, while handUpReward may stay
      // level.
      EXPECT_GT(totalHp(stages.at(n)), totalHp(stages.at(n - 1))) << "stage " << n << " is not harder";
      EXPECT_GE(stages.at(n).at("handUpReward").get<double>(), stages.at(n - 1).at("handUpReward").get<double>());
    }
  }
  EXPECT_FALSE(stages.contains(101)) << "the stage screen closes after the last stage";

  // The idle battle keeps spawning for longer than the idle ceiling of a day.
  ASSERT_TRUE(stages.contains(10000));
  // Each wave is taken to end at its start plus num times inter: a start of 10 with 5 enemies 2
  // seconds apart gives 20. The latest end counts, and it must exceed 86400 seconds.
  double lastSpawn = 0;
  for (const Json& w : stages.at(10000).at("data"))
    lastSpawn = std::max(lastSpawn, Int(w, "time") + Int(w, "num") * w.at("inter").get<double>());
  EXPECT_GT(lastSpawn, 24 * 3600.0);

  ASSERT_TRUE(stages.contains(10001));
  for (int number = 11011; number <= 11015; ++number) {
    ASSERT_TRUE(stages.contains(number)) << number;
    EXPECT_LE(enemies(stages.at(number)), 3) << "the fragment preview puts one enemy on each of three paths";
  }
  for (int line = 2; line <= 5; ++line)
    for (int index = 1; index <= 5; ++index) EXPECT_TRUE(stages.contains(11000 + 100 * line + index));
}

TEST_F(TableContentTest, GemBattlesAreOfferedOnEveryDay) {
  const auto stages = ByKey(Table("SysNumber"), "number");
  const auto days = ByKey(Table("SysGemBen"), "week");
  EXPECT_EQ(Keys(days), Range(1, 7));
  std::set<int> offered;
  for (const auto& [day, record] : days) {
    EXPECT_FALSE(record.at("gemBenList").empty()) << day;
    for (const Json& number : record.at("gemBenList")) {
      const int n = number.get<int>();
      EXPECT_TRUE(stages.contains(n)) << day << ": " << n;
      // The number splits into line and index: 11305 gives 113 and 5.
      EXPECT_TRUE(n / 100 >= 112 && n / 100 <= 115 && n % 100 >= 1 && n % 100 <= 5)
          << n << " lies on none of the four gem lines";
      offered.insert(n);
    }
  }
  // Days may share stages, as the set counts each once. Four lines of five stages make 20, and the
  // range check above leaves no other numbers, so 20 distinct ones cover them all.
  EXPECT_EQ(offered.size(), 20u) << "every gem stage is offered on some day";
}

TEST_F(TableContentTest, GemsOfEveryTypeRiseLevelByLevel) {
  const Json gems = Table("SysGem");
  const auto byRes = ByKey(gems, "resSysId");
  std::map<int, std::map<int, Json>> byType;
  for (const Json& g : gems) byType[Int(g, "type")].emplace(Int(g, "level"), g);
  // Seven distinct types, each checked below to lie between 1 and 7, mean that none is absent.
  EXPECT_EQ(byType.size(), 7u);

  for (const auto& [type, levels] : byType) {
    EXPECT_GE(type, 1);
    EXPECT_LE(type, 7);
    EXPECT_EQ(Keys(levels), Range(1, levels.rbegin()->first)) << "type " << type;
    int previousId = 0;
    for (const auto& [level, g] : levels) {
      const bool top = level == levels.rbegin()->first;
      const int res = Int(g, "resSysId");
      // The gem screen finds the next level at resource id + 1; the battle lets a higher id win.
      EXPECT_EQ(Int(g, "comReward") != 0, !top) << "type " << type << " level " << level;
      // The resource id after a top level gem must not belong to any gem. If it did, a lookup at
      // id + 1 would run on into another gem instead of ending there.
      EXPECT_EQ(byRes.contains(res + 1), !top) << "type " << type << " level " << level;
      if (!top) {
        EXPECT_EQ(Int(byRes.at(res + 1), "level"), level + 1);
      }
      EXPECT_GT(Int(g, "sysId"), previousId);
      previousId = Int(g, "sysId");
      EXPECT_GT(res, 1000) << "gems read as items in the reward texts";
      EXPECT_GE(Int(g, "comPro"), 0);
      EXPECT_LE(Int(g, "comPro"), 100);
      EXPECT_GE(Int(g, "skillPro"), 0);
      EXPECT_LE(Int(g, "skillPro"), 100);
      // Type 2 alone may have an effect of 0; every other type needs a positive one.
      EXPECT_GT(Int(g, "effect"), type == 2 ? -1 : 0);
      if (type == 1) {
        EXPECT_LT(Int(g, "effect"), 100) << "a slow keeps enemies moving";
      }
      if (type == 7) {
        EXPECT_GT(Int(g, "effect"), 100) << "a critical hit raises the damage";
      }
      if (type == 1 || type == 2 || type == 6) {
        EXPECT_GT(g.at("duration").get<double>(), 0.0);
      }
    }
  }
}

TEST_F(TableContentTest, LuckyDrawKindsMatchTheDrawScreen) {
  const auto resources = Resources();
  const auto draws = ByKey(Table("SysLuckyDraw"), "sysId");
  ASSERT_EQ(Keys(draws), Range(1, 6));
  for (const auto& [id, d] : draws) {
    // The six kinds are two groups of three, 1 to 3 paid in 金币 and 4 to 6 in 钻石. Each group has a
    // free single draw, a paid single draw and a paid draw of ten, in that order.
    const bool free = id == 1 || id == 4;
    EXPECT_EQ(d.at("free").get<bool>(), free) << id;
    EXPECT_EQ(Int(d, "freeNum") > 0, free) << id;
    EXPECT_EQ(Int(d, "costNum") > 0, !free) << id;
    EXPECT_EQ(Int(d, "num"), id == 3 || id == 6 ? 10 : 1) << id;
    EXPECT_EQ(resources.at(Int(d, "costId")).at("name"), id <= 3 ? "金币" : "钻石") << id;
  }
}

TEST_F(TableContentTest, AchievementsFillFourTabsWithConditionsThatProgress) {
  const auto kinds = ByKey(Table("SysBattery"), "sysId");
  std::map<int, int> perTab;
  for (const Json& a : Table("SysAchi")) {
    ++perTab[Int(a, "type")];
    const int doneType = Int(a, "doneType");
    EXPECT_TRUE(std::set<int>({1, 2, 3, 4, 11, 12}).contains(doneType)) << a.dump();
    EXPECT_GT(Int(a, "done"), 0) << a.dump();
    EXPECT_GE(a.at("rewards").size(), 2u) << "the row shows the first reward pair: " << a.dump();
    const auto target = a.at("target").get<std::string>();
    if (doneType == 1 || doneType == 2) {
      // This must stop the test on failure, since the next line cuts off the seven characters of
      // the prefix and parses the rest: "heroId_3" gives kind 3.
      ASSERT_TRUE(target.starts_with("heroId_")) << a.dump();
      EXPECT_TRUE(kinds.contains(std::stoi(target.substr(7)))) << a.dump();
      // The value must be one of the steps listed for its doneType: 10, 30 or 50 for type 1, and
      // 3, 5 or 7 for type 2.
      const std::set<int> counted = doneType == 1 ? std::set<int>{10, 30, 50} : std::set<int>{3, 5, 7};
      EXPECT_TRUE(counted.contains(Int(a, "value"))) << a.dump();
    }
    if (doneType == 3) {
      EXPECT_LE(Int(a, "done"), 100) << "a stage goal beyond the last stage: " << a.dump();
    }
  }
  // The counts are converted to Json only so that Keys() can be reused; what matters is which tabs
  // occur, not how many achievements each holds.
  EXPECT_EQ(Keys(std::map<int, Json>(perTab.begin(), perTab.end())), Range(1, 4));
}

TEST_F(TableContentTest, DailyTasksCanFillEveryActivityChest) {
  const Json tasks = Table("SysTask");
  int maxPoints = 0;
  for (const Json& t : tasks) {
    EXPECT_GT(Int(t, "done"), 0);
    EXPECT_GT(Int(t, "num"), 0);
    // Every task counts once, so maxPoints is the most that finishing the whole list can give.
    // With tasks worth 30, 40 and 50, a chest at 120 still passes and one at 121 does not.
    maxPoints += Int(t, "num");
  }
  const Json chests = Table("SysActive");
  ASSERT_GE(chests.size(), 3u) << "the activity screen has three chests";
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_LE(Int(chests[i], "done"), maxPoints);
    if (i > 0) {
      EXPECT_GT(Int(chests[i], "done"), Int(chests[i - 1], "done"));
    }
  }
}

TEST_F(TableContentTest, VipWeeklyBalloonNoticeAndGlobalFacts) {
  // VIP levels from 0 (a new player) upward, each needing more experience.
  const Json vips = Table("SysVip");
  ASSERT_FALSE(vips.empty());
  EXPECT_EQ(Int(vips[0], "level"), 0);
  EXPECT_EQ(Int(vips[0], "score"), 0);
  // Starting from level 0 with steps of one, the position of a record equals its level. Level 0 is
  // left out of the rewards check.
  for (size_t i = 1; i < vips.size(); ++i) {
    EXPECT_EQ(Int(vips[i], "level"), Int(vips[i - 1], "level") + 1);
    EXPECT_GT(Int(vips[i], "score"), Int(vips[i - 1], "score"));
    EXPECT_FALSE(vips[i].at("rewards").empty());
  }

  const auto weeks = ByKey(Table("SysWeek"), "week");
  EXPECT_EQ(Keys(weeks), Range(1, 7)) << "the sign-in shows the device weekday (Sunday 0) plus 1";
  // Two entries are exactly one pair of resource id and count.
  for (const auto& [day, w] : weeks) EXPECT_EQ(w.at("rewards").size(), 2u) << day;

  for (const Json& b : Table("SysBalloon")) {
    EXPECT_GT(Int(b, "radio"), 0);
    EXPECT_GE(b.at("rewards").size(), 2u);
  }

  const Json notices = Table("SysNotice");
  // Both sorts of notice must be present, at least one with rewards and at least one without.
  EXPECT_TRUE(std::any_of(notices.begin(), notices.end(), [](const Json& n) { return !n.at("rewards").empty(); }));
  EXPECT_TRUE(std::any_of(notices.begin(), notices.end(), [](const Json& n) { return n.at("rewards").empty(); }));

  const Json global = Table("SysGlobal");
  ASSERT_TRUE(global.is_object());
  // The idle ceiling in ms is computed in 32 bits.
  EXPECT_LE(int64_t(Int(global, "hangCeiling")) * 60000, int64_t(INT32_MAX));
  EXPECT_EQ(Int(global, "hangCeiling"), 24 * 60) << "the idle page shows 24:00:00 at the ceiling";
  for (const char* field : {"emailSendNum", "emailRcNum", "quickNum", "maxRank", "adStoneNum", "adStoneRewardNum",
                            "makeUpNum", "costDia3Num", "gemBenNum", "cardBenNum", "modifyNameCostStone"})
    EXPECT_GT(Int(global, field), 0) << field;
  for (const char* field : {"ouqiDesc", "unouqiDesc", "diaDesc", "numberDesc", "gemDesc", "cardDesc", "taskDesc",
                            "gemUpDesc", "hangUpDesc"})
    EXPECT_FALSE(global.at(field).get<std::string>().empty()) << field;
}

}  // namespace

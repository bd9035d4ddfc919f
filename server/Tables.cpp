/*
 * Reads a fixed set of JSON tables from a directory and answers lookups in them. Load puts
 * SysGlobal, an object, in its own member and the other tables, arrays, in a map by name, then
 * finds the ids of five resources in SysResource. List and Find return references and pointers
 * into that data, which a further Load would invalidate. The record helpers give 0 or an empty
 * list for missing or mistyped members.
 */
#include "server/Tables.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace server {

namespace {
const char* kTables[] = {"SysAchi",   "SysActive",    "SysBalloon", "SysBattery", "SysGMGift",   "SysGem",
                         "SysGemBen", "SysGlobal",    "SysGrowth",  "SysLevelUp", "SysLuckyDraw", "SysNotice",
                         "SysNumber", "SysResource",  "SysStar",    "SysTask",    "SysVip",       "SysWeek"};
}

bool Tables::Load(const std::string& dir, std::string* error) {
  for (const char* name : kTables) {
    const std::filesystem::path path = std::filesystem::path(dir) / (std::string(name) + ".json");
    std::ifstream in(path);
    if (!in) {
      if (error) *error = "missing table " + path.string();
      return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    Json json = Json::parse(text.str(), nullptr, false);
    const bool global = std::string(name) == "SysGlobal";
    // Parsing does not throw here; bad text yields a discarded value, refused together with a
    // wrong outer type.
    if (json.is_discarded() || (global ? !json.is_object() : !json.is_array())) {
      if (error) *error = "table " + path.string() + " is not " + (global ? "a JSON object" : "a JSON array");
      return false;
    }
    if (global)
      global_ = std::move(json);
    else
      tables_[name] = std::move(json);
  }
  // Must follow the loop, as it searches the loaded SysResource. The result 0 means not found, so
  // a resource whose sysId is 0 also fails the check below.
  auto named = [&](const char* text) {
    for (const Json& r : List("SysResource"))
      if (r.value("name", std::string()) == text) return IntOf(r, "sysId");
    return 0;
  };
  gold = named("金币");
  diamond = named("钻石");
  vipExp = named("VIP经验");
  adFree = named("免广告券");
  sweep = named("扫荡券");
  if (!gold || !diamond || !vipExp || !adFree || !sweep) {
    if (error) *error = "SysResource lacks one of 金币, 钻石, VIP经验, 免广告券, 扫荡券";
    return false;
  }
  return true;
}

const Json& Tables::List(const std::string& table) const {
  // Static, so the returned reference outlives the call.
  static const Json kEmpty = Json::array();
  auto it = tables_.find(table);
  return it == tables_.end() ? kEmpty : it->second;
}

const Json* Tables::Find(const std::string& table, const char* key, int64_t value) const {
  // The scan goes on after a match: with ids 3, 5, 5 a search for 5 returns the third record.
  const Json* found = nullptr;
  for (const Json& r : List(table))
    if (r.is_object() && r.contains(key) && r[key].is_number_integer() && r[key].get<int64_t>() == value) found = &r;
  return found;
}

int32_t Tables::GlobalInt(const char* key) const { return IntOf(global_, key); }

namespace {
// A JSON number as a 32-bit integer, truncated; 0 when it is out of range.
int32_t ToInt32(const Json& v) {
  const double d = v.get<double>();
  // The bounds allow for truncation: 2147483647.9 becomes 2147483647, while 2147483648 gives 0, as
  // casting it would be undefined.
  return d > -2147483649.0 && d < 2147483648.0 ? static_cast<int32_t>(d) : 0;
}
}  // namespace

int32_t IntOf(const Json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || !it->is_number()) return 0;
  return ToInt32(*it);
}

double DoubleOf(const Json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_number() ? it->get<double>() : 0.0;
}

std::vector<int32_t> IntsOf(const Json& record, const char* key) {
  std::vector<int32_t> out;
  auto it = record.find(key);
  if (it == record.end() || !it->is_array()) return out;
  // Non-numbers are dropped, so later items move up: [1, "x", 3] gives 1, 3. A number out of range
  // keeps its place as 0.
  for (const Json& v : *it)
    if (v.is_number()) out.push_back(ToInt32(v));
  return out;
}

}  // namespace server

/*
 * Checks JSON configuration against constant descriptions, without changing the JSON or keeping
 * any state. A caller picks a description through Tables or FindTable and hands it to CheckTable,
 * which passes one object or each array element to CheckRecord. That looks up each member by name
 * and lets CheckValue test its kind; a list of waves leads back into CheckRecord with the wave
 * fields. Along the way the path text grows, as in "SysNumber[3].data[0].hp", and the first fault
 * stops the walk and is returned unchanged through the callers. An empty text therefore means that
 * no fault was found.
 */
#pragma once
// The record layout of the eighteen configuration tables: field names and JSON kinds, and a
// check of a table's JSON against it. Used by the build-time encryptor and by the content tests.
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tableschema {

enum class Kind {
  // A number written with a fraction part, such as 5.0, is stored by the JSON library as floating
  // point and is refused here.
  Int,      // 32-bit integer
  // Whole numbers pass as well, so 2 and 2.5 are both accepted.
  Double,   // any JSON number
  String,
  Bool,
  IntList,  // array of 32-bit integers
  // The pairs lie flat in one array: [3, 100, 7, 2] is 100 of resource 3 and 2 of resource 7. An
  // empty array is accepted.
  Rewards,  // array of 32-bit integers in (resource id, count) pairs
  // Each element is an object checked against kWaveFields, under the same requireAll setting as
  // the record around it.
  Waves,    // array of wave records
};

// Names are matched exactly, including case, so they must be spelled as in the JSON.
struct Field {
  std::string_view name;
  Kind kind;
};

// A description owns nothing: the name views a literal and the span points at one of the constant
// arrays below, which last as long as the program.
struct Table {
  std::string_view name;
  // The shape is strict both ways: an array is refused when this is true, and a lone object when
  // it is false.
  bool single;  // one object instead of an array of records
  std::span<const Field> fields;
};

namespace detail {
using enum Kind;
// The bare kind names here and below come from the using-enum line above. The order of fields
// matters only for which missing field is reported first.
inline constexpr Field kAchi[] = {{"sysId", Int}, {"name", String}, {"rewards", Rewards}, {"doneType", Int},
                                  {"target", String}, {"done", Int}, {"value", Int}, {"type", Int}};
inline constexpr Field kActive[] = {{"sysId", Int}, {"done", Int}, {"rewards", Rewards}};
inline constexpr Field kBalloon[] = {{"sysId", Int}, {"pro", Int}, {"radio", Int}, {"rewards", Rewards}};
inline constexpr Field kBattery[] = {{"sysId", Int},   {"name", String},   {"resSysId", Int}, {"limit", Int},
                                     {"price", IntList}, {"number", Int},  {"speed", Double}, {"range", Int},
                                     {"bSpeed", Int},  {"bSize", Int},     {"bBoom", Int},    {"bThrough", Int},
                                     {"toColor", String}};
inline constexpr Field kGMGift[] = {{"sysId", Int}, {"name", String}, {"rewards", Rewards}};
inline constexpr Field kGem[] = {{"sysId", Int}, {"desc", String},  {"resSysId", Int}, {"comPro", Int},
                                 {"comReward", Int}, {"type", Int}, {"level", Int},    {"skillPro", Int},
                                 {"duration", Double}, {"effect", Int}};
// The date is checked only for being text; its format is not looked at.
inline constexpr Field kGemBen[] = {{"week", Int}, {"date", String}, {"gemBenList", IntList}};
// The one description used with a single object. With requireAll set, that object must hold each
// of these 29 fields.
inline constexpr Field kGlobal[] = {
    {"ad_csj", Int},         {"ad_yhl", Int},          {"emailSendNum", Int}, {"emailRcNum", Int},
    {"ballLimitNum", Int},   {"balloonTime", Int},     {"quickNum", Int},     {"quickEarnTime", Int},
    {"hangCeiling", Int},    {"systemId", Int},        {"modifyNameCostStone", Int}, {"maxRank", Int},
    {"adStoneNum", Int},     {"adStoneRewardNum", Int}, {"makeUpNum", Int},   {"ouqiDesc", String},
    {"unouqiDesc", String},  {"costDia3Num", Int},     {"diaBenNum", Int},    {"diaBenResetNum", Int},
    {"gemBenNum", Int},      {"cardBenNum", Int},      {"diaDesc", String},   {"numberDesc", String},
    {"gemDesc", String},     {"cardDesc", String},     {"taskDesc", String},  {"gemUpDesc", String},
    {"hangUpDesc", String}};
inline constexpr Field kGrowth[] = {{"level", Int}, {"type", Int},  {"star1", Int}, {"star2", Int}, {"star3", Int},
                                    {"star4", Int}, {"star5", Int}, {"star6", Int}, {"star7", Int}};
inline constexpr Field kLevelUp[] = {{"level", Int}, {"cost", Int}};
// "free" is the only Bool field in these descriptions, and it needs true or false: 0 or 1 is
// refused.
inline constexpr Field kLuckyDraw[] = {{"sysId", Int},   {"name", String},  {"num", Int},   {"costId", Int},
                                       {"costNum", Int}, {"freeNum", Int},  {"free", Bool}, {"desc", String}};
inline constexpr Field kNotice[] = {{"sysId", Int},       {"version", String},    {"title", String},
                                    {"description", String}, {"updateTime", String}, {"rewards", Rewards}};
// "data" is the only nested field, and the reason CheckValue and CheckRecord call each other.
inline constexpr Field kNumber[] = {{"number", Int}, {"name", String},        {"data", Waves},      {"time", Int},
                                    {"timetype", Int}, {"handUpReward", Double}, {"rewards", Rewards}};
inline constexpr Field kResource[] = {{"sysId", Int}, {"name", String},   {"tileName", String},
                                      {"ouqi", Int},  {"uiIndex", Int},   {"toColor", String}};
inline constexpr Field kStar[] = {{"star", Int}, {"num", Int}};
inline constexpr Field kTask[] = {{"sysId", Int}, {"desc", String}, {"done", Int}, {"num", Int}};
inline constexpr Field kVip[] = {{"level", Int}, {"score", Int}, {"rewards", Rewards}};
inline constexpr Field kWeek[] = {{"week", Int}, {"date", String}, {"rewards", Rewards}};

// A new table needs its field array above and a row here; FindTable and Tables see just what is
// listed in this array.
inline constexpr Table kTables[] = {
    {"SysAchi", false, kAchi},         {"SysActive", false, kActive},     {"SysBalloon", false, kBalloon},
    {"SysBattery", false, kBattery},   {"SysGMGift", false, kGMGift},     {"SysGem", false, kGem},
    {"SysGemBen", false, kGemBen},     {"SysGlobal", true, kGlobal},      {"SysGrowth", false, kGrowth},
    {"SysLevelUp", false, kLevelUp},   {"SysLuckyDraw", false, kLuckyDraw}, {"SysNotice", false, kNotice},
    {"SysNumber", false, kNumber},     {"SysResource", false, kResource}, {"SysStar", false, kStar},
    {"SysTask", false, kTask},         {"SysVip", false, kVip},           {"SysWeek", false, kWeek},
};
}  // namespace detail

// The wave record inside a stage's "data".
inline constexpr Field kWaveFields[] = {{"time", Kind::Int}, {"inter", Kind::Double}, {"num", Kind::Int},
                                        {"mov", Kind::Double}, {"hp", Kind::Int},     {"size", Kind::Int}};

inline std::span<const Table> Tables() { return detail::kTables; }

// Scans the list for an exact name. The pointer refers to a constant entry, so it stays valid and
// is not to be freed; an unknown name gives nullptr, which must be tested before CheckTable.
inline const Table* FindTable(std::string_view name) {
  for (const Table& t : detail::kTables)
    if (t.name == name) return &t;
  return nullptr;
}

inline bool IsInt32(const nlohmann::ordered_json& v) {
  // Unsigned values must be tested first. The library also counts them as integers, and reading
  // 18446744073709551615 as int64_t would give -1, which would pass the range test below. Here it
  // exceeds 2147483647 and is refused.
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max());
  if (!v.is_number_integer()) return false;
  const auto i = v.get<int64_t>();
  return i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max();
}

// Checks one record against its fields. Members the record does not declare are errors (they
// would be dropped silently by the reader); missing fields are errors only when requireAll is set.
// Returns the first fault as "where: what", or an empty text.
inline std::string CheckRecord(const nlohmann::ordered_json& record, std::span<const Field> fields, const std::string& where,
                        bool requireAll);

// The kind chooses the test, and where is used only to build the message. requireAll matters just
// for waves, the one kind that holds records.
inline std::string CheckValue(const nlohmann::ordered_json& v, Kind kind, const std::string& where, bool requireAll) {
  // Shared by IntList and Rewards. It stops at the first bad element and names its zero-based
  // index: [1, "x"] under "price" ends in "price[1]".
  auto intArray = [&]() -> std::string {
    if (!v.is_array()) return where + ": expected an array of integers";
    for (size_t i = 0; i < v.size(); ++i)
      if (!IsInt32(v[i])) return where + "[" + std::to_string(i) + "]: expected a 32-bit integer";
    return {};
  };
  switch (kind) {
    case Kind::Int:
      return IsInt32(v) ? std::string() : where + ": expected a 32-bit integer";
    case Kind::Double:
      return v.is_number() ? std::string() : where + ": expected a number";
    case Kind::String:
      return v.is_string() ? std::string() : where + ": expected a text";
    case Kind::Bool:
      return v.is_boolean() ? std::string() : where + ": expected true or false";
    case Kind::IntList:
      return intArray();
    case Kind::Rewards: {
      std::string error = intArray();
      // The count is tested only once the elements are known to be integers, so a wrong element is
      // reported before a missing partner. [3, 100, 7] has three elements, 3 % 2 is 1, and the
      // list is refused.
      if (error.empty() && v.size() % 2 != 0) error = where + ": expected (resource id, count) pairs";
      return error;
    }
    case Kind::Waves:
      if (!v.is_array()) return where + ": expected an array of waves";
      for (size_t i = 0; i < v.size(); ++i) {
        std::string error = CheckRecord(v[i], kWaveFields, where + "[" + std::to_string(i) + "]", requireAll);
        if (!error.empty()) return error;
      }
      return {};
  }
  // Reached only by a value outside the enumeration, since each named kind returns inside the
  // switch.
  return where + ": unknown field kind";
}

inline std::string CheckRecord(const nlohmann::ordered_json& record, std::span<const Field> fields,
                               const std::string& where, bool requireAll) {
  if (!record.is_object()) return where + ": expected an object";
  // The ordered JSON type keeps members in the order they were added, so with several faults the
  // earliest one in the record is reported.
  for (const auto& [name, value] : record.items()) {
    const Field* field = nullptr;
    for (const Field& f : fields)
      if (f.name == name) field = &f;
    if (!field) return where + "." + name + ": not a field of this record";
    std::string error = CheckValue(value, field->kind, where + "." + name, requireAll);
    if (!error.empty()) return error;
  }
  // Runs after the members that are present have passed, so a wrong value hides a missing field
  // until it is corrected. Missing fields are reported in the order of the description.
  if (requireAll)
    for (const Field& f : fields)
      if (!record.contains(f.name)) return where + "." + std::string(f.name) + ": missing";
  return {};
}

// Checks a whole table: one object for a single-record table, else an array of records.
inline std::string CheckTable(const Table& table, const nlohmann::ordered_json& json, bool requireAll) {
  const std::string name(table.name);
  if (table.single) return CheckRecord(json, table.fields, name, requireAll);
  // A JSON null is refused here too, while an empty array passes even with requireAll, as there is
  // no record to lack a field.
  if (!json.is_array()) return name + ": expected an array of records";
  for (size_t i = 0; i < json.size(); ++i) {
    std::string error = CheckRecord(json[i], table.fields, name + "[" + std::to_string(i) + "]", requireAll);
    if (!error.empty()) return error;
  }
  return {};
}

}  // namespace tableschema

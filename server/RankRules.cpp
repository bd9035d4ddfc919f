// Rank lists from the stored players: stage reached, best diamond battle damage and ten-draws;
// the luck and bad-luck rankings from the draw statistics.
#include <algorithm>

#include "server/Rules.h"

namespace server {

namespace {

struct Row {
  std::string id, name;
  int64_t value = 0;
  Json record;  // draw record ("rs"), luck rankings only
};

using Value = std::function<int64_t(const Json& state)>;
using Record = std::function<Json(const Json& state)>;

std::vector<Row> Ranked(GameCall& call, const Value& value, const Record& record) {
  std::vector<Row> rows;
  for (auto& [id, state] : call.services.store.AllPlayers()) {
    const int64_t v = value(state);
    if (v <= 0) continue;
    const Json& role = state.contains("role") && state["role"].is_object() ? state["role"] : Json::object();
    rows.push_back({id, role.value("playerName", std::string()), v, record ? record(state) : Json()});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.value > b.value; });
  const size_t max = static_cast<size_t>(std::max(1, call.services.tables.GlobalInt("maxRank")));
  if (rows.size() > max) rows.resize(max);
  return rows;
}

Json Rows(const std::vector<Row>& rows, const char* rankKey) {
  Json list = Json::array();
  for (size_t i = 0; i < rows.size(); ++i) {
    Json row = {{"i", rows[i].id}};
    if (!rows[i].name.empty()) row["n"] = rows[i].name;
    row[rankKey] = static_cast<int64_t>(i + 1);
    row["v"] = rows[i].value;
    if (!rows[i].record.is_null()) row["rs"] = rows[i].record;
    list.push_back(std::move(row));
  }
  return list;
}

int64_t RoleValue(const Json& state, const char* key) {
  const Json& role = state.contains("role") ? state["role"] : Json();
  return role.is_object() && role.contains(key) && role[key].is_number_integer() ? role[key].get<int64_t>() : 0;
}

const Json& Stats(const Json& state, bool gold) {
  static const Json kNone = Json::object();
  if (!state.contains("luck") || !state["luck"].is_object()) return kNone;
  const Json& luck = state["luck"];
  const char* key = gold ? "gold" : "diamond";
  return luck.contains(key) && luck[key].is_object() ? luck[key] : kNone;
}

int64_t Stat(const Json& state, bool gold, const char* key) {
  const Json& s = Stats(state, gold);
  return s.contains(key) && s[key].is_number_integer() ? s[key].get<int64_t>() : 0;
}

Json StatRecord(const Json& state, bool gold, const char* key) {
  const Json& s = Stats(state, gold);
  return s.contains(key) && s[key].is_array() ? s[key] : Json::array();
}

int32_t Type(GameCall& call) {
  const int32_t type = call.body.Int("type");
  if (type < 1 || type > 4) Refuse(code::kBadRequest, "参数类型错误 type");
  return type;
}

}  // namespace

void AddRankRules(Routes& routes) {
  routes.Game("/rank/list", [](GameCall& call) {
    const int32_t type = Type(call);
    Value value;
    switch (type) {
      case 1: value = [](const Json& s) { return RoleValue(s, "number"); }; break;
      case 2:
        value = [](const Json& s) {
          return s.contains("luck") && s["luck"].is_object() ? s["luck"].value("bestDia", int64_t{0}) : 0;
        };
        break;
      case 3: value = [](const Json& s) { return RoleValue(s, "s_diamond10"); }; break;
      default: Refuse(code::kBadRequest, "参数类型错误 type");
    }
    const std::vector<Row> rows = Ranked(call, value, nullptr);
    Json mine;  // null: not ranked
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].id == call.playerId) mine = {{"k", static_cast<int64_t>(i + 1)}, {"v", rows[i].value}};
    call.T().Emit(Change(event::kRank, Rows(rows, "k")));
    call.T().Emit(Change(event::kMyRank, std::move(mine)));
  });
  // Luck: 1 and 2 the luck gathered in gold and diamond draws, 3 and 4 the best ten-draw of each.
  routes.Game("/luck/list", [](GameCall& call) {
    const int32_t type = Type(call);
    const bool gold = type == 1 || type == 3;
    const char* stat = type <= 2 ? "total" : "best10";
    const char* record = type <= 2 ? "last" : "best10rs";
    const auto rows = Ranked(
        call, [&](const Json& s) { return Stat(s, gold, stat); }, [&](const Json& s) { return StatRecord(s, gold, record); });
    call.T().Emit(Change(event::kLuckRank, Rows(rows, "r")));
  });
  // Bad luck: draws in a row without a turret, now (1, 2) and at most (3, 4), gold and diamonds.
  routes.Game("/unluck/list", [](GameCall& call) {
    const int32_t type = Type(call);
    const bool gold = type == 1 || type == 3;
    const char* stat = type <= 2 ? "dry" : "maxDry";
    const auto rows = Ranked(
        call, [&](const Json& s) { return Stat(s, gold, stat); }, [&](const Json& s) { return StatRecord(s, gold, "last"); });
    call.T().Emit(Change(event::kUnluckRank, Rows(rows, "r")));
  });
}

}  // namespace server

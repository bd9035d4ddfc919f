// Rank lists from the players' rank columns: stage reached, best diamond battle damage and
// ten-draws; the luck and bad-luck rankings from the draw statistics.
#include <algorithm>

#include "server/Rules.h"

namespace server {

namespace {

std::vector<RankRow> Ranked(GameCall& call, Rank rank) {
  const auto max = static_cast<size_t>(std::max(1, call.services.tables.GlobalInt("maxRank")));
  return call.services.store.Ranked(rank, max);
}

// The list's rows; `records` adds each row's draw record ("rs").
Json Rows(const std::vector<RankRow>& rows, const char* rankKey, bool records) {
  Json list = Json::array();
  for (size_t i = 0; i < rows.size(); ++i) {
    Json row = {{"i", rows[i].playerId}};
    if (!rows[i].name.empty()) row["n"] = rows[i].name;
    row[rankKey] = static_cast<int64_t>(i + 1);
    row["v"] = rows[i].value;
    if (records) {
      Json rs = Json::parse(rows[i].record, nullptr, false);
      row["rs"] = rs.is_array() ? std::move(rs) : Json::array();
    }
    list.push_back(std::move(row));
  }
  return list;
}

int32_t Type(GameCall& call) {
  const int32_t type = call.body.Int("type");
  if (type < 1 || type > 4) Refuse(code::kBadRequest, "参数类型错误 type");
  return type;
}

}  // namespace

void AddRankRules(Routes& routes) {
  routes.Game("/rank/list", [](GameCall& call) {
    constexpr Rank kByType[] = {Rank::kNumber, Rank::kBestDia, Rank::kDiamond10};
    const int32_t type = Type(call);
    if (type > 3) Refuse(code::kBadRequest, "参数类型错误 type");
    const std::vector<RankRow> rows = Ranked(call, kByType[type - 1]);
    Json mine;  // null: not ranked
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].playerId == call.playerId) mine = {{"k", static_cast<int64_t>(i + 1)}, {"v", rows[i].value}};
    call.T().Emit(Change(event::kRank, Rows(rows, "k", false)));
    call.T().Emit(Change(event::kMyRank, std::move(mine)));
  });
  // Luck: 1 and 2 the luck gathered in gold and diamond draws, 3 and 4 the best ten-draw of each.
  routes.Game("/luck/list", [](GameCall& call) {
    constexpr Rank kByType[] = {Rank::kLuckGold, Rank::kLuckDiamond, Rank::kBest10Gold, Rank::kBest10Diamond};
    call.T().Emit(Change(event::kLuckRank, Rows(Ranked(call, kByType[Type(call) - 1]), "r", true)));
  });
  // Bad luck: draws in a row without a turret, now (1, 2) and at most (3, 4), gold and diamonds.
  routes.Game("/unluck/list", [](GameCall& call) {
    constexpr Rank kByType[] = {Rank::kDryGold, Rank::kDryDiamond, Rank::kMaxDryGold, Rank::kMaxDryDiamond};
    call.T().Emit(Change(event::kUnluckRank, Rows(Ranked(call, kByType[Type(call) - 1]), "r", true)));
  });
}

}  // namespace server

/*
 * Extracts a player's rank values and draw records from the state without throwing on missing or
 * mistyped parts: numbers fall back to 0 and records to "[]". RanksOf fills arrays indexed by the
 * enum values, so a new Rank needs a larger kRanks and its own line there. RecordOf tells which
 * record belongs to a ranking.
 */
#include "server/Ranks.h"

namespace server {

namespace {

const Json& Member(const Json& parent, const char* key) {
  // One shared null lets lookups return a reference and be chained: without "luck", its "gold" is
  // null too.
  static const Json kNone;
  if (!parent.is_object()) return kNone;
  auto it = parent.find(key);
  return it == parent.end() ? kNone : *it;
}

int64_t IntMember(const Json& parent, const char* key) {
  const Json& v = Member(parent, key);
  // Fractions count as 0 as well, so 12.5 gives 0.
  return v.is_number_integer() ? v.get<int64_t>() : 0;
}

std::string ArrayText(const Json& parent, const char* key) {
  const Json& v = Member(parent, key);
  // The result is array text in each case, with invalid UTF-8 replaced so that dump does not
  // throw.
  return (v.is_array() ? v : Json::array()).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

RankRecord RecordOf(Rank rank) {
  switch (rank) {
    case Rank::kLuckGold:
    case Rank::kDryGold:
    case Rank::kMaxDryGold: return RankRecord::kLastGold;
    case Rank::kLuckDiamond:
    case Rank::kDryDiamond:
    case Rank::kMaxDryDiamond: return RankRecord::kLastDiamond;
    case Rank::kBest10Gold: return RankRecord::kBest10Gold;
    case Rank::kBest10Diamond: return RankRecord::kBest10Diamond;
    // Stage, best diamond battle damage and the ten-draw count have no record.
    default: return RankRecord::kNone;
  }
}

RankValues RanksOf(const Json& state) {
  RankValues r;
  const Json& role = Member(state, "role");
  const Json& name = Member(role, "playerName");
  if (name.is_string()) r.name = name.get<std::string>();
  const Json& luck = Member(state, "luck");
  const Json& gold = Member(luck, "gold");
  const Json& diamond = Member(luck, "diamond");
  auto set = [&](Rank rank, int64_t value) { r.values[static_cast<size_t>(rank)] = value; };
  set(Rank::kNumber, IntMember(role, "number"));
  set(Rank::kBestDia, IntMember(luck, "bestDia"));
  set(Rank::kDiamond10, IntMember(role, "s_diamond10"));
  set(Rank::kLuckGold, IntMember(gold, "total"));
  set(Rank::kLuckDiamond, IntMember(diamond, "total"));
  set(Rank::kBest10Gold, IntMember(gold, "best10"));
  set(Rank::kBest10Diamond, IntMember(diamond, "best10"));
  set(Rank::kDryGold, IntMember(gold, "dry"));
  set(Rank::kDryDiamond, IntMember(diamond, "dry"));
  set(Rank::kMaxDryGold, IntMember(gold, "maxDry"));
  set(Rank::kMaxDryDiamond, IntMember(diamond, "maxDry"));
  // The kNone slot is not written and stays an empty string, unlike the "[]" of a record without
  // draws.
  r.records[static_cast<size_t>(RankRecord::kLastGold)] = ArrayText(gold, "last");
  r.records[static_cast<size_t>(RankRecord::kLastDiamond)] = ArrayText(diamond, "last");
  r.records[static_cast<size_t>(RankRecord::kBest10Gold)] = ArrayText(gold, "best10rs");
  r.records[static_cast<size_t>(RankRecord::kBest10Diamond)] = ArrayText(diamond, "best10rs");
  return r;
}

}  // namespace server

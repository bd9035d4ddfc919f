#pragma once
// The rank lists' values of one player, read from the state. The store keeps them in indexed
// columns beside the state, so that a list is read without parsing every player.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/Protocol.h"

namespace server {

enum class Rank : size_t {
  kNumber,         // stage reached
  kBestDia,        // best diamond battle damage
  kDiamond10,      // diamond ten-draws
  kLuckGold,       // luck gathered in gold draws
  kLuckDiamond,    // luck gathered in diamond draws
  kBest10Gold,     // best gold ten-draw
  kBest10Diamond,  // best diamond ten-draw
  kDryGold,        // gold draws in a row without a turret, now
  kDryDiamond,     // diamond draws in a row without a turret, now
  kMaxDryGold,     // the same at most
  kMaxDryDiamond,
};
inline constexpr size_t kRanks = 11;

// The draw records shown beside the luck rankings.
enum class RankRecord : size_t { kNone, kLastGold, kLastDiamond, kBest10Gold, kBest10Diamond };
inline constexpr size_t kRankRecords = 5;  // kNone included

RankRecord RecordOf(Rank rank);

struct RankValues {
  std::string name;                               // the player's name, empty before the first
  std::array<int64_t, kRanks> values{};           // 0 or less: not ranked
  std::array<std::string, kRankRecords> records;  // JSON arrays; records[kNone] stays empty

  bool operator==(const RankValues&) const = default;
};

RankValues RanksOf(const Json& state);

}  // namespace server

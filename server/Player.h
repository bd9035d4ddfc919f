#pragma once
// One call's edit of a player's state, and the change entries it gives the client: the changed
// role fields (1101), item counts (1102) and turrets (2001), plus entries a rule adds itself.
//
// The state is one JSON object: "role" (the client's Role record), "items" (count by resource id
// in decimal), "heroes" (the owned turrets), "nextHeroId", "emails" (mailbox counters) and
// "luck" (draw statistics for the luck rankings).
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "server/Protocol.h"
#include "server/Tables.h"

namespace server {

// Change numbers the servers send.
namespace event {
inline constexpr int32_t kToken = 103;
inline constexpr int32_t kEmailList = 701;
inline constexpr int32_t kEmailAdd = 702;
inline constexpr int32_t kEmailGet = 703;
inline constexpr int32_t kEmailRead = 704;
inline constexpr int32_t kEmailDelete = 705;
inline constexpr int32_t kEmailData = 706;
inline constexpr int32_t kRole = 1101;
inline constexpr int32_t kItems = 1102;
inline constexpr int32_t kRank = 1601;
inline constexpr int32_t kMyRank = 1602;
inline constexpr int32_t kHeroes = 2001;
inline constexpr int32_t kLuckyDraw = 2003;
inline constexpr int32_t kLuckyDrawResult = 2004;
inline constexpr int32_t kAchiDone = 2007;
inline constexpr int32_t kLuckRank = 2014;
inline constexpr int32_t kUnluckRank = 2017;
inline constexpr int32_t kGemComResult = 3001;
}  // namespace event

// Gem holes of a new turret: the first open, the others locked.
inline constexpr int kHoles = 3;
// Slots of the idle squad.
inline constexpr size_t kIdleSlots = 5;

// The state of a player who has just entered the game.
Json NewPlayerState(const Tables& tables, int64_t nowMs);

// parent[key], made an empty object (array) first when it holds anything else.
inline Json& ObjectMember(Json& parent, const std::string& key) {
  Json& member = parent[key];
  if (!member.is_object()) member = Json::object();
  return member;
}
inline Json& ArrayMember(Json& parent, const std::string& key) {
  Json& member = parent[key];
  if (!member.is_array()) member = Json::array();
  return member;
}

class Turn {
 public:
  Turn(Json& state, const Tables& tables, int64_t nowMs);

  const Tables& tables;
  const int64_t now;

  Json& state() { return state_; }
  Json& role() { return state_["role"]; }
  std::string playerId() const;
  int64_t RoleInt(const char* key) const;
  void SetRole(const char* key, Json value);
  // Marks a role field edited in place.
  void Touch(const char* key) { roleKeys_.insert(key); }

  int32_t Count(int32_t sysId) const;
  // Adds (or with a negative delta removes) and keeps the count within [0, 2^31 - 1].
  void Add(int32_t sysId, int64_t delta);
  // Refuses with 4000 "<resource name>不足" when the player holds fewer.
  void Spend(int32_t sysId, int64_t n);
  // Reward pairs (resource id, count) `times` over.
  void Grant(const std::vector<int32_t>& pairs, int32_t times = 1);
  std::string ResourceName(int32_t sysId) const;

  // The owned turret, or a refusal with 5004.
  Json& Hero(int32_t id);
  Json* FindHero(int32_t id);
  Json& AddHero(int32_t sysId);
  void TouchHero(int32_t id) { heroIds_.insert(id); }
  int32_t HeroCount(int32_t sysId) const;

  // Daily task progress.
  void Progress(int32_t taskId, int32_t by = 1);

  void Emit(Json change) { extra_.push_back(std::move(change)); }
  // Every change entry of the call.
  Json Changes() const;

  // Entries describing the whole state (for entering the game).
  Json Everything() const;

 private:
  Json& state_;
  std::set<std::string> roleKeys_;
  std::set<int32_t> itemIds_;
  std::set<int32_t> heroIds_;
  std::vector<Json> extra_;
};

}  // namespace server

#pragma once
// What a rule sees of one call, and the registry the rule areas add their paths to.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "server/Player.h"
#include "server/Protocol.h"
#include "server/Store.h"
#include "server/Tables.h"

namespace server {

// Settings the rules read.
struct RuleConfig {
  std::string battleReportKey;    // the battle report's AES key, shared with the client
  std::map<std::string, int32_t> giftCodes;  // gift code -> SysGMGift pack
  int64_t ticketMs = 10 * 60 * 1000;            // life of a user-centre login ticket
  int64_t tokenMs = 30LL * 24 * 3600 * 1000;    // life of a game access token
};

struct Services {
  Store& store;
  const Tables& tables;
  const RuleConfig& config;
};

// A call to the user centre; the rule returns the answer's "data" object.
struct UserCall {
  Services& services;
  const Body& body;
  int64_t now;
};

// A call to the game server. Rules with a token find the player's turn open; the entry rules
// open it themselves with Enter.
struct GameCall {
  Services& services;
  const Body& body;
  int64_t now;
  std::string playerId;
  Json state;
  std::optional<Turn> turn;
  // When set, the answer's data in place of the turn's changes.
  std::optional<Json> data;

  // Loads the player's state and opens the turn.
  Turn& Enter(const std::string& id);
  Turn& T() { return *turn; }
};

class Routes {
 public:
  using UserRule = std::function<Json(UserCall&)>;
  using GameRule = std::function<void(GameCall&)>;
  struct GameRoute {
    GameRule rule;
    bool token;
  };

  void User(const std::string& path, UserRule rule) { user_[path] = std::move(rule); }
  void Game(const std::string& path, GameRule rule, bool token = true) { game_[path] = {std::move(rule), token}; }

  const UserRule* FindUser(const std::string& path) const;
  const GameRoute* FindGame(const std::string& path) const;
  const std::map<std::string, UserRule>& user() const { return user_; }
  const std::map<std::string, GameRoute>& game() const { return game_; }

 private:
  std::map<std::string, UserRule> user_;
  std::map<std::string, GameRoute> game_;
};

// The rule areas.
void AddUserCentre(Routes& routes);
void AddRoleRules(Routes& routes);
void AddHeroRules(Routes& routes);
void AddDrawRules(Routes& routes);
void AddFightRules(Routes& routes);
void AddRewardRules(Routes& routes);
void AddMailRules(Routes& routes);
void AddRankRules(Routes& routes);
void AddArenaRules(Routes& routes);

// Shared by the areas.
// The daily reset when its time has come: counters refilled, tasks cleared, next reset time.
void DailyReset(Turn& turn);
// Idle gold waiting at `now` (the client's rule), and the rate per minute.
double IdleGoldPerMinute(Turn& turn);
double IdleGoldWaiting(Turn& turn);
// A turret's damage per hit and per minute as the client computes them.
int32_t HeroDamage(const Tables& tables, const Json& hero);
int32_t HeroDamagePerMinute(const Tables& tables, const Json& hero);
// A system mail, kept 30 days.
Json NewMail(int64_t now, const std::string& title, const std::string& content, Json items);
// Spends one ad-free voucher for a reward claimed after an advert.
void SpendVoucher(Turn& turn);

}  // namespace server

#pragma once
// What a rule sees of one call, and the registry the rule areas add their paths to.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/Crypto.h"
#include "server/Player.h"
#include "server/Protocol.h"
#include "server/Store.h"
#include "server/Tables.h"

namespace server {

// Settings the rules read.
struct RuleConfig {
  std::string battleReportKey;    // the battle report's AES key, shared with the client
  // The password hash (PBKDF2); tests put one of their own in its place.
  std::function<std::string(std::string_view secret, std::string_view saltHex)> passwordHash = crypto::PasswordHash;
  std::map<std::string, int32_t> giftCodes;  // gift code -> SysGMGift pack
  int64_t ticketMs = 10 * 60 * 1000;            // life of a user-centre login ticket
  int64_t tokenMs = 30LL * 24 * 3600 * 1000;    // life of a game access token
};

// Consecutive wrong passwords per account (kept in memory): from the kFree-th on, the account
// refuses every attempt for a while, twice as long after each further failure.
class LoginGuard {
 public:
  static constexpr int32_t kFree = 5;
  static constexpr int64_t kFirstWaitMs = 30 * 1000, kLongestWaitMs = 30 * 60 * 1000;

  // Refuses (429) while the account waits; before any password is looked at.
  void Check(const std::string& account, int64_t now) const;
  void Failed(const std::string& account, int64_t now);
  void Passed(const std::string& account) { accounts_.erase(account); }

 private:
  struct Failures {
    int32_t count = 0;
    int64_t until = 0;
  };
  std::map<std::string, Failures> accounts_;
};

struct Services {
  Store& store;
  const Tables& tables;
  const RuleConfig& config;
  LoginGuard& logins;
};

// What a rule asks of the slow password hash: the hash of `digest` under `salt`, or (no salt) a
// new salt and the hash under it. Thrown by Passwords; the server rolls the call back, works it
// out without the store's lock and runs the call again.
struct HashNeeded {
  std::string digest, salt;
};

// The password hashes of one call, worked out outside the store's lock.
class Passwords {
 public:
  explicit Passwords(const RuleConfig& config) : config_(config) {}

  // Both throw HashNeeded until the hash has been worked out, unless the call runs with the
  // hash under the lock (after many runs, so that a call always ends).
  std::string Hash(const std::string& digest, const std::string& salt);
  // A new salt for `digest` and the hash under it.
  std::pair<std::string, std::string> Fresh(const std::string& digest);

  void Work(const HashNeeded& need);
  void HashUnderLock() { underLock_ = true; }

 private:
  const RuleConfig& config_;
  bool underLock_ = false;
  std::map<std::pair<std::string, std::string>, std::string> hashes_;
  std::map<std::string, std::string> fresh_;  // digest -> its new salt
};

// A call to the user centre; the rule returns the answer's "data" object.
struct UserCall {
  Services& services;
  const Body& body;
  int64_t now;
  Passwords& passwords;
  std::string authorization;  // the game's "Bearer" header, when the client sends it
};

// The token of an "Authorization: Bearer <token>" header; empty without one.
std::string BearerToken(const std::string& authorization);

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
// A player's mailbox counters ("emails") begun again when they were last begun on an earlier day:
// a gift counts against the day it is sent, also before the receiver's own daily reset.
void MailDay(Json& emails, int64_t now);
// Idle gold waiting at `now` (the client's rule), and the rate per minute.
double IdleGoldPerMinute(Turn& turn);
double IdleGoldWaiting(Turn& turn);
// A turret's gems (the records of its holes' gems, in hole order), its attacks per second, and
// its damage per hit and per minute, as the client computes them.
std::vector<const Json*> HeroGems(const Tables& tables, const Json& hero);
double HeroSpeed(const Tables& tables, const Json& hero);
int32_t HeroDamage(const Tables& tables, const Json& hero);
int32_t HeroDamagePerMinute(const Tables& tables, const Json& hero);
// A system mail, kept 30 days.
Json NewMail(int64_t now, const std::string& title, const std::string& content, Json items);
// Spends one ad-free voucher for a reward claimed after an advert.
void SpendVoucher(Turn& turn);

}  // namespace server

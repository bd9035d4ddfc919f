#pragma once
// The servers' SQLite file: accounts of the user centre with their former names, login tickets,
// access tokens, the players' states with their rank values in indexed columns, their mail and
// claimed gift codes.
// Every statement is parameterised. Not thread-safe: the server serialises its calls.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/Protocol.h"
#include "server/Ranks.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

struct Account {
  std::string account;
  std::string openId;
  int32_t type = 0;   // 0 third party, 1 visitor, 2 common account
  std::string third;  // the Kwintu channel's open id; empty here
  std::string salt;
  std::string hash;  // PasswordHash of the password digest the client sends
};

// A name that logs into an account: the account's own, or one it had before a bind, which keeps
// the password it had then.
struct Login {
  Account account;
  std::string salt, hash;  // of this name's password
};

// One row of a rank list.
struct RankRow {
  std::string playerId, name;
  int64_t value = 0;
  std::string record;  // JSON array text; empty for the lists without records
};

struct StoredMail {
  int64_t id = 0;
  Json mail;
};

class Store {
 public:
  Store();
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens or creates the file; false with `error` filled when it cannot be used.
  bool Open(const std::string& path, std::string* error);

  // One transaction around a call: everything or nothing is written.
  void Begin();
  void Commit();
  void Rollback();

  std::optional<Account> FindAccount(const std::string& account);
  std::optional<Account> FindAccountByOpenId(const std::string& openId);
  // The account that `name` logs into, with that name's password; nothing when no account has it.
  std::optional<Login> FindLogin(const std::string& name);
  // False when the name is taken, as an account's own name or a former one.
  bool AddAccount(const Account& account);
  void UpdateAccount(const std::string& oldName, const Account& account);
  // Keeps `name` logging into the account of `openId` with the password of `salt` and `hash`.
  void AddFormerName(const std::string& name, const std::string& openId, const std::string& salt,
                     const std::string& hash);
  // The password of a login name, the account's own or a former one.
  void SetLoginPassword(const std::string& name, const std::string& salt, const std::string& hash);

  // Tokens are stored as their SHA-256 only.
  void AddToken(const std::string& tokenHash, const std::string& kind, const std::string& owner, int64_t nowMs,
                int64_t lifeMs);
  std::optional<std::string> TokenOwner(const std::string& tokenHash, const std::string& kind, int64_t nowMs);
  void DeleteToken(const std::string& tokenHash);
  // Ends every token of a kind that `owner` holds, except the one of `keepHash` (may be empty).
  void DeleteTokensOf(const std::string& kind, const std::string& owner, const std::string& keepHash = "");

  std::optional<std::string> PlayerOfOpenId(const std::string& openId);
  // A new player with the next numeric id.
  std::string AddPlayer(const std::string& openId, const Json& state);
  std::optional<Json> LoadPlayer(const std::string& playerId);
  // Also keeps the state's rank values (RanksOf) in their columns.
  void SavePlayer(const std::string& playerId, const Json& state);
  // The players with a value above 0 in `rank`, highest first (ties: the older player first).
  std::vector<RankRow> Ranked(Rank rank, size_t limit);

  int64_t AddMail(const std::string& playerId, const Json& mail);
  std::vector<StoredMail> Mails(const std::string& playerId);
  void UpdateMail(const std::string& playerId, int64_t id, const Json& mail);
  void DeleteMail(const std::string& playerId, int64_t id);

  // False when the player already claimed the code.
  bool ClaimCode(const std::string& code, const std::string& playerId);

 private:
  class Statement;
  Statement Prepare(const char* sql);
  void Exec(const char* sql);
  std::optional<Account> AccountWhere(const char* sql, const std::string& value);
  void Close();
  void Migrate();
  void SaveRanks(const std::string& playerId, const RankValues& ranks);

  sqlite3* db_ = nullptr;
  struct Kept {
    sqlite3_stmt* stmt;
    bool inUse;
  };
  std::map<std::string, Kept, std::less<>> kept_;  // prepared statements by their text
  // The rank columns of the player last loaded, as they were read.
  std::optional<std::pair<std::string, RankValues>> loadedRanks_;
};

}  // namespace server

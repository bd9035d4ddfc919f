/*
 * Keeps accounts, tokens, player states, mail and code claims in one SQLite database, which Open
 * must set up before other calls. Prepare turns each SQL text into a Statement that is bound,
 * stepped and read, then handed back by its destructor. Player state is stored as JSON text, and
 * the rank values drawn from it are copied into columns so that Ranked can sort by index.
 * LoadPlayer, SavePlayer and Rollback share loadedRanks_, which spares a save the column update
 * when nothing in it changed. SQLite errors surface as exceptions, which Open turns into its error
 * text.
 */
#include "server/Store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace server {

namespace {

// The players' columns of each rank value and of each draw record (none for RankRecord::kNone).
constexpr const char* kRankColumns[kRanks] = {
    "r_number",       "r_best_dia",    "r_diamond10",      "r_luck_gold",
    "r_luck_diamond", "r_best10_gold", "r_best10_diamond", "r_dry_gold",
    "r_dry_diamond",  "r_maxdry_gold", "r_maxdry_diamond"};
// The position is the record's enum value, which Ranked uses as an index. The loops over this
// table skip the null entry in the same way, so placeholders, selected columns and bound values
// stay in step.
constexpr const char* kRecordColumns[kRankRecords] = {nullptr, "rs_last_gold", "rs_last_diamond", "rs_best10_gold",
                                                      "rs_best10_diamond"};

// Sets the name, the rank values and the records of player ?1 (?2 the name, then the values,
// then the records).
const std::string& SaveRanksSql() {
  // Built on the first call and kept for the life of the program, so the c_str() handed to Prepare
  // stays valid.
  static const std::string sql = [] {
    std::string set = "name = ?2";
    // Numbering goes on from ?2: r_number gets ?3, r_maxdry_diamond ?13 and rs_last_gold ?14.
    // SaveRanks counts its binds the same way, so a change of order here must be made there too.
    int n = 3;
    auto add = [&](const char* column) { set += std::string(", ") + column + " = ?" + std::to_string(n++); };
    for (const char* c : kRankColumns) add(c);
    for (const char* c : kRecordColumns)
      if (c) add(c);
    return "UPDATE players SET " + set + " WHERE player_id = ?1";
  }();
  return sql;
}

// A player's state followed by its name, rank values and records, in the order above.
const std::string& LoadPlayerSql() {
  static const std::string sql = [] {
    // LoadPlayer reads by position: state is column 0, name column 1, and the rank values start at
    // column 2.
    std::string columns = "state, name";
    for (const char* c : kRankColumns) columns += std::string(", ") + c;
    for (const char* c : kRecordColumns)
      if (c) columns += std::string(", ") + c;
    return "SELECT " + columns + " FROM players WHERE player_id = ?1";
  }();
  return sql;
}

sqlite3_stmt* PrepareStatement(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  // On failure SQLite leaves stmt null, so there is nothing to finalize before the throw.
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("SQL prepare: ") + sqlite3_errmsg(db));
  return stmt;
}

}  // namespace

// A prepared statement: one the store keeps (`inUse` its flag), reset for the next use when
// done, or one of its own.
class Store::Statement {
 public:
  // A null flag means the object owns its statement; otherwise the flag marks the kept one as
  // taken until the destructor clears it.
  Statement(sqlite3* db, sqlite3_stmt* stmt, bool* inUse) : db_(db), stmt_(stmt), inUse_(inUse) {
    if (inUse_) *inUse_ = true;
  }
  // Runs on exceptions too, so a failed bind or step still gives the kept statement back. The
  // reset ends any read left half way, and clearing the bindings drops the copied texts, so the
  // next use starts with NULL parameters.
  ~Statement() {
    if (!inUse_) {
      sqlite3_finalize(stmt_);
      return;
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    *inUse_ = false;
  }
  // A copy would release the same statement twice. Prepare can still return by value because C++17
  // builds the result in place.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Returning *this lets calls chain on the temporary from Prepare, which lives to the end of the
  // full expression; the statement is therefore released right after Run.
  Statement& Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's string may be gone
    // before the statement runs.
    Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& Bind(int index, int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  // True while a row is there.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("SQL step: ") + sqlite3_errmsg(db_));
  }
  void Run() {
    while (Step()) {
    }
  }
  std::string Text(int column) const {
    // The text is fetched before its byte count, because fetching may convert the value and change
    // its length. A NULL column becomes an empty string.
    const auto* p = sqlite3_column_text(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
  }
  // A NULL column reads as 0, which is how a player with unfilled rank columns looks to
  // LoadPlayer.
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) throw std::runtime_error(std::string("SQL bind: ") + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  bool* inUse_;
};

Store::Store() = default;
Store::~Store() { Close(); }

void Store::Close() {
  // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
  // ones. Clearing the map and the handle makes a second call do nothing.
  for (auto& [sql, kept] : kept_) sqlite3_finalize(kept.stmt);
  kept_.clear();
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

// Preparing costs as much as running most of the store's statements: each text is prepared
// once and kept (a statement still in use is not shared; that use gets one of its own).
Store::Statement Store::Prepare(const char* sql) {
  auto it = kept_.find(sql);
  // The key is a copy of the text, so callers may pass a temporary string's c_str(). If preparing
  // throws, nothing has been added to the map.
  if (it == kept_.end()) it = kept_.emplace(sql, Kept{PrepareStatement(db_, sql), false}).first;
  if (it->second.inUse) return Statement(db_, PrepareStatement(db_, sql), nullptr);
  // The address of the flag stays valid while other texts are added, since std::map does not move
  // its entries.
  return Statement(db_, it->second.stmt, &it->second.inUse);
}

void Store::Exec(const char* sql) {
  char* message = nullptr;
  // Runs all statements of a semicolon-separated text and stops at the first that fails. The
  // message belongs to SQLite, so it is copied before sqlite3_free.
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "unknown";
    sqlite3_free(message);
    throw std::runtime_error("SQL: " + text);
  }
}

bool Store::Open(const std::string& path, std::string* error) {
  // SQLite usually hands back a handle even when opening fails. It holds the error text, so it is
  // read first and then released by Close.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    if (error) *error = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
    Close();
    return false;
  }
  // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  try {
    // These come before any transaction: SQLite cannot switch to WAL inside one, and ignores a
    // change of foreign_keys there.
    Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    Exec(
        "CREATE TABLE IF NOT EXISTS accounts(account TEXT PRIMARY KEY, open_id TEXT UNIQUE NOT NULL,"
        " type INTEGER NOT NULL, third TEXT NOT NULL, salt TEXT NOT NULL, hash TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS former_names(name TEXT PRIMARY KEY, open_id TEXT NOT NULL,"
        " salt TEXT NOT NULL, hash TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS tokens(hash TEXT PRIMARY KEY, kind TEXT NOT NULL, owner TEXT NOT NULL,"
        " expires INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS players(seq INTEGER PRIMARY KEY AUTOINCREMENT, player_id TEXT UNIQUE,"
        " open_id TEXT UNIQUE NOT NULL, state TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS mails(id INTEGER PRIMARY KEY AUTOINCREMENT, player_id TEXT NOT NULL,"
        " mail TEXT NOT NULL);"
        "CREATE INDEX IF NOT EXISTS mails_player ON mails(player_id);"
        "CREATE TABLE IF NOT EXISTS code_claims(code TEXT NOT NULL, player_id TEXT NOT NULL,"
        " PRIMARY KEY(code, player_id));");
    // Needs the players and tokens tables to exist. A new file takes this path as well, since its
    // players table is created without the rank columns.
    Migrate();
  } catch (const std::exception& e) {
    if (error) *error = path + ": " + e.what();
    Close();
    return false;
  }
  return true;
}

// Version 1: the rank values in indexed columns, filled from every stored state once, and the
// tokens indexed by owner.
void Store::Migrate() {
  {
    // The inner block resets this read before the write transaction begins.
    Statement version = Prepare("PRAGMA user_version");
    if (version.Step() && version.Int(0) >= 1) return;
  }
  // Columns, copied values, indexes and the version number are committed together, so a failed
  // migration leaves the file at its earlier version and the next Open starts it again.
  Begin();
  try {
    std::vector<std::string> have;
    // Column 1 of table_info is the column's name. The list is needed because adding a column that
    // exists is an error in SQLite.
    for (Statement info = Prepare("PRAGMA table_info(players)"); info.Step();) have.push_back(info.Text(1));
    auto addColumn = [&](const char* column, const char* type) {
      if (std::find(have.begin(), have.end(), column) == have.end())
        Exec((std::string("ALTER TABLE players ADD COLUMN ") + column + " " + type).c_str());
    };
    addColumn("name", "TEXT");
    for (const char* c : kRankColumns) addColumn(c, "INTEGER");
    for (const char* c : kRecordColumns)
      if (c) addColumn(c, "TEXT");
    // The rows are collected before any is written, because updating a table while a SELECT steps
    // through it leaves open which rows the SELECT returns.
    std::vector<std::pair<std::string, Json>> players;
    for (Statement s = Prepare("SELECT player_id, state FROM players WHERE player_id IS NOT NULL"); s.Step();) {
      Json state = Json::parse(s.Text(1), nullptr, false);
      // A state that is not a JSON object is passed over. Its rank columns stay NULL, and NULL > 0
      // is not true, so the player is absent from the lists.
      if (!state.is_discarded() && state.is_object()) players.emplace_back(s.Text(0), std::move(state));
    }
    for (const auto& [id, state] : players) SaveRanks(id, RanksOf(state));
    // Order and condition mirror the query in Ranked, so SQLite can walk the index from the
    // highest value without sorting, and players at 0 take no room in it.
    for (const char* c : kRankColumns)
      Exec((std::string("CREATE INDEX IF NOT EXISTS players_") + c + " ON players(" + c + " DESC, seq) WHERE " + c +
            " > 0")
               .c_str());
    Exec("CREATE INDEX IF NOT EXISTS tokens_owner ON tokens(owner, kind); PRAGMA user_version = 1;");
    Commit();
  } catch (...) {
    Rollback();
    throw;
  }
}

// IMMEDIATE takes the write lock at the start, so a conflict with another writer shows here and
// not half way through the call.
void Store::Begin() { Exec("BEGIN IMMEDIATE"); }
void Store::Commit() { Exec("COMMIT"); }
void Store::Rollback() {
  // The remembered values may have been written by the transaction being undone. Kept, they could
  // make a later SavePlayer skip an update the columns need.
  loadedRanks_.reset();
  // Some errors make SQLite end the transaction by itself, and a ROLLBACK without one would fail.
  if (db_ && !sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
}

// The query must have one parameter and select the six columns in the order read below.
std::optional<Account> Store::AccountWhere(const char* sql, const std::string& value) {
  Statement s = Prepare(sql);
  s.Bind(1, value);
  if (!s.Step()) return std::nullopt;
  Account a;
  a.account = s.Text(0);
  a.openId = s.Text(1);
  a.type = static_cast<int32_t>(s.Int(2));
  a.third = s.Text(3);
  a.salt = s.Text(4);
  a.hash = s.Text(5);
  return a;
}

std::optional<Account> Store::FindAccount(const std::string& account) {
  return AccountWhere("SELECT account, open_id, type, third, salt, hash FROM accounts WHERE account = ?1", account);
}

std::optional<Account> Store::FindAccountByOpenId(const std::string& openId) {
  return AccountWhere("SELECT account, open_id, type, third, salt, hash FROM accounts WHERE open_id = ?1", openId);
}

std::optional<Login> Store::FindLogin(const std::string& name) {
  // An account's present name wins over a former one.
  if (auto a = FindAccount(name)) return Login{*a, a->salt, a->hash};
  Statement s = Prepare("SELECT open_id, salt, hash FROM former_names WHERE name = ?1");
  s.Bind(1, name);
  if (!s.Step()) return std::nullopt;
  auto a = FindAccountByOpenId(s.Text(0));
  if (!a) return std::nullopt;
  // The salt and hash come from the former name's row, not from the account. That row is still
  // current, as the lookup in between ran on another statement.
  return Login{*a, s.Text(1), s.Text(2)};
}

bool Store::AddAccount(const Account& a) {
  // The primary key guards the accounts table alone; this check also covers former names. A
  // repeated open_id is not caught here and makes the insert throw.
  if (FindLogin(a.account)) return false;
  Prepare("INSERT INTO accounts(account, open_id, type, third, salt, hash) VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
      .Bind(1, a.account)
      .Bind(2, a.openId)
      .Bind(3, int64_t{a.type})
      .Bind(4, a.third)
      .Bind(5, a.salt)
      .Bind(6, a.hash)
      .Run();
  return true;
}

// The row is found by the old name because the name itself may change. The open_id is left as it
// is, and an unknown old name changes nothing.
void Store::UpdateAccount(const std::string& oldName, const Account& a) {
  Prepare("UPDATE accounts SET account = ?1, type = ?2, third = ?3, salt = ?4, hash = ?5 WHERE account = ?6")
      .Bind(1, a.account)
      .Bind(2, int64_t{a.type})
      .Bind(3, a.third)
      .Bind(4, a.salt)
      .Bind(5, a.hash)
      .Bind(6, oldName)
      .Run();
}

void Store::AddFormerName(const std::string& name, const std::string& openId, const std::string& salt,
                          const std::string& hash) {
  Prepare("INSERT INTO former_names(name, open_id, salt, hash) VALUES(?1, ?2, ?3, ?4)")
      .Bind(1, name)
      .Bind(2, openId)
      .Bind(3, salt)
      .Bind(4, hash)
      .Run();
}

void Store::SetLoginPassword(const std::string& name, const std::string& salt, const std::string& hash) {
  // The name is tried in both tables, and an update that finds no row does nothing.
  for (const char* sql : {"UPDATE accounts SET salt = ?2, hash = ?3 WHERE account = ?1",
                          "UPDATE former_names SET salt = ?2, hash = ?3 WHERE name = ?1"})
    Prepare(sql).Bind(1, name).Bind(2, salt).Bind(3, hash).Run();
}

void Store::AddToken(const std::string& tokenHash, const std::string& kind, const std::string& owner, int64_t nowMs,
                     int64_t lifeMs) {
  // Expired tickets and tokens go as new ones come.
  Prepare("DELETE FROM tokens WHERE expires <= ?1").Bind(1, nowMs).Run();
  // With nowMs 1000 and lifeMs 500 the token expires at 1500: TokenOwner accepts it at 1499 and
  // refuses it at 1500, the same moment from which the purge above removes it.
  Prepare("INSERT INTO tokens(hash, kind, owner, expires) VALUES(?1, ?2, ?3, ?4)")
      .Bind(1, tokenHash)
      .Bind(2, kind)
      .Bind(3, owner)
      .Bind(4, nowMs + lifeMs)
      .Run();
}

std::optional<std::string> Store::TokenOwner(const std::string& tokenHash, const std::string& kind, int64_t nowMs) {
  // The kind is part of the match, so a token of one kind is not accepted as another.
  Statement s = Prepare("SELECT owner FROM tokens WHERE hash = ?1 AND kind = ?2 AND expires > ?3");
  s.Bind(1, tokenHash).Bind(2, kind).Bind(3, nowMs);
  if (!s.Step()) return std::nullopt;
  return s.Text(0);
}

void Store::DeleteToken(const std::string& tokenHash) {
  Prepare("DELETE FROM tokens WHERE hash = ?1").Bind(1, tokenHash).Run();
}

void Store::DeleteTokensOf(const std::string& kind, const std::string& owner, const std::string& keepHash) {
  Prepare("DELETE FROM tokens WHERE owner = ?1 AND kind = ?2 AND hash IS NOT ?3")
      .Bind(1, owner)
      .Bind(2, kind)
      .Bind(3, keepHash)
      .Run();
}

std::optional<std::string> Store::PlayerOfOpenId(const std::string& openId) {
  Statement s = Prepare("SELECT player_id FROM players WHERE open_id = ?1");
  s.Bind(1, openId);
  if (!s.Step()) return std::nullopt;
  return s.Text(0);
}

// The id comes from the row number, known only after the insert, so the row is written twice: seq
// 1 gives "100001". Call it inside a transaction, or a failure between the steps leaves a row
// without an id. A second player for the same open_id throws.
std::string Store::AddPlayer(const std::string& openId, const Json& state) {
  Prepare("INSERT INTO players(open_id, state) VALUES(?1, '{}')").Bind(1, openId).Run();
  const int64_t seq = sqlite3_last_insert_rowid(db_);
  const std::string id = std::to_string(100000 + seq);
  // The id is put into a copy, so the caller's state does not contain it.
  Json withId = state;
  withId["role"]["playerId"] = id;
  Prepare("UPDATE players SET player_id = ?1, state = ?2 WHERE seq = ?3")
      .Bind(1, id)
      .Bind(2, withId.dump(-1, ' ', false, Json::error_handler_t::replace))
      .Bind(3, seq)
      .Run();
  SaveRanks(id, RanksOf(withId));
  return id;
}

std::optional<Json> Store::LoadPlayer(const std::string& playerId) {
  Statement s = Prepare(LoadPlayerSql().c_str());
  s.Bind(1, playerId);
  if (!s.Step()) return std::nullopt;
  Json state = Json::parse(s.Text(0), nullptr, false);
  // Throws instead of returning nothing, so a damaged player is not mistaken for an unknown one.
  if (state.is_discarded() || !state.is_object()) throw std::runtime_error("damaged state of player " + playerId);
  RankValues stored;
  stored.name = s.Text(1);
  int column = 2;
  for (int64_t& v : stored.values) v = s.Int(column++);
  for (size_t i = 0; i < kRankRecords; ++i)
    if (kRecordColumns[i]) stored.records[i] = s.Text(column++);
  // Remembers the columns as stored, not as computed from the state; if the two differ, the next
  // save of this player corrects the columns.
  loadedRanks_ = {playerId, std::move(stored)};
  return state;
}

void Store::SavePlayer(const std::string& playerId, const Json& state) {
  Prepare("UPDATE players SET state = ?1 WHERE player_id = ?2")
      .Bind(1, state.dump(-1, ' ', false, Json::error_handler_t::replace))
      .Bind(2, playerId)
      .Run();
  RankValues ranks = RanksOf(state);
  // Most calls leave the rank columns of the player they loaded as they are.
  if (loadedRanks_ && loadedRanks_->first == playerId && loadedRanks_->second == ranks) return;
  SaveRanks(playerId, ranks);
  // Set after the write, so a SaveRanks that throws does not leave unwritten values remembered.
  loadedRanks_ = {playerId, std::move(ranks)};
}

void Store::SaveRanks(const std::string& playerId, const RankValues& ranks) {
  Statement s = Prepare(SaveRanksSql().c_str());
  s.Bind(1, playerId).Bind(2, ranks.name);
  // ?1 and ?2 are bound above; the rest follow the placeholder order of SaveRanksSql.
  int n = 3;
  for (int64_t v : ranks.values) s.Bind(n++, v);
  for (size_t i = 0; i < kRankRecords; ++i)
    if (kRecordColumns[i]) s.Bind(n++, ranks.records[i]);
  s.Run();
}

std::vector<RankRow> Store::Ranked(Rank rank, size_t limit) {
  const char* value = kRankColumns[static_cast<size_t>(rank)];
  // A list without records selects NULL in this place, which Text turns into an empty record.
  const char* record = kRecordColumns[static_cast<size_t>(RecordOf(rank))];
  // Column names cannot be bound as parameters, so they are joined in from the constant tables.
  // Each rank thus has its own text and its own kept statement.
  const std::string sql = std::string("SELECT player_id, name, ") + value + ", " + (record ? record : "NULL") +
                          " FROM players WHERE " + value + " > 0 ORDER BY " + value + " DESC, seq LIMIT ?1";
  std::vector<RankRow> out;
  Statement s = Prepare(sql.c_str());
  // Without the cap, a limit above the int64_t maximum would turn negative in the cast, and SQLite
  // reads a negative LIMIT as no limit.
  s.Bind(1, static_cast<int64_t>(std::min<size_t>(limit, std::numeric_limits<int64_t>::max())));
  while (s.Step()) out.push_back({s.Text(0), s.Text(1), s.Int(2), s.Text(3)});
  return out;
}

int64_t Store::AddMail(const std::string& playerId, const Json& mail) {
  Prepare("INSERT INTO mails(player_id, mail) VALUES(?1, ?2)")
      .Bind(1, playerId)
      .Bind(2, mail.dump(-1, ' ', false, Json::error_handler_t::replace))
      .Run();
  return sqlite3_last_insert_rowid(db_);
}

std::vector<StoredMail> Store::Mails(const std::string& playerId) {
  std::vector<StoredMail> out;
  Statement s = Prepare("SELECT id, mail FROM mails WHERE player_id = ?1 ORDER BY id");
  s.Bind(1, playerId);
  while (s.Step()) {
    Json mail = Json::parse(s.Text(1), nullptr, false);
    // Mail that does not parse to an object is left out of the result but stays in the table.
    if (!mail.is_discarded() && mail.is_object()) out.push_back({s.Int(0), std::move(mail)});
  }
  return out;
}

// Matching the player as well as the id keeps one player's call from changing another's mail;
// without a match nothing happens.
void Store::UpdateMail(const std::string& playerId, int64_t id, const Json& mail) {
  Prepare("UPDATE mails SET mail = ?1 WHERE id = ?2 AND player_id = ?3")
      .Bind(1, mail.dump(-1, ' ', false, Json::error_handler_t::replace))
      .Bind(2, id)
      .Bind(3, playerId)
      .Run();
}

void Store::DeleteMail(const std::string& playerId, int64_t id) {
  Prepare("DELETE FROM mails WHERE id = ?1 AND player_id = ?2").Bind(1, id).Bind(2, playerId).Run();
}

bool Store::ClaimCode(const std::string& code, const std::string& playerId) {
  // The key is the pair of code and player, so different players can claim the same code. A
  // repeated pair is ignored and not raised as an error.
  Statement s = Prepare("INSERT OR IGNORE INTO code_claims(code, player_id) VALUES(?1, ?2)");
  s.Bind(1, code).Bind(2, playerId).Run();
  // The count is that of the latest write on the connection, so it must be read before another one
  // runs.
  return sqlite3_changes(db_) == 1;
}

}  // namespace server

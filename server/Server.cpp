/*
 * Runs the game server and the user centre as two HTTP listeners over one store, and carries each
 * request from its path to a rule and back as an answer. Start loads tables, secrets and gift
 * codes, fills the routes and only then listens; Stop closes the listeners and joins their
 * threads. Each call runs under one mutex and inside one store transaction, so a rule never sees
 * another's half-done work, and a refusal or fault undoes its store changes. Slow password hashes
 * are the exception: the call is abandoned, the hash made without the lock, and the call run
 * again.
 */
#include "server/Server.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "server/Crypto.h"
#include "server/Listener.h"
#include "server/Rules.h"

namespace server {

namespace {

// Wall-clock time, because the rules store these values and compare them with midnights, also
// across restarts.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<Json> ReadJsonFile(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  // Parsing with exceptions off gives a discarded value for bad text, which the next test turns
  // into an error.
  Json json = Json::parse(text.str(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    if (error) *error = path + " is not a JSON object";
    return std::nullopt;
  }
  return json;
}

}  // namespace

// The state is moved into the call before the turn is opened on it. The turn works on that member,
// and HandleGame saves it afterwards, so the call must stay in place while the turn is open. A
// token whose player cannot be loaded is answered as an expired login.
Turn& GameCall::Enter(const std::string& id) {
  auto loaded = services.store.LoadPlayer(id);
  if (!loaded) Refuse(code::kUnauthorized, "授权已过期，请重新登录");
  playerId = id;
  state = std::move(*loaded);
  turn.emplace(state, services.tables, now);
  return *turn;
}

// Gives null for an unknown path. The pointer leads into the map, which stays valid because the
// routes are not changed after Start.
const Routes::UserRule* Routes::FindUser(const std::string& path) const {
  auto it = user_.find(path);
  return it == user_.end() ? nullptr : &it->second;
}

const Routes::GameRoute* Routes::FindGame(const std::string& path) const {
  auto it = game_.find(path);
  return it == game_.end() ? nullptr : &it->second;
}

// Member order counts: options comes first because the listeners read its limits while being
// built. Services refers to its sibling members and the listeners' callbacks hold this, so an Impl
// must not be copied or moved; LocalServer keeps it behind a pointer.
struct LocalServer::Impl {
  explicit Impl(ServerOptions o) : options(std::move(o)) {}

  ServerOptions options;
  Store store;
  Tables tables;
  RuleConfig config;
  LoginGuard logins;
  Routes routes;
  Services services{store, tables, config, logins};
  std::mutex mutex;  // one call at a time over the store
  Listener gameHttp{options.limits, [this](int status) { return RefusedAnswer(status); }};
  Listener userHttp{options.limits, [this](int status) { return RefusedAnswer(status); }};
  std::thread gameThread, userThread;
  int gamePort = 0, userPort = 0;
  bool started = false;
  // Atomic because Now is read outside the mutex, by Guarded before it locks and by the listeners'
  // refusals.
  std::atomic<int64_t> clockOffset{0};

  int64_t Now() const { return NowMs() + clockOffset.load(); }

  void Log(const char* server, const std::string& path, int32_t status) {
    if (options.log) std::fprintf(stderr, "[%s] %s -> %d\n", server, path.c_str(), status);
  }

  // Runs one call inside a transaction; refusals and faults become answers.
  template <class Fn>
  Reply Guarded(const char* server, const std::string& path, Fn&& fn) {
    // Taken before the lock, so a call that waits its turn keeps its arrival time; the rule and
    // the envelope share this one value.
    const int64_t now = Now();
    Answer answer;
    std::lock_guard<std::mutex> lock(mutex);
    try {
      store.Begin();
      answer = fn(now);
      // The commit is inside the try, so a failed commit is also rolled back and answered as an
      // internal error.
      store.Commit();
    } catch (const HashNeeded&) {
      // HashNeeded is not a std::exception and is no answer either: it passes on to HandleUser,
      // and the lock is released on the way out.
      store.Rollback();
      throw;  // worked out without the lock; then the call runs again
    } catch (const Refusal& r) {
      store.Rollback();
      answer = Failure(r.status, r.what());
    } catch (const std::exception& e) {
      // The rollback can itself fail, for instance when Begin was what threw. That second error is
      // dropped so that the client still gets an answer.
      try {
        store.Rollback();
      } catch (const std::exception&) {
      }
      std::fprintf(stderr, "[%s] %s failed: %s\n", server, path.c_str(), e.what());
      answer = Failure(code::kInternalServerError, "服务器内部错误");
    }
    Log(server, path, answer.status);
    // HTTP status 200 is used for refusals and faults too; their own status travels inside the
    // envelope.
    return {200, Envelope(answer, now)};
  }

  // The answer to a call the listener refused before it reached a rule.
  std::string RefusedAnswer(int32_t status) const {
    const char* text = status == code::kNotFound            ? "接口不存在"
                       : status == code::kPayloadTooLarge    ? "请求过大"
                       : status == code::kServiceUnavailable ? "连接过多，请稍后再试"
                                                             : "请求格式错误";
    return Envelope(Failure(status, text), Now());
  }

  bool Bind(Listener& http, int wanted, int& bound, const char* name, std::string* error) {
    // The bound port can differ from the wanted one, since 0 asks for any free port; zero or less
    // means failure.
    bound = http.Bind(options.host, wanted);
    if (bound <= 0) {
      if (error) *error = std::string("cannot listen for the ") + name + " on " + options.host + ":" +
                          std::to_string(wanted);
      return false;
    }
    return true;
  }
};

LocalServer::LocalServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// Destroying a std::thread that is still joinable ends the program, so the threads are joined
// first.
LocalServer::~LocalServer() { Stop(); }

bool LocalServer::Start(std::string* error) {
  Impl& m = *impl_;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path data(m.options.dataDir);
  // A path written with a trailing slash has an empty last part; "data/" becomes "data", so that
  // parent_path below names the real parent.
  if (!data.has_filename()) data = data.parent_path();
  if (data.has_parent_path()) fs::create_directories(data.parent_path(), ec);
  // A folder made here is the user's alone; one that exists keeps its mode.
  if (fs::create_directory(data, ec)) fs::permissions(data, fs::perms::owner_all, fs::perm_options::replace, ec);
  // The tables come before the gift codes, which are checked against them.
  if (!m.tables.Load(m.options.tablesDir, error)) return false;
  auto secrets = ReadJsonFile(m.options.secretsFile, error);
  if (!secrets) return false;
  auto key = secrets->find("battleReportKey");
  // The size counts bytes, so 32 characters of plain ASCII are what fits the AES key.
  if (key == secrets->end() || !key->is_string() || key->get_ref<const std::string&>().size() != 32) {
    if (error) *error = m.options.secretsFile + ": \"battleReportKey\" is not a 32-character text";
    return false;
  }
  m.config.battleReportKey = key->get<std::string>();
  // Without an override, RuleConfig keeps its PBKDF2 default.
  if (m.options.passwordHash) m.config.passwordHash = m.options.passwordHash;
  if (!m.options.codesFile.empty()) {
    auto codes = ReadJsonFile(m.options.codesFile, error);
    if (!codes) return false;
    for (const auto& [text, pack] : codes->items()) {
      // A code that points to no existing pack stops the start, so the mistake shows here and not
      // when a player redeems it.
      if (!pack.is_number_integer() || !m.tables.Find("SysGMGift", "sysId", pack.get<int64_t>())) {
        if (error) *error = m.options.codesFile + ": code " + text + " names no gift pack";
        return false;
      }
      m.config.giftCodes[text] = pack.get<int32_t>();
    }
  }
  if (!m.store.Open((std::filesystem::path(m.options.dataDir) / "server.db").string(), error)) return false;

  AddUserCentre(m.routes);
  AddRoleRules(m.routes);
  AddHeroRules(m.routes);
  AddDrawRules(m.routes);
  AddFightRules(m.routes);
  AddRewardRules(m.routes);
  AddMailRules(m.routes);
  AddRankRules(m.routes);
  AddArenaRules(m.routes);

  auto serve = [this](Listener& http, bool game) {
    // The flag is captured by value because serve's parameters are gone by the time a request
    // arrives.
    http.Serve([this, game](const httplib::Request& req, const std::string& body, httplib::Response& res) {
      const std::string authorization = req.get_header_value("Authorization");
      Reply reply = game ? HandleGame(req.path, body, authorization) : HandleUser(req.path, body, authorization);
      res.status = reply.httpStatus;
      res.set_content(reply.body, "application/json;charset=utf-8");
    });
  };
  serve(m.gameHttp, true);
  serve(m.userHttp, false);
  if (!m.Bind(m.gameHttp, m.options.gamePort, m.gamePort, "game server", error)) return false;
  if (!m.Bind(m.userHttp, m.options.userPort, m.userPort, "user centre", error)) {
    // The first listener is already bound, but started is still false and Stop would return at
    // once, so it is closed here.
    m.gameHttp.Close();
    return false;
  }
  m.gameThread = std::thread([&m] { m.gameHttp.listen_after_bind(); });
  m.userThread = std::thread([&m] { m.userHttp.listen_after_bind(); });
  // Waits until both loops run, so a caller can connect, or call Stop, as soon as Start returns.
  while (!m.gameHttp.is_running() || !m.userHttp.is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  m.started = true;
  return true;
}

// The listeners are closed first, since the threads leave listen_after_bind only then and the
// joins would otherwise wait forever. For the same reason a rule must not call this: its own
// listener would be waiting for it. A repeated call does nothing.
void LocalServer::Stop() {
  Impl& m = *impl_;
  if (!m.started) return;
  m.gameHttp.Close();
  m.userHttp.Close();
  if (m.gameThread.joinable()) m.gameThread.join();
  if (m.userThread.joinable()) m.userThread.join();
  m.started = false;
}

int LocalServer::gamePort() const { return impl_->gamePort; }
int LocalServer::userPort() const { return impl_->userPort; }
// Steps add up, and a call already under way keeps the time it started with.
void LocalServer::AdvanceClock(int64_t ms) { impl_->clockOffset += ms; }

Reply LocalServer::HandleUser(const std::string& path, const std::string& text, const std::string& authorization) {
  Impl& m = *impl_;
  // A call that needs a password hash runs again once it has been worked out without the lock;
  // after a few runs (the account changing meanwhile) the hash is made under the lock.
  constexpr int kRunsWithoutLock = 4;
  // Lives outside the loop, so hashes worked out for one run are found by the next.
  Passwords passwords(m.config);
  for (int run = 1;; ++run) {
    // Runs 1 to 4 may each ask for a hash; from the fifth on it is made under the lock, which ends
    // the loop.
    if (run > kRunsWithoutLock) passwords.HashUnderLock();
    try {
      return m.Guarded("user", path, [&](int64_t now) {
        const Routes::UserRule* rule = m.routes.FindUser(path);
        if (!rule) Refuse(code::kNotFound, "接口不存在");
        // The body limit is tested here as well because calls can come in without a listener.
        if (text.size() > m.options.limits.maxBody) Refuse(code::kPayloadTooLarge, "请求过大");
        const Body body = Body::Parse(text);
        UserCall call{m.services, body, now, passwords, authorization};
        Answer answer;
        answer.data = (*rule)(call);
        return answer;
      });
    } catch (const HashNeeded& need) {
      // The lock is free at this point. The store's changes were rolled back before the rerun, but
      // what a rule changed in memory, such as the login guard's counts, was not.
      passwords.Work(need);
    }
  }
}

Reply LocalServer::HandleGame(const std::string& path, const std::string& text, const std::string& authorization) {
  Impl& m = *impl_;
  return m.Guarded("game", path, [&](int64_t now) {
    const Routes::GameRoute* route = m.routes.FindGame(path);
    if (!route) Refuse(code::kNotFound, "接口不存在");
    if (text.size() > m.options.limits.maxBody) Refuse(code::kPayloadTooLarge, "请求过大");
    std::string playerId;
    // Routes without a token, such as /role/init, skip this and open the turn themselves.
    if (route->token) {
      const std::string token = BearerToken(authorization);
      // Only tokens of kind "game" are asked for, so a login ticket does not serve as an access
      // token.
      auto owner = token.empty() ? std::nullopt : m.store.TokenOwner(crypto::Sha256Hex(token), "game", now);
      if (!owner) Refuse(code::kUnauthorized, "授权已过期，请重新登录");
      playerId = *owner;
    }
    const Body body = Body::Parse(text);
    GameCall real{m.services, body, now, {}, {}, {}, {}};
    if (route->token) real.Enter(playerId);
    route->rule(real);
    Answer answer;
    // Reached only when the rule returned normally; a refusal throws past the save. Rules that
    // opened no turn save nothing.
    if (real.turn) {
      m.store.SavePlayer(real.playerId, real.state);
      answer.data = real.turn->Changes();
    }
    // Data set by the rule replaces the list of changes, but the state has been saved all the
    // same.
    if (real.data) answer.data = std::move(*real.data);
    return answer;
  });
}

}  // namespace server

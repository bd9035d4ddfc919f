#pragma once
// The local game server and user centre: two HTTP listeners on 127.0.0.1 over one store.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace server {

// What one client may hold of a listener. Peers are told apart by address only.
struct ConnectionLimits {
  int perPeer = 64;      // open connections of one peer; a further one is refused with 503
  int idlePerPeer = 8;   // kept open between calls; beyond, a connection closes after its answer
  int64_t idleMs = 2000;     // wait for a connection's first or next request
  int64_t requestMs = 5000;  // to receive a whole request once its first byte has come
  size_t maxBody = 64 * 1024;  // a request's body, after inflating; more is refused with 413
};

struct ServerOptions {
  std::string dataDir;
  std::string tablesDir;
  std::string secretsFile;  // the battle-report key
  std::string codesFile;    // gift codes; optional
  std::string host = "127.0.0.1";
  int gamePort = 8080;  // 0: any free port
  int userPort = 8081;
  bool log = true;  // one line per call on stderr (path and status only)
  ConnectionLimits limits;
  // Tests: a password hash in place of the PBKDF2.
  std::function<std::string(std::string_view secret, std::string_view saltHex)> passwordHash;
};

// What a call gets back: the HTTP status and the answer text.
struct Reply {
  int httpStatus = 200;
  std::string body;
};

class LocalServer {
 public:
  explicit LocalServer(ServerOptions options);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // Opens the store and tables and starts listening; false with `error` on failure.
  bool Start(std::string* error);
  void Stop();
  int gamePort() const;
  int userPort() const;
  // Moves the server's clock by `ms` from now on (a development server's way to let hours
  // pass for the time-bound rules: idle income, the balloon, daily resets).
  void AdvanceClock(int64_t ms);

  // One call as the listeners hand it on (also used by tests without sockets).
  Reply HandleUser(const std::string& path, const std::string& body, const std::string& authorization = "");
  Reply HandleGame(const std::string& path, const std::string& body, const std::string& authorization);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server

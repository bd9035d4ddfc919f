#pragma once
// The local game server and user centre: two HTTP listeners on 127.0.0.1 over one store.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace server {

struct ServerOptions {
  std::string dataDir;
  std::string tablesDir;
  std::string secretsFile;  // the battle-report key
  std::string codesFile;    // gift codes; optional
  std::string host = "127.0.0.1";
  int gamePort = 8080;  // 0: any free port
  int userPort = 8081;
  bool log = true;
  // Connections stay open between calls; without, stopping never waits for idle ones.
  bool keepAlive = true;  // one line per call on stderr (path and status only)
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

// The local server at 10,000 stored players: a rank list and a plain call, each through the
// server's own call path (token, player, rule, save) without sockets.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "server/Crypto.h"
#include "server/Player.h"
#include "server/Server.h"
#include "server/Store.h"
#include "server/Tables.h"

namespace {

constexpr int kPlayers = 10000;

// A data folder with kPlayers players on stages 1 to 100, and the server over it; the token
// belongs to the first player.
class PopulatedServer {
 public:
  PopulatedServer() {
    char pattern[] = "/tmp/torvessa-server-bench-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
    dir_ = pattern;
    const std::string source = TORVESSA_SOURCE_DIR;
    std::string error;
    server::Tables tables;
    if (!tables.Load(source + "/assets/src/tables", &error)) throw std::runtime_error(error);
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    {
      server::Store store;
      if (!store.Open(dir_ + "/server.db", &error)) throw std::runtime_error(error);
      store.Begin();
      std::string first;
      for (int i = 0; i < kPlayers; ++i) {
        server::Json state = server::NewPlayerState(tables, now);
        state["role"]["number"] = 1 + i % 100;
        state["role"]["playerName"] = "player" + std::to_string(i);
        const std::string id = store.AddPlayer("open" + std::to_string(i), state);
        if (i == 0) first = id;
      }
      token_ = server::crypto::RandomHex(32);
      store.AddToken(server::crypto::Sha256Hex(token_), "game", first, now, 24LL * 3600 * 1000);
      store.Commit();
    }
    server::ServerOptions o;
    o.dataDir = dir_;
    o.tablesDir = source + "/assets/src/tables";
    o.secretsFile = source + "/assets/secrets/dev-secrets.json";
    o.gamePort = 0;
    o.userPort = 0;
    o.log = false;
    server_ = std::make_unique<server::LocalServer>(o);
    if (!server_->Start(&error)) throw std::runtime_error(error);
  }
  ~PopulatedServer() {
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  server::Reply Call(const char* path, const char* body) { return server_->HandleGame(path, body, "Bearer " + token_); }

 private:
  std::string dir_, token_;
  std::unique_ptr<server::LocalServer> server_;
};

PopulatedServer& Populated() {
  static PopulatedServer s;
  return s;
}

void Calls(benchmark::State& state, const char* path, const char* body) {
  PopulatedServer& s = Populated();
  for (auto _ : state) {
    server::Reply reply = s.Call(path, body);
    if (reply.body.find("\"statusCode\":200") == std::string::npos) state.SkipWithError(reply.body.c_str());
    benchmark::DoNotOptimize(reply);
  }
}

void BM_RankListAt10000Players(benchmark::State& state) { Calls(state, "/rank/list", R"({"type":1})"); }
BENCHMARK(BM_RankListAt10000Players)->Unit(benchmark::kMillisecond);

// A call that saves the player, for what keeping the rank columns costs each save.
void BM_PlainCallAt10000Players(benchmark::State& state) { Calls(state, "/role/freshVip", "{}"); }
BENCHMARK(BM_PlainCallAt10000Players)->Unit(benchmark::kMicrosecond);

}  // namespace

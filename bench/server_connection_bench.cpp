// Calls to the local server's user centre over libcurl: on one kept connection next to a fresh
// connection for every call, alternately in one run. A kept connection saves the connect; when
// the answer's body waited for the acknowledgement of its head (Nagle's algorithm against the
// client's delayed acknowledgements) a call on it took about 44 ms.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/side_by_side.h"
#include "server/Server.h"

namespace {

// The server over a temporary data folder on free ports, for the whole run.
class BenchServer {
 public:
  BenchServer() {
    dir_ = std::filesystem::temp_directory_path() / ("torvessa-server-bench-" + std::to_string(getpid()));
    server::ServerOptions o;
    o.dataDir = dir_.string();
    o.tablesDir = TORVESSA_SOURCE_DIR "/assets/src/tables";
    o.secretsFile = TORVESSA_SOURCE_DIR "/assets/secrets/dev-secrets.json";
    o.gamePort = 0;
    o.userPort = 0;
    o.log = false;
    local_ = std::make_unique<server::LocalServer>(o);
    std::string error;
    if (!local_->Start(&error)) local_.reset();
  }
  ~BenchServer() {
    local_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool running() const { return local_ != nullptr; }
  std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(local_->userPort()) + path; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<server::LocalServer> local_;
};

BenchServer& Server() {
  static BenchServer server;
  return server;
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// A blocking POST on its own easy handle, which keeps its connection unless told to make a new one.
struct Call {
  CURL* easy = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json;charset=utf-8");
  std::string received;
  explicit Call(bool fresh) {
    curl_easy_setopt(easy, CURLOPT_URL, Server().Url("/User/validateUser").c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "{}");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
    if (fresh) {
      curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
      curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }
  }
  ~Call() {
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
  bool Run() {
    received.clear();
    long status = 0;
    return curl_easy_perform(easy) == CURLE_OK && curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
           status == 200 && received.find("\"statusCode\":200") != std::string::npos;
  }
};

void BM_ServerCallOnAKeptConnection(benchmark::State& state) {
  if (!Server().running()) return state.SkipWithError("the server did not start");
  Call kept(false);
  for (auto _ : state)
    if (!kept.Run()) state.SkipWithError("call failed");
}
BENCHMARK(BM_ServerCallOnAKeptConnection)->Unit(benchmark::kMicrosecond);

// Both interleaved in every iteration; "ratio" is the kept connection's time over the fresh one's.
void BM_ServerKeptVsFreshConnectionRatio(benchmark::State& state) {
  if (!Server().running()) return state.SkipWithError("the server did not start");
  Call kept(false), fresh(true);
  using bench::Clock;
  Clock::duration keptTime{}, freshTime{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool a = fresh.Run();
    const auto t1 = Clock::now();
    const bool b = kept.Run();
    const auto t2 = Clock::now();
    if (!a || !b) state.SkipWithError("call failed");
    freshTime += t1 - t0;
    keptTime += t2 - t1;
  }
  bench::ReportSideBySide<std::micro>(state, "fresh", freshTime, "kept", keptTime);
}
BENCHMARK(BM_ServerKeptVsFreshConnectionRatio)->Unit(benchmark::kMicrosecond);

}  // namespace

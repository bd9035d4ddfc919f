// A loopback round trip through the client's transport next to a bare libcurl easy call to the
// same server in the same run. The frame loop is stepped as fast as possible and waits on the
// transfer's sockets between frames, so the difference is the transport's own cost.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/side_by_side.h"
#include "net/Http.h"
#include "platform/engine/engine.h"
#include "platform/web/curl_transport.h"

namespace {

// An array rather than a pointer, so sizeof counts its bytes plus the terminating zero; sizeof
// kAnswerBody - 1 is the body length the server announces and both clients check.
constexpr char kAnswerBody[] = R"({"statusCode":200,"data":{"change":1101,"data":{"gold":12345}},"timestamp":1767614400000})";
// Must outlive each BareCurl: CURLOPT_POSTFIELDS keeps the pointer and copies nothing. The fields
// match the parameters ClientTransport sets, so both sides post the same values.
const std::string kRequestBody = R"({"id":42,"type":1,"count":10,"ad":false})";

// A keep-alive HTTP/1.1 server on 127.0.0.1 answering every request with kAnswerBody.
class LoopbackServer {
 public:
  // The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname reads
  // it back for Url. Listening starts before the constructor returns, so a client can connect at
  // once, even before the acceptor thread runs.
  LoopbackServer() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd_, 16);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &size);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }
  // The acceptor is joined first, because it is what adds to workers_; after that the list can't
  // grow while its threads are joined. fd_ is closed last, when nothing polls it.
  ~LoopbackServer() {
    stop_ = true;
    acceptor_.join();
    std::lock_guard lock(mutex_);
    for (auto& t : workers_) t.join();
    close(fd_);
  }
  std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  void Accept() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The 20 ms timeout bounds how long a quiet server takes to notice stop_.
      if (poll(&p, 1, 20) <= 0) continue;
      const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // Without TCP_NODELAY the kernel may hold back small answers, and that delay would be
      // measured as transport cost.
      int one = 1;
      setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::lock_guard lock(mutex_);
      workers_.emplace_back([this, client] { Serve(client); });
    }
  }
  // Bytes collect in data until a whole request is there, however recv splits it. With the 40-byte
  // kRequestBody and a head ending at 200, the answer waits for 200 + 4 + 40 = 244 bytes.
  void Serve(int client) {
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                               std::to_string(sizeof kAnswerBody - 1) + "\r\n\r\n" + kAnswerBody;
    std::string data;
    char buffer[8192];
    while (!stop_) {
      const size_t headEnd = data.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        size_t length = 0;
        const size_t at = data.find("Content-Length: ");
        // 16 is the length of "Content-Length: ". A request without that header counts as having
        // no body.
        if (at != std::string::npos && at < headEnd) length = std::stoul(data.substr(at + 16));
        if (data.size() >= headEnd + 4 + length) {
          // Only the answered request is removed; bytes of a following one stay and are examined
          // before the next poll.
          data.erase(0, headEnd + 4 + length);
          // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
          // that would end the process.
          send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
          continue;
        }
      }
      pollfd p{client, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      data.append(buffer, static_cast<size_t>(n));
    }
    close(client);
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
};

// Started on first use and shared by all the benchmarks, so its start-up falls in a fixture's
// constructor, outside the timed loops.
LoopbackServer& Server() {
  static LoopbackServer server;
  return server;
}

// libcurl takes any return value other than the number of bytes offered as a write error and fails
// the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// A bare blocking POST on a reused easy handle.
struct BareCurl {
  // Kept across round trips so that libcurl can reuse the connection; only a trip without a live
  // one pays for connecting.
  CURL* easy = curl_easy_init();
  curl_slist* headers = nullptr;
  std::string received;
  BareCurl() {
    headers = curl_slist_append(headers, "Content-Type: application/json;charset=utf-8");
    headers = curl_slist_append(headers, "Authorization: Bearer token");
    // libcurl copies the URL, so the temporary string may die here. The header list is not copied
    // and is freed only after the handle.
    curl_easy_setopt(easy, CURLOPT_URL, Server().Url("/role/init").c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, kRequestBody.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
  }
  ~BareCurl() {
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
  bool RoundTrip() {
    received.clear();
    return curl_easy_perform(easy) == CURLE_OK && received.size() == sizeof kAnswerBody - 1;
  }
};

// One call through Http::Post and the installed libcurl transport.
struct ClientTransport {
  std::shared_ptr<web::CurlTransport> curl = std::make_shared<web::CurlTransport>();
  HttpRequest info{Server().Url("/role/init")};
  ClientTransport() {
    web::SetTransport(curl);
    info.headers["Content-Type"] = "application/json;charset=utf-8";
    info.headers["Authorization"] = "Bearer token";
    info.parameters["id"] = 42;
    info.parameters["type"] = 1;
    info.parameters["count"] = 10;
    info.parameters["ad"] = false;
  }
  ~ClientTransport() { web::Reset(); }
  // Each pass steps a frame with zero elapsed time, then waits on the transport. The result is
  // read only once the task is done.
  bool RoundTrip() {
    auto task = Http::Post(info);
    while (!task.done()) {
      engine::Engine::Step(0.0f);
      curl->Wait(1);
    }
    return task.result().text.size() == sizeof kAnswerBody - 1;
  }
};

void BM_BareCurlEasy(benchmark::State& state) {
  BareCurl bare;
  for (auto _ : state)
    if (!bare.RoundTrip()) state.SkipWithError("bare round trip failed");
}
BENCHMARK(BM_BareCurlEasy)->Unit(benchmark::kMicrosecond);

void BM_HttpPostRoundTrip(benchmark::State& state) {
  ClientTransport client;
  for (auto _ : state)
    if (!client.RoundTrip()) state.SkipWithError("client round trip failed");
}
BENCHMARK(BM_HttpPostRoundTrip)->Unit(benchmark::kMicrosecond);

// Both calls interleaved in every iteration; "ratio" is client time over bare time.
void BM_ClientOverBareRatio(benchmark::State& state) {
  BareCurl bare;
  ClientTransport client;
  using bench::Clock;
  Clock::duration bareTime{}, clientTime{};
  for (auto _ : state) {
    // The middle reading t1 ends the bare trip and starts the client's, so no time falls between
    // the two. Both fixtures are built before the loop, which keeps their set-up out of the sums.
    const auto t0 = Clock::now();
    const bool a = bare.RoundTrip();
    const auto t1 = Clock::now();
    const bool b = client.RoundTrip();
    const auto t2 = Clock::now();
    if (!a || !b) state.SkipWithError("round trip failed");
    bareTime += t1 - t0;
    clientTime += t2 - t1;
  }
  bench::ReportSideBySide<std::micro>(state, "bare", bareTime, "client", clientTime);
}
BENCHMARK(BM_ClientOverBareRatio)->Unit(benchmark::kMicrosecond);

}  // namespace

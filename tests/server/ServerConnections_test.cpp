// The local server's listeners over real sockets on 127.0.0.1: kept connections, the bounds on
// slow, idle and numerous connections of one peer, and bodies measured while they are read.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/Server.h"
#include "tests/server/server_fixture.h"
#include "tests/support/fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

// The cast is needed because a duration counted in double does not convert implicitly to the
// clock's whole ticks.
Clock::time_point Until(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// A client connection to a port on 127.0.0.1, read and written with bounded waits.
class Connection {
 public:
  // A failed connect leaves fd_ at -1, which connected() reports. Success only means that the
  // system completed the handshake: a server that refuses the peer can do so afterwards, so
  // refusals are read through Answer and ClosedWithin.
  explicit Connection(int port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Connection() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor a second time, so tests that hold several connections
  // keep them by unique_ptr.
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool connected() const { return fd_ >= 0; }
  // The system picks this port during connect; ServerEnd uses it to tell this connection from the
  // others on the same server port.
  int localPort() const {
    sockaddr_in addr{};
    socklen_t size = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &size);
    return ntohs(addr.sin_port);
  }

  bool Send(std::string_view bytes) const {
    while (!bytes.empty()) {
      // send may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL
      // turns writing to a closed connection into an error return; otherwise SIGPIPE would end the
      // whole test process.
      const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // The next answer's HTTP status and body; status 0 when the connection ends or `seconds` pass first.
  std::pair<int, std::string> Answer(double seconds = 10) {
    // One deadline covers both head and body, so an answer that trickles in cannot extend the
    // wait.
    const auto deadline = Until(seconds);
    size_t headEnd;
    while ((headEnd = data_.find("\r\n\r\n")) == std::string::npos)
      if (!Receive(deadline)) return {0, ""};
    const std::string head = data_.substr(0, headEnd);
    size_t length = 0;
    // Both spellings are 16 characters long with the colon and space, so the number starts at the
    // same offset. Without the header the length stays 0 and the body is empty.
    for (const char* name : {"Content-Length: ", "content-length: "})
      if (const size_t at = head.find(name); at != std::string::npos) length = std::stoul(head.substr(at + 16));
    // The 4 is the blank line's CRLF CRLF, which headEnd points to the start of.
    while (data_.size() < headEnd + 4 + length)
      if (!Receive(deadline)) return {0, ""};
    // In "HTTP/1.1 200 OK" the version and space take indexes 0 to 8, so the three digits start at
    // 9.
    const int status = head.size() > 12 ? std::stoi(head.substr(9, 3)) : 0;
    std::string body = data_.substr(headEnd + 4, length);
    // Only this answer is removed; bytes of a following one stay for the next call.
    data_.erase(0, headEnd + 4 + length);
    return {status, body};
  }

  // True when the server closes the connection within `seconds`; what it sends meanwhile is kept.
  bool ClosedWithin(double seconds) {
    const auto deadline = Until(seconds);
    // Receive does the work: it stores what comes and returns false at the end or the deadline.
    while (Receive(deadline)) {
    }
    // Receive returns false for a timeout as well as for a close; ended_ tells the two apart.
    return ended_;
  }

  // Nothing has come and the server has not closed it.
  bool Idle() const {
    pollfd p{fd_, POLLIN, 0};
    // A closed connection also polls as readable, so 0 rules out both new bytes and an end. Bytes
    // already in data_ are not looked at.
    return poll(&p, 1, 0) == 0;
  }

 private:
  // Appends what arrives by `deadline`; false when nothing more will (closed, failed or late).
  bool Receive(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd_, POLLIN, 0};
    // The check on left also keeps a negative timeout from poll, which would wait without limit.
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[16384];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    // 0 is an orderly close and a negative value an error such as a reset; both count as ended.
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    data_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  int fd_ = -1;
  std::string data_;
  bool ended_ = false;
};

// The text in headers goes straight before Content-Length, so each line in it has to end with its
// own CRLF.
std::string Post(const std::string& path, const std::string& body, const std::string& headers = "") {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string kCall = Post("/User/validateUser", "{}");

int StatusCodeOf(const std::string& body) {
  // With exceptions off, text that is no JSON gives a discarded value, which is not an object and
  // so ends as -1.
  const Json answer = Json::parse(body, nullptr, false);
  return answer.is_object() && answer["statusCode"].is_number_integer() ? answer["statusCode"].get<int>() : -1;
}

// The socket in this process at the server's end of a client's connection.
std::optional<int> ServerEnd(int serverPort, int clientPort) {
  // The server runs inside the test process, so its accepted sockets are among this process's own
  // descriptors. Files fail getsockname and listening sockets fail getpeername, so both are
  // skipped; the client's own end has the two ports the other way round and does not match.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    sockaddr_in local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 || local.sin_family != AF_INET ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
      continue;
    if (ntohs(local.sin_port) == serverPort && ntohs(peer.sin_port) == clientPort) return fd;
  }
  return std::nullopt;
}

// `plain` in gzip; `broken`: the stream is left open and followed by bytes that are no deflate block.
std::string Gzip(const std::string& plain, bool broken = false) {
  // The extra 64 bytes leave room for the gzip wrapper and the flush marker, so a single deflate
  // call can take all the input.
  std::string out(compressBound(static_cast<uLong>(plain.size())) + 64, '\0');
  z_stream z{};
  // 15 is the largest window, and adding 16 asks zlib for a gzip header and trailer instead of its
  // own.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // A sync flush writes out all the input so far but no final block. A reader can therefore
  // inflate the whole of plain before it meets the 0xff bytes, whose low bits name the reserved
  // block type 3.
  deflate(&z, broken ? Z_SYNC_FLUSH : Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return broken ? out + "\xff\xff\xff\xff" : out;
}

// Chunked framing of `body` in chunks of `chunk` bytes; `end` closes it.
std::string Chunked(const std::string& body, size_t chunk, const std::string& end) {
  std::string out;
  char size[32];
  for (size_t at = 0; at < body.size(); at += chunk) {
    const std::string part = body.substr(at, chunk);
    // Chunk sizes are written in hexadecimal: 16384 bytes go out as 4000. The last chunk may be
    // shorter, as the 8 bytes of {"id":1} in chunks of 3 give 3, 3 and 2.
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    out += size + part + "\r\n";
  }
  return out + end;
}

// Each test calls Start itself, with the limits it is about, and wraps it in
// ASSERT_NO_FATAL_FAILURE, since a failed assertion inside a helper only leaves the helper.
class ServerConnections : public testsupport::EngineTest {
 protected:
  void Start(const server::ConnectionLimits& limits) {
    server::ServerOptions options = testsupport::LocalServerOptions(TempDir() + "/server");
    options.limits = limits;
    server = std::make_unique<server::LocalServer>(options);
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
  }
  void TearDown() override {
    // The server stops before the base class tears down the test's environment, where its data
    // folder lies.
    server.reset();
    EngineTest::TearDown();
  }

  std::unique_ptr<server::LocalServer> server;
};

TEST_F(ServerConnections, AKeptConnectionCarriesCallAfterCallWithoutNagleDelays) {
  ASSERT_NO_FATAL_FAILURE(Start({}));
  for (const int port : {server->userPort(), server->gamePort()}) {
    // The same connection carries all 20 calls, so a server that closed after an answer would fail
    // a later one.
    Connection c(port);
    ASSERT_TRUE(c.connected());
    for (int i = 0; i < 20; ++i) {
      ASSERT_TRUE(c.Send(kCall));
      const auto [status, body] = c.Answer();
      ASSERT_EQ(status, 200) << "call " << i << " on port " << port;
      EXPECT_NE(StatusCodeOf(body), -1) << body;
    }
    EXPECT_TRUE(c.Idle()) << "the connection is kept after 20 calls";
    // The answer's head and body go out as separate writes: without TCP_NODELAY the body
    // waits for the acknowledgement of the head, which the client delays.
    const auto end = ServerEnd(port, c.localPort());
    ASSERT_TRUE(end.has_value());
    int on = 0;
    socklen_t size = sizeof on;
    ASSERT_EQ(getsockopt(*end, IPPROTO_TCP, TCP_NODELAY, &on, &size), 0);
    EXPECT_NE(on, 0) << "port " << port;
  }
}

TEST_F(ServerConnections, SlowClientsHoldUpNoOtherCall) {
  // More slow clients than the library's own pool has threads, each sending a header byte
  // now and then but never ending its request.
  const int slowCount = static_cast<int>(std::max(20u, std::thread::hardware_concurrency() + 4));
  server::ConnectionLimits limits;
  limits.perPeer = slowCount + 8;
  // A minute is far longer than the test needs, so the slow requests are still open while the
  // players call.
  limits.requestMs = 60000;
  ASSERT_NO_FATAL_FAILURE(Start(limits));
  std::vector<std::unique_ptr<Connection>> slow;
  for (int i = 0; i < slowCount; ++i) {
    slow.push_back(std::make_unique<Connection>(server->userPort()));
    ASSERT_TRUE(slow.back()->Send("POST /User/validateUser HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
  }
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    while (!done) {
      for (const auto& c : slow) c->Send("x");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  for (int i = 0; i < 4; ++i) {
    Connection player(server->userPort());
    ASSERT_TRUE(player.Send(kCall));
    const auto [status, body] = player.Answer(5);
    EXPECT_EQ(status, 200) << "call " << i << " of a player beside " << slowCount << " slow clients";
    EXPECT_EQ(StatusCodeOf(body), 200);
  }
  // The flag has to be set before the join, as the thread loops until it sees it.
  done = true;
  trickle.join();
}

TEST_F(ServerConnections, AConnectionIsClosedWhenItsRequestDoesNotComeInTime) {
  server::ConnectionLimits limits;
  // Both bounds are short, so the silent client and the two unfinished requests are each due to be
  // closed well within the 5 seconds allowed.
  limits.idleMs = 300;
  limits.requestMs = 300;
  ASSERT_NO_FATAL_FAILURE(Start(limits));
  struct Case {
    const char* what;
    std::string start;  // sent at once, then a byte every 50 ms
  };
  const Case cases[] = {
      {"a client that sends nothing", ""},
      {"a head sent a byte at a time", "POST /User/validateUser HTTP/1.1\r\nX-Slow: "},
      {"a body sent a byte at a time", "POST /User/validateUser HTTP/1.1\r\nContent-Length: 1000\r\n\r\n{"},
  };
  for (const Case& c : cases) {
    Connection slow(server->userPort());
    ASSERT_TRUE(slow.Send(c.start));
    const auto until = Clock::now() + std::chrono::seconds(5);
    bool closed = false;
    while (!closed && Clock::now() < until) {
      // This wait also sets the pace. A byte about every 50 ms comes well inside the 300 ms limit,
      // so a timer restarted by each byte would not run out. The declared body of 1000 bytes would
      // need about 50 seconds and cannot complete first.
      closed = slow.ClosedWithin(0.05);
      if (!c.start.empty() && !closed) slow.Send(" ");
    }
    EXPECT_TRUE(closed) << c.what;
  }
}

TEST_F(ServerConnections, IdleConnectionsOfAPeerAreBounded) {
  server::ConnectionLimits limits;
  limits.idlePerPeer = 3;
  // The long idle time keeps timeouts out of the test: connections close because of their number,
  // six against a bound of three.
  limits.idleMs = 60000;
  ASSERT_NO_FATAL_FAILURE(Start(limits));
  std::vector<std::unique_ptr<Connection>> kept;
  for (int i = 0; i < 6; ++i) {
    kept.push_back(std::make_unique<Connection>(server->userPort()));
    ASSERT_TRUE(kept.back()->Send(kCall));
    ASSERT_EQ(kept.back()->Answer().first, 200);
  }
  // Each connection is kept or closed once its answer is out; three are closed.
  size_t closed = 0;
  const auto until = Clock::now() + std::chrono::seconds(5);
  std::vector<bool> ended(kept.size(), false);
  while (closed < 3 && Clock::now() < until) {
    for (size_t i = 0; i < kept.size(); ++i) {
      // Which three are closed is not assumed, so each sweep asks every connection still open, at
      // about 10 ms apiece.
      if (ended[i] || !kept[i]->ClosedWithin(0.01)) continue;
      ended[i] = true;
      ++closed;
    }
  }
  // A sweep runs through all connections even after the third close, so a fourth found in it would
  // fail here.
  ASSERT_EQ(closed, 3u);
  for (size_t i = 0; i < kept.size(); ++i) {
    if (ended[i]) continue;
    EXPECT_TRUE(kept[i]->Idle()) << "connection " << i << " is kept";
    ASSERT_TRUE(kept[i]->Send(kCall));
    EXPECT_EQ(kept[i]->Answer().first, 200) << "and serves the next call";
  }
}

TEST_F(ServerConnections, APeerOverItsConnectionsIsRefusedUntilOneCloses) {
  server::ConnectionLimits limits;
  limits.perPeer = 4;
  limits.idleMs = 60000;
  ASSERT_NO_FATAL_FAILURE(Start(limits));
  std::vector<std::unique_ptr<Connection>> open;
  for (int i = 0; i < 4; ++i) {
    open.push_back(std::make_unique<Connection>(server->userPort()));
    ASSERT_TRUE(open.back()->Send(kCall));
    ASSERT_EQ(open.back()->Answer().first, 200);
  }
  // This fifth connection still connects at the TCP level; the refusal comes as an answer with 503
  // in both the HTTP status and the envelope.
  Connection over(server->userPort());
  ASSERT_TRUE(over.Send(kCall));
  const auto [status, body] = over.Answer();
  EXPECT_EQ(status, 503);
  EXPECT_EQ(StatusCodeOf(body), 503) << body;
  EXPECT_TRUE(over.ClosedWithin(5));
  Connection game(server->gamePort());
  ASSERT_TRUE(game.Send(kCall));
  EXPECT_EQ(game.Answer().first, 200) << "each listener counts its own";

  // Destroying the Connection closes its socket and gives up one of the four places.
  open.pop_back();
  int served = 0;
  // The server notices the close in its own time, so the call is retried on a fresh connection
  // until it is served or 5 seconds pass. A refused attempt closes its socket at the end of each
  // round.
  for (const auto until = Clock::now() + std::chrono::seconds(5); served != 200 && Clock::now() < until;) {
    Connection again(server->userPort());
    again.Send(kCall);
    served = again.Answer().first;
  }
  EXPECT_EQ(served, 200) << "served again once one of the four has closed";
}

TEST_F(ServerConnections, BodiesAreMeasuredWhileTheyAreReadAndInflated) {
  ASSERT_NO_FATAL_FAILURE(Start({}));
  // A run of equal bytes compresses to very little, so the gzip case sends a small body that only
  // grows past the limit when inflated.
  const std::string megabyte(1024 * 1024, ' ');
  // The head stops before the blank line, so each case can add its own framing header.
  const std::string head = "POST /update/checkUpdate HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  struct Case {
    const char* what;
    std::string request;
    int status;      // HTTP
    int statusCode;  // of the answer's envelope
  };
  // The broken ends are never reached when the limit is applied as the bytes come.
  const Case cases[] = {
      {"a small gzip body", Post("/update/checkUpdate", Gzip(R"({"id":1})"), "Content-Encoding: gzip\r\n"), 200, 4000},
      {"a small chunked body", head + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(R"({"id":1})", 3, "0\r\n\r\n"), 200,
       4000},
      {"a gzip body inflating past the limit, broken after a megabyte",
       Post("/update/checkUpdate", Gzip(megabyte, true), "Content-Encoding: gzip\r\n"), 413, 413},
      {"a chunked body past the limit, broken after a megabyte",
       head + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(megabyte, 16384, "zz\r\n"), 413, 413},
      {"a declared length past the limit", head + "Content-Length: 104857600\r\n\r\n" + megabyte, 413, 413},
  };
  for (const Case& c : cases) {
    Connection client(server->userPort());
    // The request goes out on a second thread because the server may answer before it has read
    // everything. A send blocked on full buffers would otherwise keep the client from reading that
    // answer. Its result is ignored, since a refused body may be cut off by the close.
    std::thread sender([&] { client.Send(c.request); });
    const auto [status, body] = client.Answer();
    sender.join();
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(StatusCodeOf(body), c.statusCode) << c.what << ": " << body;
    if (c.status == 413) {
      EXPECT_TRUE(client.ClosedWithin(5)) << c.what << ": the rest is not read";
    }
  }
}


TEST_F(ServerConnections, AMultipartFormIsRefusedUnreadAndTheServerGoesOn) {
  ASSERT_NO_FATAL_FAILURE(Start({}));
  // The form is complete and its length is right, so its content type is the only thing that sets
  // it apart.
  const std::string form = "--xyz\r\nContent-Disposition: form-data; name=\"id\"\r\n\r\n1\r\n--xyz--\r\n";
  const std::string request = "POST /update/checkUpdate HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "Content-Type: multipart/form-data; boundary=xyz\r\nContent-Length: " +
                              std::to_string(form.size()) + "\r\n\r\n" + form;
  for (const int port : {server->userPort(), server->gamePort()}) {
    Connection client(port);
    ASSERT_TRUE(client.Send(request));
    const auto [status, body] = client.Answer();
    EXPECT_EQ(status, 415) << port;
    EXPECT_EQ(StatusCodeOf(body), 415) << body;
    EXPECT_NE(body.find("请求格式错误"), std::string::npos) << body;
    EXPECT_TRUE(client.ClosedWithin(5)) << "the form is not read as a next request";
  }
  // A new connection is needed because the refused ones have been closed.
  Connection next(server->userPort());
  ASSERT_TRUE(next.Send(kCall));
  EXPECT_EQ(next.Answer().first, 200);
}

}  // namespace

#include "server/Listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <list>
#include <system_error>
#include <thread>

namespace server {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCallsPerConnection = 100;
constexpr size_t kHeadBytes = 16 * 1024;  // the request line and headers
constexpr auto kWriteTime = std::chrono::seconds(5);
// Closing with unread bytes resets the connection, which can lose the answer before the client
// reads it: after a refusal, what the client still sends is read and dropped for a short while.
constexpr auto kLingerTime = std::chrono::milliseconds(500);
constexpr size_t kLingerBytes = 1024 * 1024;
const char kJson[] = "application/json;charset=utf-8";

void AddressOf(int fd, bool remote, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t size = sizeof addr;
  auto* any = reinterpret_cast<sockaddr*>(&addr);
  ip.clear();
  port = -1;
  if ((remote ? getpeername(fd, any, &size) : getsockname(fd, any, &size)) != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&addr);
    inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    port = ntohs(v4->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&addr);
    inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    port = ntohs(v6->sin6_port);
  }
  ip = text;
}

// Waits until `fd` has `events` (or has failed); false at `deadline` or once `wake` is readable.
bool Wait(int fd, short events, int wake, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fds[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(std::min<int64_t>(left, INT_MAX)));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0 && fds[1].revents == 0;
  }
}

// A connection's bytes for the library: reads buffered and bounded per request in time and size,
// writes bounded in time, every wait cut short when the listener stops.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(int fd, int wake) : fd_(fd), wake_(wake) {}

  // True once a request has begun within `idle`.
  bool AwaitRequest(Clock::duration idle) const { return pos_ < len_ || Wait(fd_, POLLIN, wake_, Clock::now() + idle); }
  void BeginRequest(Clock::duration time, size_t bytes) {
    deadline_ = Clock::now() + time;
    budget_ = bytes;
    spent_ = false;
  }
  // The request had more bytes than it may.
  bool spent() const { return spent_; }

  bool is_readable() const override { return pos_ < len_ || Wait(fd_, POLLIN, wake_, deadline_); }
  bool is_writable() const override { return Wait(fd_, POLLOUT, wake_, Clock::now() + kWriteTime); }

  ssize_t read(char* ptr, size_t size) override {
    while (pos_ == len_) {
      if (budget_ == 0) {
        spent_ = true;
        return -1;
      }
      if (!Wait(fd_, POLLIN, wake_, deadline_)) return -1;
      const ssize_t n = recv(fd_, buffer_.data(), std::min(buffer_.size(), budget_), 0);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      if (n <= 0) return n;
      pos_ = 0;
      len_ = static_cast<size_t>(n);
      budget_ -= len_;
    }
    const size_t n = std::min(size, len_ - pos_);
    std::memcpy(ptr, buffer_.data() + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    const auto deadline = Clock::now() + kWriteTime;
    size_t sent = 0;
    while (sent < size) {
      const ssize_t n = send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && Wait(fd_, POLLOUT, wake_, deadline)) {
        continue;
      } else {
        return -1;
      }
    }
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { AddressOf(fd_, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { AddressOf(fd_, false, ip, port); }
  socket_t socket() const override { return fd_; }

 private:
  const int fd_, wake_;
  std::array<char, 16 * 1024> buffer_{};
  size_t pos_ = 0, len_ = 0;
  Clock::time_point deadline_ = Clock::now();
  size_t budget_ = 0;
  bool spent_ = false;
};

// A thread of its own for every connection, so that slow or idle ones hold nobody else up.
// The listening thread alone enqueues and shuts down.
class ConnectionThreads final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (!it->done) {
        ++it;
        continue;
      }
      it->thread.join();
      it = workers_.erase(it);
    }
    Worker& worker = workers_.emplace_back();
    try {
      worker.thread = std::thread([fn, &worker] {
        fn();
        worker.done = true;
      });
    } catch (const std::system_error&) {
      // No thread to be had: serve it here, holding up the next accept meanwhile.
      workers_.pop_back();
      fn();
    }
  }

  void shutdown() override {
    for (Worker& worker : workers_) worker.thread.join();
    workers_.clear();
  }

 private:
  struct Worker {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  std::list<Worker> workers_;
};

// What the handler of a call may tell its connection.
struct Exchange {
  const ConnectionStream& stream;
  bool close = false;  // the request was not read to its end, or was refused unread
};
thread_local Exchange* tExchange = nullptr;

// Ends the sending side, then drops what the client still sends for a short while.
void Linger(int fd, int wake) {
  shutdown(fd, SHUT_WR);
  const auto deadline = Clock::now() + kLingerTime;
  std::array<char, 16 * 1024> scratch;
  for (size_t dropped = 0; dropped < kLingerBytes && Wait(fd, POLLIN, wake, deadline);) {
    const ssize_t n = recv(fd, scratch.data(), scratch.size(), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    if (n <= 0) break;
    dropped += static_cast<size_t>(n);
  }
}

}  // namespace

Listener::Listener(ConnectionLimits limits, RefusalText refusal)
    : limits_(limits), refusal_(std::move(refusal)), wake_(eventfd(0, EFD_CLOEXEC)) {
  new_task_queue = [] { return new ConnectionThreads; };
  set_payload_max_length(limits_.maxBody);
  // What the answers' Keep-Alive header announces; the connections below keep to it.
  set_keep_alive_max_count(kCallsPerConnection);
  set_keep_alive_timeout(std::max<time_t>(1, static_cast<time_t>(limits_.idleMs / 1000)));
  set_error_handler([this](const httplib::Request&, httplib::Response& res) {
    res.set_content(refusal_(res.status), kJson);
  });
}

Listener::~Listener() {
  if (wake_ >= 0) ::close(wake_);
}

int Listener::Bind(const std::string& host, int port) {
  const int bound = port == 0 ? bind_to_any_port(host) : bind_to_port(host, port) ? port : -1;
  // The library listens with a backlog of 5: further connections of a burst would wait for
  // their client to send again, a second or more later.
  if (bound > 0) ::listen(svr_sock_, SOMAXCONN);
  return bound;
}

void Listener::Serve(Handler handler) {
  Post(R"(/.*)", [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res,
                                                       const httplib::ContentReader& reader) {
    // A body is one JSON object. The library reads a multipart form only into part receivers,
    // which this server has none of: such a request is refused unread.
    if (req.is_multipart_form_data()) {
      if (tExchange) tExchange->close = true;
      res.status = 415;
      res.set_header("Connection", "close");
      return;
    }
    std::string body;
    bool over = false;
    // A request with neither header has no body.
    const bool read = (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) ||
                      reader([&](const char* data, size_t size) {
                        if (size > limits_.maxBody - body.size()) {
                          over = true;
                          return false;
                        }
                        body.append(data, size);
                        return true;
                      });
    if (read) return handler(req, body, res);
    if (tExchange) tExchange->close = true;
    const bool spent = tExchange && tExchange->stream.spent();
    res.status = over || spent || res.status == 413 ? 413 : std::max(res.status, 400);
    res.set_header("Connection", "close");
  });
}

void Listener::Close() {
  const uint64_t one = 1;
  if (wake_ >= 0 && ::write(wake_, &one, sizeof one) < 0) std::perror("listener wake");
  stop();
}

bool Listener::IdleRoom(const std::string& peer) {
  std::lock_guard<std::mutex> lock(mutex_);
  return peers_[peer].idle < limits_.idlePerPeer;
}

bool Listener::EnterIdle(const std::string& peer) {
  std::lock_guard<std::mutex> lock(mutex_);
  Peer& p = peers_[peer];
  if (p.idle >= limits_.idlePerPeer) return false;
  ++p.idle;
  return true;
}

void Listener::LeaveIdle(const std::string& peer) {
  std::lock_guard<std::mutex> lock(mutex_);
  --peers_[peer].idle;
}

bool Listener::process_and_close_socket(socket_t sock) {
  std::string peer;
  int port = 0;
  AddressOf(sock, true, peer, port);
  bool admitted = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Peer& p = peers_[peer];
    admitted = p.open < limits_.perPeer;
    if (admitted) ++p.open;
    if (p.open == 0) peers_.erase(peer);
  }
  fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK);
  const int one = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ConnectionStream stream(sock, wake_);
  Exchange exchange{stream};
  if (!admitted) {
    const std::string body = refusal_(503);
    const std::string answer = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: " + std::string(kJson) +
                               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                               body;
    stream.write(answer.data(), answer.size());
    exchange.close = true;
  } else {
    tExchange = &exchange;
    bool idle = false;
    for (int call = 0; call < kCallsPerConnection; ++call) {
      const bool begun = stream.AwaitRequest(std::chrono::milliseconds(limits_.idleMs));
      if (idle) LeaveIdle(peer);
      if (!begun) break;
      stream.BeginRequest(std::chrono::milliseconds(limits_.requestMs), kHeadBytes + 2 * limits_.maxBody);
      // The answer says whether the connection stays; it does not when the peer keeps enough.
      const bool last = call + 1 == kCallsPerConnection || !IdleRoom(peer);
      bool closed = false;
      if (!process_request(stream, last, closed, nullptr) || closed || last || exchange.close || stream.spent()) break;
      idle = EnterIdle(peer);
      if (!idle) break;
    }
    tExchange = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (--peers_[peer].open == 0) peers_.erase(peer);
  }
  if (exchange.close || stream.spent()) Linger(sock, wake_);
  shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return true;
}

}  // namespace server

/*
 * Times a TCP connection attempt to a numeric address without waiting for it. The constructor
 * checks the address and starts connecting on a non-blocking socket; repeated isDone calls then
 * look for the result and keep the elapsed time. Once done_ is set the result is final and no
 * socket is left open.
 */
#include "platform/web/ping.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/engine/log.h"

namespace web {
namespace {

// Fills `addr` from a numeric IPv4 or IPv6 text; returns its length, 0 when invalid.
socklen_t Parse(const std::string& ip, int port, sockaddr_storage& addr) {
  std::memset(&addr, 0, sizeof addr);
  auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
  if (inet_pton(AF_INET, ip.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    return sizeof(sockaddr_in);
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
  if (inet_pton(AF_INET6, ip.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    return sizeof(sockaddr_in6);
  }
  return 0;
}

}  // namespace

Ping::Ping(const std::string& ip, int port) : start_(std::chrono::steady_clock::now()) {
  sockaddr_storage addr;
  // A port outside 1 to 65535 ends like a bad address, before the cast to 16 bits could turn 65616
  // into 80.
  const socklen_t length = port > 0 && port < 65536 ? Parse(ip, port, addr) : 0;
  if (length == 0) {
    engine::Log::Warning("web: cannot ping \"" + ip + "\": not a numeric address");
    done_ = true;
    return;
  }
  fd_ = socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    done_ = true;
    return;
  }
  // An answer within connect itself counts as 0 ms. EINPROGRESS leaves the attempt to isDone;
  // other errors finish with time_ still -1.
  if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), length) == 0 || errno == ECONNREFUSED) {
    done_ = true;
    time_ = 0;
    Close();
  } else if (errno != EINPROGRESS) {
    done_ = true;
    Close();
  }
}

Ping::~Ping() { Close(); }

void Ping::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool Ping::isDone() {
  if (done_) return true;
  pollfd p{fd_, POLLOUT, 0};
  // Writable means the attempt has ended, well or badly; SO_ERROR tells which.
  if (poll(&p, 1, 0) <= 0) return false;
  int error = 0;
  socklen_t size = sizeof error;
  getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
  done_ = true;
  if (error == 0 || error == ECONNREFUSED) {  // either way the host answered
    // Measured when this call notices the answer: one that came after 20 ms but is looked for at
    // 33 ms gives 33.
    time_ = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
  }
  Close();
  return true;
}

}  // namespace web

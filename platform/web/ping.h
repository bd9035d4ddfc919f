#pragma once
// Round-trip estimate to an address from the time a TCP connection attempt takes to be
// answered (accepted or refused). Non-blocking: `isDone` looks at the socket without waiting.
#include <chrono>
#include <string>

namespace web {

class Ping {
 public:
  explicit Ping(const std::string& ip, int port = 80);
  ~Ping();
  Ping(const Ping&) = delete;
  Ping& operator=(const Ping&) = delete;

  bool isDone();
  // Milliseconds until the answer; -1 while not done, or when the address is invalid.
  int time() const { return time_; }

 private:
  void Close();
  int fd_ = -1;
  bool done_ = false;
  int time_ = -1;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace web

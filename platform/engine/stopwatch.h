#pragma once
// Measures elapsed real time over one or more start/stop intervals.
#include <chrono>
#include <cstdint>

namespace engine {

class Stopwatch {
 public:
  // Starts or resumes; the elapsed time keeps what earlier intervals measured.
  void Start() {
    if (running_) return;
    running_ = true;
    startedAt_ = Clock::now();
  }
  void Stop() {
    if (!running_) return;
    elapsed_ += Clock::now() - startedAt_;
    running_ = false;
  }
  void Reset() {
    running_ = false;
    elapsed_ = {};
  }
  bool running() const { return running_; }
  int64_t ElapsedMilliseconds() const {
    auto total = running_ ? elapsed_ + (Clock::now() - startedAt_) : elapsed_;
    return std::chrono::duration_cast<std::chrono::milliseconds>(total).count();
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool running_ = false;
  Clock::duration elapsed_{};
  Clock::time_point startedAt_{};
};

}  // namespace engine

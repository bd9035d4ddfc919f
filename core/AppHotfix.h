#pragma once
// The start-up sequence, the first screen and the way back from a login to the login screen.
#include <optional>
#include <string>
#include <vector>

class AppHotfix {
 public:
  // Runs the start-up steps in order; the reason when a step failed and start-up stopped.
  static std::optional<std::string> Main();
  static void Init();
  // The request pipeline's server time, tips and loading overlay.
  static void ConnectRequests();
  static void Logout();

  // The steps run so far, in order, for the start-up report and tests.
  static const std::vector<std::string>& trace() { return trace_; }
  static void ResetForTests() { trace_.clear(); }

 private:
  static void Step(std::string name) { trace_.push_back(std::move(name)); }
  static inline std::vector<std::string> trace_;
};

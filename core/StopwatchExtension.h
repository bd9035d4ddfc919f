#pragma once
// Times an action with a stopwatch and logs the running total.
#include <functional>
#include <utility>

#include "platform/engine/stopwatch.h"

class StopwatchExtension {
 public:
  StopwatchExtension() = delete;

  // Starts (or resumes) stopwatch, runs action with args, stops it and logs
  // "total: {0} ms" with its elapsed milliseconds. The stopwatch is not reset.
  template <class Action, class... Args>
  static void GetMethodUseTime(engine::Stopwatch& stopwatch, Action&& action, Args&&... args) {
    stopwatch.Start();
    std::invoke(std::forward<Action>(action), std::forward<Args>(args)...);
    stopwatch.Stop();
    LogTotal(stopwatch);
  }

 private:
  static void LogTotal(const engine::Stopwatch& stopwatch);
};

/*
 * Logs the stopwatch's accumulated time, keeping the log header out of the template's header.
 */
#include "core/StopwatchExtension.h"

#include <string>

#include "platform/engine/log.h"

void StopwatchExtension::LogTotal(const engine::Stopwatch& stopwatch) {
  engine::Log::Info("total: " + std::to_string(stopwatch.ElapsedMilliseconds()) + " ms");
}

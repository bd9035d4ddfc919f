/*
 * Passes callables with zero, one and two arguments through GetMethodUseTime on one stopwatch,
 * then checks their effects, the log line written by each call and the accumulated time.
 */
#include "core/StopwatchExtension.h"

#include <regex>
#include <string>

#include "tests/support/fixture.h"

namespace {

class StopwatchExtensionTest : public testsupport::EngineTest {};

TEST_F(StopwatchExtensionTest, RunsTheActionAndLogsTheRunningTotal) {
  engine::Stopwatch stopwatch;
  int calls = 0;
  std::string seen;
  StopwatchExtension::GetMethodUseTime(stopwatch, [&] { ++calls; });
  StopwatchExtension::GetMethodUseTime(stopwatch, [&](const std::string& a) { seen += a; }, std::string("x"));
  StopwatchExtension::GetMethodUseTime(stopwatch, [&](const std::string& a, int n) { seen += a + std::to_string(n); },
                                       std::string("y"), 2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, "xy2");
  // The watch is stopped on return, so time between calls is not counted.
  EXPECT_FALSE(stopwatch.running());

  ASSERT_EQ(log.lines().size(), 3u);
  // The elapsed time varies, so only the form of the whole line is fixed.
  std::regex line("total: \\d+ ms");
  for (const auto& l : log.lines()) EXPECT_TRUE(std::regex_match(l.text, line)) << l.text;

  // Not reset between calls: the elapsed time only grows.
  int64_t before = stopwatch.ElapsedMilliseconds();
  StopwatchExtension::GetMethodUseTime(stopwatch, [] {});
  // An empty action may take less than a millisecond, so equality is allowed.
  EXPECT_GE(stopwatch.ElapsedMilliseconds(), before);
}

}  // namespace

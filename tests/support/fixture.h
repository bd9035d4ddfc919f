#pragma once
// The engine fixture: a fresh engine per test, fixed clock (2026-01-05 12:00 UTC, UTC+8),
// in-memory preferences, engine logging on and captured, recorded device services.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace testsupport {

// 2026-01-05 12:00:00 UTC, a Monday.
inline constexpr int64_t kFixedUtcMs = 1767614400000;
inline constexpr int64_t kUtcPlus8Ms = 8 * 3600 * 1000;

// Restores every static manager of the platform and of the game to its first state.
void ResetAll();

// Runs a shell command; what it wrote to its standard output, and its wait status in `status`
// (-1 when it could not be started).
std::string RunCommand(const std::string& command, int& status);

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Steps n frames of dt seconds.
  static void Frames(int n, float dt = 1.0f / 60) { engine::Engine::Run(n, dt); }
  // A fresh temporary folder for this test, removed afterwards.
  const std::string& TempDir();

  engine::LogCapture log;

 private:
  std::string tempDir_;
};

}  // namespace testsupport

#pragma once
// Pipeline tests: scripted transport, test server addresses, and one ordered log of what the
// pipeline reports (tips, error events, server times, lock open and close).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/AppSettings.h"
#include "core/EventCenter.h"
#include "net/BaseController.h"
#include "tests/support/fixture.h"
#include "tests/support/scripted_transport.h"

namespace testsupport {

inline constexpr const char* kGame = "https://game.example";
inline constexpr const char* kUser = "https://user.example";

// Points the two base addresses at `game` and `user`.
inline void UseServers(const std::string& game, const std::string& user) {
  const std::string text = R"({"Env":"Test","Settings":{"Test":{"UserCenter":")" + user + R"(","GameServer":")" +
                           game + R"("}}})";
  AppSettings::Instance = AppSettings::Parse(text, nullptr);
  ASSERT_TRUE(AppSettings::SetEnv("Test"));
}

class PipelineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    transport = ScriptedTransport::Install();
    UseServers(kGame, kUser);
    BaseController::OnMsg([this](const std::string& text) { events.push_back("tip " + text); });
    BaseController::OnTime([this](int64_t ms) { events.push_back("time " + std::to_string(ms)); });
    BaseController::OnOpenUI([this](float delay) { events.push_back("open " + std::to_string(delay).substr(0, 3)); });
    BaseController::OnCloseUI([this] { events.push_back("close"); });
    EventCenter::AddListener(GameEvent::errorEvent,
                             EventCenter::Callback<StatusCode, std::string>([this](StatusCode code, const std::string& m) {
                               events.push_back("error " + std::to_string(static_cast<int32_t>(code)) + " " + m);
                             }));
  }

  // Steps frames of 0.1 s until the task finishes (at most `limit` frames).
  template <class T>
  T Await(const async::Task<T>& task, int limit = 100) {
    for (int i = 0; i < limit && !task.done(); ++i) Frames(1, 0.1f);
    EXPECT_TRUE(task.done());
    return task.result();
  }

  // The red tip markup around a text.
  static std::string Red(const std::string& text) { return "tip [color=#FF0000]" + text + "[/color]"; }

  std::shared_ptr<ScriptedTransport> transport;
  std::vector<std::string> events;
};

}  // namespace testsupport

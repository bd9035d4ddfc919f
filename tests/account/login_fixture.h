#pragma once
// Login flow tests: the real start-up of the application object with the shipped packages and
// tables, both servers pointed at a scripted server on 127.0.0.1, the default Android layer,
// and the tips the player sees. The tests press the buttons of the shipped "Login" package.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/LoginZupView.h"
#include "core/App.h"
#include "core/GameModel.h"
#include "core/StringExtension.h"
#include "data/UserModel.h"
#include "platform/engine/application.h"
#include "platform/engine/clock.h"
#include "platform/engine/resources.h"
#include "platform/java/java.h"
#include "platform/ui/ui.h"
#include "tests/support/fixture.h"
#include "tests/support/press.h"
#include "tests/support/scripted_server.h"
#include "tests/support/web_wait.h"
#include "view/ComName.h"
#include "view/ConfirmView.h"
#include "view/UIManager.h"

namespace logintest {

using Json = nlohmann::ordered_json;
using Lines = std::vector<std::string>;

class LoginTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dataDir = TempDir() + "/data";
    std::filesystem::create_directories(dataDir);
    Prepare();
  }

  // A fresh engine and game for one more start-up in the same test.
  void Fresh() {
    testsupport::ResetAll();
    tips.clear();
    Prepare();
  }

  // Runs the application's start-up on a channel until it has finished, then records tips.
  App* Start(ChannelID channel, 发包渠道 publish = 发包渠道::Kwintu) {
    if (static_cast<int>(channel) < 100) Script("/update/checkUpdate", Ok({{"version", "1.0.11"}, {"url", ""}}));
    App* app = engine::SceneObject::Create("App")->AddBehaviour<App>(
        App::SceneValues{EnvType::FollowSetting, channel, publish});
    EXPECT_TRUE(testsupport::FramesUntil([app] { return app->startupFinished(); }));
    EXPECT_EQ(app->startupState(), "ok");
    UIManager::OnPopTip([this](const std::string& text) { tips.push_back(text); });
    return app;
  }

  // Saved accounts and the consent, as an earlier run left them (before Start).
  static void Saved(const Lines& accountsOldestFirst, bool consent = true) {
    GameModel::Init();
    auto* user = GameModel::Get<UserModel>();
    for (const std::string& account : accountsOldestFirst) {
      user->UpdateUsers(account, "pw-" + account, "");
      engine::Clock::Advance(1000);
    }
    UserModel::SetOkPrivacyGlobal(consent);
  }

  static std::string Ok(Json data) { return Json{{"statusCode", 200}, {"data", std::move(data)}}.dump(); }
  static std::string Refused(const std::string& message = "登录失败") {
    return Json{{"statusCode", 40001}, {"message", message}}.dump();
  }
  void Script(const std::string& path, const std::string& body) { server.Script(path, {200, body}); }
  // A login ticket of the user centre and the player's state from "/role/init".
  void ScriptLogin(const std::string& path, const std::string& account, int type = 1,
                   const std::string& token = "tok-1", const std::string& openId = "open-1") {
    Script(path, Ok({{"token", token}, {"openId", openId}, {"type", type}, {"account", account}, {"third", ""}}));
  }
  void ScriptInit(const std::string& playerId = "42") {
    Script("/role/init", Ok(Json::array({Json{{"change", 103}, {"data", "access-" + playerId}},
                                         Json{{"change", 1101}, {"data", {{"playerId", playerId}}}}})));
  }

  // Steps until the condition holds (real network between frames).
  static bool Until(const std::function<bool()>& done, double seconds = 5) {
    return testsupport::FramesUntil(done, nullptr, seconds);
  }
  // Steps about `seconds` of game time.
  static void Wait(double seconds) {
    int frames = static_cast<int>(seconds * 60);
    Until([&frames] { return frames-- <= 0; }, 30);
  }
  // Waits for the main screen (or gives up after a few seconds).
  static bool ReachesMain() { return Until([] { return Showing(ComName::Main) && !Showing(ComName::LoginZup); }); }

  // The bodies of the requests to a path, oldest first.
  std::vector<Json> Sent(const std::string& path) const {
    std::vector<Json> out;
    for (const auto& r : server.requests())
      if (r.path == path) out.push_back(r.body.empty() ? Json() : Json::parse(r.body));
    return out;
  }
  size_t Count(const std::string& path) const { return server.Count(path); }

  static LoginZupView* login() { return UIManager::GetViewClass<LoginZupView>(ComName::LoginZup); }
  static UserModel* user() { return GameModel::Get<UserModel>(); }
  static bool Showing(const std::string& component) { return UIManager::IsShowing(component); }
  // A tap as a player makes it: once nothing covers the object (the loading overlay of a call on
  // its way, say), waiting a few seconds for that; false when it stays covered.
  static bool Tap(ui::Object* object) {
    return Until([object] { return testsupport::Uncovered(object); }) && testsupport::Press(object);
  }
  static ConfirmView* Confirm() {
    return Showing(ComName::Confirm) ? UIManager::GetViewClass<ConfirmView>(ComName::Confirm) : nullptr;
  }
  // The dialog that a failed register-and-login offers shows (waiting for it).
  void ExpectRetryDialog() {
    ASSERT_TRUE(Until([] { return Confirm() != nullptr; }));
    EXPECT_EQ(Confirm()->title->text(), "游戏登录失败");
    EXPECT_EQ(Confirm()->desc->text(), "重新尝试登录？");
  }
  // Types into an input as the player does.
  static void Type(ui::TextInput* input, const std::string& text) {
    ASSERT_NE(input, nullptr);
    input->SetText("");
    if (!text.empty()) {
      ASSERT_TRUE(input->Type(text));
    }
  }
  static std::string Md5(const std::string& text) { return StringExtension::GetMD5_16(text); }

  testsupport::ScriptedServer server;
  std::string dataDir;
  Lines tips;

 private:
  // The data folder, the default Android layer and a settings file of a test environment,
  // found before the shipped one.
  void Prepare() {
    namespace fs = std::filesystem;
    engine::Application::SetDataPath(dataDir);
    java::Device::UseDefaultAndroid();
    const fs::path resources = fs::path(TempDir()) / "resources";
    fs::create_directories(resources);
    std::ofstream(resources / "AppSettings.json")
        << Json{{"Env", "Test"},
                {"Settings", {{"Test", {{"UserCenter", server.Url("")}, {"GameServer", server.Url("")}}}}}}
               .dump();
    std::vector<std::string> roots = {resources.string()};
    for (const auto& root : engine::Resources::roots()) roots.push_back(root);
    engine::Resources::SetRoots(roots);
  }
};

}  // namespace logintest

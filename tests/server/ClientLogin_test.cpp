// The shipped client against the local server: the application's real start-up with the shipped
// packages, the login screen's own buttons, real libcurl. Each channel's login reaches the main
// screen with the state the server keeps, and the main screen's background calls are answered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "account/LoginZupView.h"
#include "core/App.h"
#include "core/GameModel.h"
#include "core/StringExtension.h"
#include "data/EmailModel.h"
#include "data/RoleModel.h"
#include "data/UserModel.h"
#include "platform/engine/application.h"
#include "platform/engine/resources.h"
#include "platform/java/java.h"
#include "platform/ui/ui.h"
#include "server/Server.h"
#include "tests/server/server_fixture.h"
#include "tests/support/fixture.h"
#include "tests/support/flavour.h"
#include "tests/support/press.h"
#include "tests/support/web_wait.h"
#include "view/ComName.h"
#include "view/UIManager.h"

namespace {

using Json = nlohmann::ordered_json;

// Each test starts a local server, prepares a clean client that points at it, starts the
// application and presses the login screen's buttons. Prepare must come before Start, because the
// application reads the settings that Prepare puts in place. Frames are then run until a condition
// holds or time runs out, as the answers come over a real connection. The server lives for a whole
// test, so its state carries over when the client is prepared again.
class ClientLoginTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal assertion inside a helper ends just that helper. This wrapper makes it end SetUp as
    // well, and the test body is then skipped.
    ASSERT_NO_FATAL_FAILURE(testsupport::StartLocalServer(server, TempDir() + "/server"));
  }
  void TearDown() override {
    // The server goes before the base fixture is torn down, the reverse of the order in SetUp.
    server.reset();
    EngineTest::TearDown();
  }

  // A fresh engine and game whose settings file points at the server, with the consent given.
  void Prepare() {
    namespace fs = std::filesystem;
    // The reset comes first so that the data path, device and settings below are applied to the
    // fresh engine and not wiped by it.
    testsupport::ResetAll();
    const fs::path data = fs::path(TempDir()) / "client";
    fs::create_directories(data);
    engine::Application::SetDataPath(data.string());
    java::Device::UseDefaultAndroid();
    testsupport::UseLocalServerSettings(*server, TempDir() + "/resources");
    GameModel::Init();
    UserModel::SetOkPrivacyGlobal(true);
  }

  App* Start(ChannelID channel) {
    // FollowSetting goes with the settings prepared for the local server.
    App* app = engine::SceneObject::Create("App")->AddBehaviour<App>(
        App::SceneValues{EnvType::FollowSetting, channel, 发包渠道::Kwintu});
    // The ASSERT macros need a void function, so a failed start is recorded here and the method
    // still returns the app. The callers' null check on the login view then ends the test.
    EXPECT_TRUE(testsupport::FramesUntil([app] { return app->startupFinished(); }));
    EXPECT_EQ(app->startupState(), "ok");
    return app;
  }

  // The result tells whether the condition was met within the time, so callers assert on it.
  static bool Until(const std::function<bool()>& done, double seconds = 10) {
    return testsupport::FramesUntil(done, nullptr, seconds);
  }

  std::unique_ptr<server::LocalServer> server;
};

TEST_F(ClientLoginTest, EachChannelsLoginReachesTheMainScreenWithTheServersState) {
  struct Case {
    ChannelID channel;
    // A pointer to member names the button before any login view exists. It is applied to the new
    // view of each pass.
    ui::Button* LoginZupView::*button;
  };
  const Case cases[] = {
      {ChannelID::Jarnu, &LoginZupView::quikLogin},
      {ChannelID::WeChat, &LoginZupView::quikLogin},
      {ChannelID::Velmik, &LoginZupView::velmikQuikLogin},
      {ChannelID::Gorvel, &LoginZupView::gorvelQuikLogin},
      {ChannelID::Kwintu, &LoginZupView::zupLogin},
  };
  for (const Case& c : cases) {
    // Adds the channel's number to each failure message of this pass.
    SCOPED_TRACE(static_cast<int>(c.channel));
    Prepare();
    Start(c.channel);
    auto* login = UIManager::GetViewClass<LoginZupView>(ComName::LoginZup);
    ASSERT_NE(login, nullptr);
    // The editor flavour shows its direct login on every channel.
    ui::Button* button = EditorExtension::isEditor ? login->quikLogin : login->*(c.button);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(testsupport::Press(button));
    // Both conditions are needed: the main screen has to show and the login screen has to be gone.
    ASSERT_TRUE(Until([] { return UIManager::IsShowing(ComName::Main) && !UIManager::IsShowing(ComName::LoginZup); }));

    RoleModel* role = GameModel::Get<RoleModel>();
    EXPECT_TRUE(role->logined());
    EXPECT_FALSE(role->main().playerId.empty());
    EXPECT_EQ(role->GetItemNum(1), 10000);
    ASSERT_NE(role->GetHero(1), nullptr);
    // The main screen's mail poll and balloon check are answered by the server.
    EmailModel* mail = GameModel::Get<EmailModel>();
    // These answers arrive after the main screen is up, so they are waited for and not compared at
    // once.
    EXPECT_TRUE(Until([&] { return mail->emailDict.size() == 1 && role->main().ballonType != 0; }));
  }
}

TEST_F(ClientLoginTest, AnAccountLoginOfTheLoginScreenEntersTheRegisteredAccount) {
  // The account is registered by calling the server's handler directly, with the password already
  // hashed. The plain text typed below has to lead to the same digest for the login to succeed.
  const Json registered = Json::parse(server->HandleUser(
      "/user/register", Json{{"phone", "account77"}, {"password", StringExtension::GetMD5_16("secret77")}}.dump()).body);
  ASSERT_EQ(registered["statusCode"], 200);
  Prepare();
  Start(ChannelID::WebGL);
  auto* login = UIManager::GetViewClass<LoginZupView>(ComName::LoginZup);
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(login->passInput->Type("wrongpass"));
  ASSERT_TRUE(login->accountInput->Type("account77"));
  ASSERT_TRUE(testsupport::Press(login->loginBtn));
  // The condition is never true, so this simply runs frames for one second. That gives the refusal
  // time to arrive, since a screen that must not change offers nothing to wait for.
  testsupport::FramesUntil([] { return false; }, nullptr, 1);
  EXPECT_TRUE(UIManager::IsShowing(ComName::LoginZup)) << "a wrong password stays on the login screen";

  // The field is emptied first, so that the wrong password does not stay in front of the right
  // one.
  login->passInput->SetText("");
  ASSERT_TRUE(login->passInput->Type("secret77"));
  ASSERT_TRUE(testsupport::Press(login->loginBtn));
  ASSERT_TRUE(Until([] { return UIManager::IsShowing(ComName::Main) && !UIManager::IsShowing(ComName::LoginZup); }));
  EXPECT_EQ(GameModel::Get<UserModel>()->GetNowUser()->account, "account77") << "saved for the next start";
}

}  // namespace

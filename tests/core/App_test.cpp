#include "core/App.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/AppHotfix.h"
#include "core/AppSettings.h"
#include "core/GameModel.h"
#include "data/RoleModel.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "tests/support/fixture.h"

namespace {

const char* kSettings = R"({
  "Version": 3, "Env": "Development", "Extra": true,
  "Settings": {
    "Development": {"UserCenter": "http://dev-uc", "GameServer": "http://10.0.0.12:8080/api"},
    "Production": {"UserCenter": "https://uc.example", "GameServer": "https://game.example"}
  }
})";

class Startup : public testsupport::EngineTest {
 protected:
  // Starts the application object with the given scene values and runs until start-up ends.
  App* Start(App::SceneValues values) {
    App* app = engine::SceneObject::Create("App")->AddBehaviour<App>(values);
    for (int i = 0; i < 10 && !app->startupFinished(); ++i) Frames(1);
    return app;
  }
  // Replaces the shipped resources by a folder with the given settings text.
  void UseSettings(const std::string& name, const std::string& text) {
    namespace fs = std::filesystem;
    fs::path dir = TempDir();
    { std::ofstream(dir / (name + ".json")) << text; }
    std::string lower = name;
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    { std::ofstream(dir / "AssetsConfig.json") << R"(["assets/resources/)" + lower + R"(.json"])"; }
    engine::Resources::SetRoots({dir.string()});
  }
};

}  // namespace

TEST_F(Startup, ChoosesTheEnvironment) {
  struct Case {
    EnvType env;
    const char* userCenter;
    const char* gameServer;
    const char* ip;
  };
  const Case cases[] = {
      {EnvType::FollowSetting, "http://dev-uc", "http://10.0.0.12:8080/api", "10.0.0.12"},
      {EnvType::Production, "https://uc.example", "https://game.example", ""},
      {EnvType::Localhost, "http://dev-uc", "http://10.0.0.12:8080/api", "10.0.0.12"},  // no entry: "Env"
  };
  for (const Case& c : cases) {
    testsupport::ResetAll();
    UseSettings("AppSettings", kSettings);
    App* app = Start({c.env, ChannelID::Kwintu, 发包渠道::Kwintu});
    ASSERT_EQ(app->startupState(), "ok") << EnvTypeName(c.env);
    EXPECT_EQ(AppSettings::userCenter(), c.userCenter);
    EXPECT_EQ(AppSettings::gameServer(), c.gameServer);
    EXPECT_EQ(AppSettings::gameServerIp(), c.ip);
    EXPECT_EQ(AppSettings::Instance->Version, 3);
  }
}

TEST(AppSettingsIp, FindsFourShortDigitRunsWithOneCharacterBetween) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"http://192.168.1.20:3000/api", "192.168.1.20"},
      {"http://game.example.com", ""},
      {"10-1-2-3", "10-1-2-3"},
      {"v1.2.3", ""},
  };
  for (auto [url, ip] : cases) EXPECT_EQ(AppSettings::GetIp(url), ip) << url;
}

TEST_F(Startup, ThePlatformSettingsFileWinsOverTheCommonOne) {
  namespace fs = std::filesystem;
  fs::path dir = TempDir();
  { std::ofstream(dir / "AppSettings.Android.json") << R"({"Env":"A","Settings":{"A":{"UserCenter":"android","GameServer":"g"}}})"; }
  { std::ofstream(dir / "AppSettings.json") << R"({"Env":"A","Settings":{"A":{"UserCenter":"common","GameServer":"g"}}})"; }
  { std::ofstream(dir / "AssetsConfig.json") << R"(["assets/resources/appsettings.android.json","assets/resources/appsettings.json"])"; }
  engine::Resources::SetRoots({dir.string()});
  Start({});
  EXPECT_EQ(AppSettings::userCenter(), "android");
}

TEST_F(Startup, ABadSettingsFileStopsStartUpBeforeAnythingIsStored) {
  const std::pair<const char*, const char*> cases[] = {
      {"{not json", "not a JSON object"},
      {R"({"Env":"Nowhere","Settings":{"A":{"UserCenter":"u","GameServer":"g"}}})", "names no entry"},
      {R"({"Env":1,"Settings":{}})", "\"Env\""},
      {R"({"Env":"A","Settings":{"A":{"UserCenter":5}}})", "UserCenter"},
  };
  for (auto [text, reason] : cases) {
    testsupport::ResetAll();
    UseSettings("AppSettings", text);
    App* app = Start({});
    EXPECT_TRUE(app->startupFailed()) << text;
    EXPECT_NE(app->startupState().find(reason), std::string::npos) << app->startupState();
    EXPECT_TRUE(engine::Prefs::Keys().empty()) << text;
    EXPECT_EQ(AppHotfix::trace().back(), "AppSettings.InitOrReset");
  }
}

TEST_F(Startup, RunsItsStepsInOrderForEachChannel) {
  const std::vector<std::string> common = {
      "logging",         "AppSettings.InitOrReset", "sleepTimeout",   "targetFrameRate", "multiTouch",
      "tweenSafeMode",   "AudioManager.OnLoad",     "PoolerManager.OnLoad", "UIManager.Init",
      "UIManager.OnPopTip", "ETManager.Init",       "GameModel.Init", "BaseController callbacks", "AppHotfix.Init"};
  auto expect = [&](std::vector<std::string> tail) {
    auto all = common;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  Start({EnvType::FollowSetting, ChannelID::Kwintu, 发包渠道::Kwintu});
  EXPECT_EQ(AppHotfix::trace(), expect({"KwintuSDK.Init", "LoginZupView.ShowView"}));

  testsupport::ResetAll();
  Start({EnvType::FollowSetting, ChannelID::Velmik, 发包渠道::Velmik});
  EXPECT_EQ(AppHotfix::trace(), expect({"LoginZupView.ShowView", "Velmik.CreateBall"}));

  auto& s = engine::Engine::settings();
  EXPECT_EQ(s.sleepTimeout, engine::Settings::kNeverSleep);
  EXPECT_EQ(s.targetFrameRate, 60);
  EXPECT_FALSE(s.multiTouchEnabled);
  EXPECT_TRUE(s.tweenSafeMode);
  EXPECT_FALSE(s.analyticsEnabled);
  EXPECT_FALSE(s.performanceReportingEnabled);
  EXPECT_TRUE(s.autorotateToPortrait);
  EXPECT_FALSE(s.autorotateToLandscapeLeft || s.autorotateToLandscapeRight || s.autorotateToPortraitUpsideDown);
  EXPECT_FALSE(engine::Log::enabled());  // device build: engine logging off
  EXPECT_TRUE(engine::Prefs::HasKey("SetMusicMute"));  // the audio manager set itself up
}

TEST_F(Startup, LoggingOutTwiceReinitialisesTheSameModelsEachTime) {
  Start({});
  auto* role = GameModel::Get<RoleModel>();
  for (int i = 0; i < 2; ++i) {
    AppHotfix::ResetForTests();
    AppHotfix::Logout();
    EXPECT_EQ(AppHotfix::trace(), (std::vector<std::string>{"KwintuSDK.Logout", "GameModel.Init",
                                                            "UIManager.CloseAllView", "LoginZupView.ShowView"}));
  }
  EXPECT_EQ(GameModel::Get<RoleModel>(), role);
}

TEST_F(Startup, ProductConstants) {
  App* app = Start({});
  EXPECT_EQ(App::Instance, app);
  EXPECT_EQ(App::bundleVersion(), "1.0.11");
  EXPECT_EQ(App::bundleVersionCode(), 11);
  EXPECT_EQ(App::GetEnv(), "FollowSetting");
  EXPECT_EQ(app->QQCode().size(), 32u);
  EXPECT_EQ(app->PrivacyUrl().rfind("http://", 0), 0u);
  EXPECT_NE(app->PrivacyUrl().find(":3000/public/tvssa.html"), std::string::npos);
  EXPECT_EQ(app->AgeTipText().substr(0, 4), "1）");
}

/*
 * Runs the application's start-up, logout and scene changes on a simulated engine and checks the
 * settings chosen, the steps taken and the state left behind. A test that needs its own settings
 * puts them in a temporary resource root first, then creates the App object and advances frames
 * until start-up reports its end. The step trace kept by AppHotfix shows how far a run came, and
 * startupState gives "ok" or the reason it stopped. Much of this state is static, so tests that
 * start the application repeatedly reset everything between runs.
 */
#include "core/App.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "account/AgeTipView.h"
#include "account/KwintuSDK.h"
#include "core/AppHotfix.h"
#include "core/AppSettings.h"
#include "core/GameModel.h"
#include "core/SceneMgr.h"
#include "data/RoleModel.h"
#include "platform/engine/object.h"
#include "platform/engine/prefs.h"
#include "platform/java/java.h"
#include "platform/engine/resources.h"
#include "tests/support/fixture.h"
#include "tests/support/flavour.h"
#include "view/ComName.h"
#include "view/LoadingView.h"
#include "view/UIManager.h"

namespace {

// "Env" points at the Development entry, which serves a build that follows the settings or asks
// for an environment without an entry. The "Extra" key shows that an unknown key does not make the
// file invalid.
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
    // The scene object holds the behaviour, so the returned plain pointer is good only as long as
    // that object lives.
    App* app = engine::SceneObject::Create("App")->AddBehaviour<App>(values);
    // The limit of ten frames keeps a start-up that never ends from hanging the test. Nothing is
    // asserted here; the caller checks how it ended.
    for (int i = 0; i < 10 && !app->startupFinished(); ++i) Frames(1);
    return app;
  }
  // The shipped resources with the given settings text in place of theirs.
  void UseSettings(const std::string& name, const std::string& text) {
    namespace fs = std::filesystem;
    fs::path dir = TempDir();
    { std::ofstream(dir / (name + ".json")) << text; }
    // The index lists resources by lower-case path, while the file on disk keeps the given case:
    // "AppSettings" becomes "assets/resources/appsettings.json".
    std::string lower = name;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold.
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string entry = "assets/resources/" + lower + ".json";
    // The shipped index is read before the roots change and then extended, so the other shipped
    // resources stay listed beside the new entry.
    auto shipped = engine::Resources::Load<engine::TextAsset>("AssetsConfig");
    ASSERT_TRUE(shipped);
    nlohmann::json index = nlohmann::json::parse(shipped->text());
    if (std::find(index.begin(), index.end(), entry) == index.end()) index.push_back(entry);
    { std::ofstream(dir / "AssetsConfig.json") << index.dump(); }
    // The temporary folder comes first so that its two files win over the shipped ones, and the
    // earlier roots follow for everything else. Each stream above is a temporary, closed at the
    // end of its statement, so the files are complete by now.
    std::vector<std::string> roots = {dir.string()};
    for (const std::string& root : engine::Resources::roots()) roots.push_back(root);
    engine::Resources::SetRoots(roots);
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
    // The reset comes before UseSettings and Start, so a round does not see the settings or the
    // App of the previous one.
    testsupport::ResetAll();
    UseSettings("AppSettings", kSettings);
    App* app = Start({c.env, ChannelID::Kwintu, 发包渠道::Kwintu});
    ASSERT_EQ(app->startupState(), "ok") << EnvTypeName(c.env);
    // The App keeps the environment it was given: the Localhost case still reports Localhost
    // although its addresses come from the Development entry.
    EXPECT_EQ(app->EnvType, c.env);
    EXPECT_EQ(AppSettings::userCenter(), c.userCenter);
    EXPECT_EQ(AppSettings::gameServer(), c.gameServer);
    EXPECT_EQ(AppSettings::gameServerIp(), c.ip);
    EXPECT_EQ(AppSettings::Instance->Version, 3);
  }
}

// A run has one to three digits, and the search gives back digits when a match fails. In
// "1234.5.6.7" the runs are 12, 4, 5 and 6, with "3" as the first separator, which gives
// "1234.5.6".
TEST(AppSettingsIp, FindsFourShortDigitRunsWithOneCharacterBetween) {
  // The \xff literals are split because a hex escape would otherwise take in the digit that
  // follows it.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"http://192.168.1.20:3000/api", "192.168.1.20"},
      {"http://game.example.com", ""},
      {"10-1-2-3", "10-1-2-3"},
      {"v1.2.3", ""},
      {"http://10。0。0。7:80", "10。0。0。7"},  // a three-byte separator is one character
      {"1é2é3é4", "1é2é3é4"},
      {"1\n2\t3 4", "1\n2\t3 4"},
      {"1\xff" "2\xff" "3\xff" "4", "1\xff" "2\xff" "3\xff" "4"},  // a stray byte counts as one character
      {"1😀2😀3😀4", ""},                        // two UTF-16 units are not one character
      {"1..2.3.4", ""},
      {"x1.2.3.4567", "1.2.3.456"},               // the last run takes three digits
      {"1234.5.6.7", "1234.5.6"},                 // a digit may separate two runs
      {"1.2.3.", ""},
  };
  for (auto [url, ip] : cases) EXPECT_EQ(AppSettings::GetIp(url), ip) << url;
}

// Both files are valid and both are in the index, so the result depends only on which one is
// preferred.
TEST_F(Startup, ThePlatformSettingsFileWinsOverTheCommonOne) {
  namespace fs = std::filesystem;
  fs::path dir = TempDir();
  { std::ofstream(dir / "AppSettings.Android.json") << R"({"Env":"A","Settings":{"A":{"UserCenter":"android","GameServer":"g"}}})"; }
  { std::ofstream(dir / "AppSettings.json") << R"({"Env":"A","Settings":{"A":{"UserCenter":"common","GameServer":"g"}}})"; }
  { std::ofstream(dir / "AssetsConfig.json") << R"(["assets/resources/appsettings.android.json","assets/resources/appsettings.json"])"; }
  // This replaces all roots, so no screen package can be found and start-up cannot end well. The
  // test therefore looks only at the settings, which are read earlier.
  engine::Resources::SetRoots({dir.string()});
  Start({});
  EXPECT_EQ(AppSettings::userCenter(), "android");
}

TEST_F(Startup, ABadSettingsFileStopsStartUpBeforeAnythingIsStored) {
  struct Case {
    const char* text;
    const char* reason;
    EnvType env = EnvType::FollowSetting;
  };
  const Case cases[] = {
      {"{not json", "not a JSON object"},
      {R"({"Env":"Nowhere","Settings":{"A":{"UserCenter":"u","GameServer":"g"}}})", "names no entry"},
      // The build's environment has an entry, yet the file is invalid.
      {R"({"Env":"Nowhere","Settings":{"Production":{"UserCenter":"u","GameServer":"g"}}})", "names no entry",
       EnvType::Production},
      {R"({"Env":1,"Settings":{}})", "\"Env\""},
      {R"({"Env":"A","Settings":{"A":{"UserCenter":5}}})", "UserCenter"},
  };
  for (auto [text, reason, env] : cases) {
    testsupport::ResetAll();
    UseSettings("AppSettings", text);
    App* app = Start({env, ChannelID::Kwintu, 发包渠道::Kwintu});
    EXPECT_TRUE(app->startupFailed()) << text;
    // The reason is matched as a part of the state, so the wording around it may change freely.
    EXPECT_NE(app->startupState().find(reason), std::string::npos) << app->startupState();
    // A good start leaves keys such as "SetMusicMute" in the preferences; an empty list shows that
    // the run stopped before any step that stores something.
    EXPECT_TRUE(engine::Prefs::Keys().empty()) << text;
    EXPECT_EQ(AppHotfix::trace().back(), "AppSettings.InitOrReset");
  }
}

TEST_F(Startup, AStepThatThrowsStopsStartUpWithItsNameAndReasonWhileTheLogIsOff) {
  TORVESSA_DEVICE_FLAVOUR_ONLY();  // the editor makes no channel SDK call and logs
  // The handler stands in for the Java side of init, and its exception has to come back through
  // the call into the start-up step.
  java::Device::Handle(KwintuSDK::JavaClass, "init", [](const java::Call&) -> java::Value {
    throw std::runtime_error("no channel SDK");
  });
  App* app = Start({});
  // A failed start-up counts as finished too, which is what lets the loop in Start end early.
  ASSERT_TRUE(app->startupFinished());
  EXPECT_TRUE(app->startupFailed());
  EXPECT_EQ(app->startupState(), "the start-up step \"KwintuSDK.Init\" threw: no channel SDK");
  EXPECT_FALSE(engine::Log::enabled()) << "the report does not depend on the engine log";
  EXPECT_EQ(AppHotfix::trace().back(), "KwintuSDK.Init") << "nothing after the step ran";
}

TEST_F(Startup, AFirstScreenThatDoesNotShowStopsStartUp) {
  // Resources without the "Login" package.
  namespace fs = std::filesystem;
  fs::path dir = TempDir();
  { std::ofstream(dir / "AppSettings.json") << kSettings; }
  { std::ofstream(dir / "AssetsConfig.json") << R"(["assets/resources/appsettings.json"])"; }
  // The settings here are good and the index holds nothing else, so every step passes until the
  // first screen needs its package.
  engine::Resources::SetRoots({dir.string()});
  App* app = Start({});
  EXPECT_TRUE(app->startupFailed());
  EXPECT_EQ(app->startupState(), "the first screen \"LoginZup\" did not show");
  // A step is in the trace even when it fails, so the last entry names the one that stopped the
  // run.
  EXPECT_EQ(AppHotfix::trace().back(), "LoginZupView.ShowView");
}

// The channels share the first fourteen steps and differ in the tail: Kwintu sets up its SDK
// before the login screen, Velmik creates its ball after it.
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
  const App* app = Start({EnvType::FollowSetting, ChannelID::Kwintu, 发包渠道::Kwintu});
  EXPECT_EQ(AppHotfix::trace(), expect({"KwintuSDK.Init", "LoginZupView.ShowView"}));
  EXPECT_TRUE(app->startupFinished());
  EXPECT_EQ(engine::Time::frameCount(), 1) << "the first screen shows in the first frame";

  // The whole trace is compared, so it must be emptied here or the second run's steps would follow
  // the first's.
  testsupport::ResetAll();
  Start({EnvType::FollowSetting, ChannelID::Velmik, 发包渠道::Velmik});
  EXPECT_EQ(AppHotfix::trace(), expect({"LoginZupView.ShowView", "Velmik.CreateBall"}));

  auto& s = engine::Engine::settings();
  EXPECT_EQ(s.sleepTimeout, engine::Settings::kNeverSleep);
  EXPECT_EQ(s.targetFrameRate, 60);
  EXPECT_FALSE(s.multiTouchEnabled);
  // Tween safe mode is the reverse of the engine log below: off in the editor, on elsewhere.
  EXPECT_EQ(s.tweenSafeMode, !EditorExtension::isEditor);
  EXPECT_FALSE(s.analyticsEnabled);
  EXPECT_FALSE(s.performanceReportingEnabled);
  EXPECT_TRUE(s.autorotateToPortrait);
  EXPECT_FALSE(s.autorotateToLandscapeLeft || s.autorotateToLandscapeRight || s.autorotateToPortraitUpsideDown);
  EXPECT_EQ(engine::Log::enabled(), EditorExtension::isEditor);  // engine logging in the editor only
  EXPECT_TRUE(engine::Prefs::HasKey("SetMusicMute"));  // the audio manager set itself up
}

TEST_F(Startup, LoggingOutTwiceReinitialisesTheSameModelsEachTime) {
  Start({});
  auto* role = GameModel::Get<RoleModel>();
  for (int i = 0; i < 2; ++i) {
    // Clearing the trace in each pass leaves just the logout steps to compare. Their order
    // matters: the login screen is shown after all views are closed, or it would be closed with
    // them.
    AppHotfix::ResetForTests();
    AppHotfix::Logout();
    EXPECT_EQ(AppHotfix::trace(), (std::vector<std::string>{"KwintuSDK.Logout", "GameModel.Init",
                                                            "UIManager.CloseAllView", "LoginZupView.ShowView"}));
  }
  // The same address after two logouts means the model is initialised again in place, so pointers
  // to it held elsewhere stay valid.
  EXPECT_EQ(GameModel::Get<RoleModel>(), role);
}

TEST_F(Startup, LoggingOutLeavesOnlyTheLoginScreenShowing) {
  Start({});
  for (int i = 0; i < 2; ++i) {
    LoadingView::ShowView(0);
    AgeTipView::ShowView();
    Frames(2);
    // Both screens must really be up before the logout, otherwise the count of one below would
    // prove nothing.
    ASSERT_TRUE(UIManager::IsShowing(ComName::AgeTip)) << i;
    ASSERT_TRUE(UIManager::IsShowing(ComName::Loading)) << i;
    AppHotfix::Logout();
    Frames(2);
    int showing = 0;
    // Counting over every known screen name also catches a leftover screen that this test did not
    // open.
    for (const auto& [id, name] : ComName::all) showing += UIManager::IsShowing(std::string(name)) ? 1 : 0;
    EXPECT_TRUE(UIManager::IsShowing(ComName::LoginZup)) << i;
    EXPECT_EQ(showing, 1) << i;
  }
}

TEST_F(Startup, TheApplicationObjectOutlivesSceneLoads) {
  App* app = Start({EnvType::FollowSetting, ChannelID::Velmik, 发包渠道::Velmik});
  ASSERT_EQ(app->startupState(), "ok");
  // Weak pointers let the test watch both objects without keeping them alive. The plain "Scenery"
  // object is the control: its end proves that the scene change really destroys objects.
  std::weak_ptr<engine::SceneObject> appObject = app->sceneObject()->weak();
  std::weak_ptr<engine::SceneObject> sceneObject = engine::SceneObject::Create("Scenery")->weak();
  SceneMgr::ShowScene("Main");
  Frames(3);
  EXPECT_TRUE(sceneObject.expired()) << "the scene was replaced";
  ASSERT_FALSE(appObject.expired());
  ASSERT_EQ(App::Instance, app);
  EXPECT_EQ(App::Instance->channelID, ChannelID::Velmik);

  // Should the object go after all, the instance goes with it.
  appObject.lock()->Destroy();
  // After Destroy the local app pointer must not be used, so only the static one is read.
  EXPECT_EQ(App::Instance, nullptr);
}

TEST_F(Startup, ProductConstants) {
  App* app = Start({});
  EXPECT_EQ(App::Instance, app);
  EXPECT_EQ(App::bundleVersion(), "1.0.11");
  EXPECT_EQ(App::bundleVersionCode(), 11);
  // This is the name of the scene's own value, not of the settings entry it led to.
  EXPECT_EQ(App::GetEnv(), "FollowSetting");
  EXPECT_EQ(app->QQCode().size(), 32u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(app->PrivacyUrl().rfind("http://", 0), 0u);
  EXPECT_NE(app->PrivacyUrl().find(":3000/public/tvssa.html"), std::string::npos);
  // Four bytes are two characters here: "1" takes one byte and the full-width bracket three in
  // UTF-8.
  EXPECT_EQ(app->AgeTipText().substr(0, 4), "1）");
}

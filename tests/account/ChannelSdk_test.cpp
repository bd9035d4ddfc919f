// The channel SDK wrappers and the maker's user and tool bridges: their Java calls per
// channel, and callbacks from the SDKs' own threads reaching the game on the main thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "account/DRUXSDK.h"
#include "account/Gorvel.h"
#include "account/KwintuSDK.h"
#include "account/QarvoTools.h"
#include "account/UserSdkManager.h"
#include "account/Velmik.h"
#include "platform/engine/application.h"
#include "platform/engine/audio.h"
#include "tests/account/sdk_test_util.h"
#include "tests/support/flavour.h"

namespace {

using java::Device;
using sdktest::Lines;

class ChannelSdkTest : public sdktest::SdkTest {
 protected:
  // Calls a proxy from a thread of its own, as the SDKs do.
  static void FromJavaThread(const java::ProxyPtr& proxy, std::string method, std::vector<java::Value> args = {}) {
    ASSERT_NE(proxy, nullptr);
    // Capturing by reference works because the thread is joined before the arguments go out of
    // scope. The join also means the SDK's call has fully returned when a test goes on, so a
    // result that is still absent is waiting for the main thread and not for the other thread.
    std::thread java([&] { proxy->Invoke(method, args); });
    java.join();
  }
  // The device and install ids that the Velmik and Gorvel SDKs hold, and Velmik's age tip.
  static void GiveVelmikAndGorvelStatics();
};

const std::string kKwintu = "com.kwintu.sdk.KwintuSDK";
const std::string kVelmik = "com.qarvo.velmik.Velmik";
const std::string kFcm = "com.drux.union.fcm.UnionFcmSDK";

// Defined after the class because it needs kVelmik. The ids are Java fields, while the age tip is
// the answer to a method, so they are set up in different ways.
void ChannelSdkTest::GiveVelmikAndGorvelStatics() {
  Device::SetField(kVelmik, "deviceID", std::string("v-dev"));
  Device::SetField(kVelmik, "uuID", std::string("v-uu"));
  Device::SetField("com.qarvo.gorvel.Gorvel", "deviceID", std::string("g-dev"));
  Device::SetField("com.qarvo.gorvel.Gorvel", "installID", std::string("g-inst"));
  Device::Answer(kVelmik, "fetchAgeLimitTips", std::string("适龄提示"));
}

}  // namespace

TEST_F(ChannelSdkTest, KwintuStartsWithItsSecretSettingsAndCallsBackOnTheMainThread) {
  // The editor flavour makes none of these Java calls; its behaviour has a test of its own further
  // down.
  TORVESSA_DEVICE_FLAVOUR_ONLY();
  KwintuSDK::Init();
  EXPECT_TRUE(KwintuSDK::isInit);
  EXPECT_EQ(Device::Calls(kKwintu), (Lines{R"(init("dev-kwintu-app-id", "dev-kwintu-app-key"))"}));

  Lines got;
  // Records which thread ran the callback, for comparison with the test's own.
  std::thread::id ranOn;
  KwintuSDK::Startup(true, "open-1", [&](const std::string& unionid, const std::string& openid) {
    got.push_back(unionid + "/" + openid);
    ranOn = std::this_thread::get_id();
  });
  EXPECT_EQ(Device::Calls(kKwintu).back(), R"(startup(true, "open-1", proxy com.kwintu.sdk.KwintuCallback))");
  Frames(5);
  EXPECT_TRUE(got.empty()) << "nothing completes before the SDK calls back";

  java::ProxyPtr callback = Device::LastProxy(KwintuSDK::CallbackInterface);
  FromJavaThread(callback, "onSuccess", {std::string("union-9"), std::string("open-1")});
  // A second success on the same proxy must be dropped: the callback is used up by the first, so
  // "again" never shows up in the results.
  FromJavaThread(callback, "onSuccess", {std::string("again"), std::string("again")});
  EXPECT_TRUE(got.empty());
  // One frame is enough for the main thread to take over what the Java thread left for it.
  Frames(1);
  EXPECT_EQ(got, (Lines{"union-9/open-1"})) << "once, on the main thread";
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(KwintuSDK::unionid, "union-9");

  KwintuSDK::Login([&](const std::string& unionid, const std::string&) { got.push_back(unionid); });
  FromJavaThread(Device::LastProxy(KwintuSDK::CallbackInterface), "onFailure", {-1, std::string("cancel")});
  Frames(1);
  EXPECT_EQ(got.size(), 1u) << "a failed login calls nothing";
  // The game's callback has no argument for failure, so the log is the only trace of it.
  EXPECT_TRUE(log.Contains("KwintuSDK: the request failed with code -1"));

  KwintuSDK::Logout();
  EXPECT_EQ(Device::Calls(kKwintu).back(), "logout()");
  // Logging out clears the remembered player as well as calling Java.
  EXPECT_EQ(KwintuSDK::openid, "");
}

TEST_F(ChannelSdkTest, TheDefaultAndroidLayerAnswersAsADeviceUnlessScriptedToFailOrStaySilent) {
  TORVESSA_DEVICE_FLAVOUR_ONLY();
  // From here the Java layer answers by itself, so no proxy has to be called by hand.
  Device::UseDefaultAndroid();
  const std::string device = Device::DefaultDeviceId();
  ASSERT_EQ(device.size(), 16u);
  Lines got;
  // The label is copied into the returned function, whereas the list is shared, so one list shows
  // both the calls and their order.
  auto record = [&](const std::string& what) {
    return [&got, what](const std::string& u, const std::string& o) { got.push_back(what + " " + u + "/" + o); };
  };
  KwintuSDK::Startup(true, "open-2", record("startup"));
  KwintuSDK::Login(record("login"));
  Frames(1);
  // A start-up gives the open id it was passed back as both ids, while a login builds its ids from
  // the device id.
  EXPECT_EQ(got, (Lines{"startup open-2/open-2", "login kwintu-union-" + device + "/kwintu-open-" + device}));
  EXPECT_EQ(Velmik::GetDeviceID(), device);
  EXPECT_EQ(Gorvel::GetDeviceID(), device);

  got.clear();
  for (auto answer : {Device::StandInAnswer::Fail, Device::StandInAnswer::Silent}) {
    Device::ScriptStandIn(Device::StandIn::KwintuLogin, answer);
    Device::ScriptStandIn(Device::StandIn::KwintuStartup, answer);
    Device::ScriptStandIn(Device::StandIn::VelmikDevice, answer);
    Device::ScriptStandIn(Device::StandIn::GorvelDevice, answer);
    // Under Fail both requests are answered with a failure, under Silent neither is answered. In
    // both cases the callbacks stay unused and the device ids are empty.
    KwintuSDK::Startup(true, "open-3", record("startup"));
    KwintuSDK::Login(record("login"));
    Frames(1);
    EXPECT_EQ(Velmik::GetDeviceID(), "");
    EXPECT_EQ(Gorvel::GetDeviceID(), "");
  }
  EXPECT_TRUE(got.empty());
  // Two failures, one from the start-up and one from the login of the Fail round; the Silent round
  // adds nothing.
  EXPECT_EQ(log.Count("KwintuSDK: the request failed with code -1"), 2u) << "only the failures answer";

  // The anti-addiction SDK reports its user after its first frame, an empty one, or none.
  const std::pair<Device::StandInAnswer, bool> drux[] = {
      {Device::StandInAnswer::Answer, true}, {Device::StandInAnswer::Fail, false}, {Device::StandInAnswer::Silent, false}};
  UseChannel(ChannelID::Drux);
  for (auto [answer, ok] : drux) {
    // The user and its flag are static and would carry over from the round before, so they are
    // reset together with the recorded calls.
    DRUXSDK::ResetForTests();
    Device::ClearCalls();
    Device::ScriptStandIn(Device::StandIn::DruxUser, answer);
    engine::SceneObject::Create("App")->AddBehaviour<DRUXSDK>();
    Frames(2);
    EXPECT_EQ(DRUXSDK::isOk, ok);
    EXPECT_EQ(DRUXSDK::userId, ok ? "drux-" + device : "");
    const Lines toasts = Device::Calls("com.qarvo.drux.DruxGlue.context");
    // Compares two conditions: the toast must appear when the SDK reports an empty user, and must
    // be absent both for a good user and for no report.
    EXPECT_EQ(!toasts.empty() && toasts.back() == R"(showToast("用户数据为空"))", answer == Device::StandInAnswer::Fail);
  }
}

TEST_F(ChannelSdkTest, VelmikAndGorvelReadTheirSdkStatics) {
  TORVESSA_DEVICE_FLAVOUR_ONLY();
  GiveVelmikAndGorvelStatics();
  EXPECT_EQ(Velmik::GetDeviceID(), "v-dev");
  EXPECT_EQ(Velmik::GetUUID(), "v-uu");
  // This field was not given a value, and reading it yields an empty string.
  EXPECT_EQ(Velmik::GetSSID(), "");
  EXPECT_EQ(Gorvel::GetDeviceID(), "g-dev");
  EXPECT_EQ(Gorvel::GetInstallID(), "g-inst");
  EXPECT_EQ(Velmik::FetchAgeLimitTips(), "适龄提示");
  Velmik::CreateBall();
  // Reading a field leaves no entry among the calls, so only the two methods appear.
  EXPECT_EQ(Device::Calls(kVelmik), (Lines{"fetchAgeLimitTips()", "createBall()"}));

  UseChannel(ChannelID::Velmik);
  EXPECT_EQ(App::Instance->AgeTipText(), "适龄提示") << "the publisher's notice replaces the built-in one";
}

TEST_F(ChannelSdkTest, ThePrivacyWindowSilencesTheGameAndRestoresTheVolumeItFound) {
  TORVESSA_DEVICE_FLAVOUR_ONLY();
  // An unusual volume, so that restoring a fixed value such as 1 would be noticed.
  engine::AudioListener::SetVolume(0.6f);
  Velmik::OpenPersonalPrivacySettingWindow();
  EXPECT_EQ(Device::Calls(kVelmik),
            (Lines{"openPersonalPrivacySettingWindow(proxy com.qarvo.velmik.PersonalWindowCallback)"}));
  // The same proxy serves both rounds below, so the saved volume must be taken again at each
  // showing.
  java::ProxyPtr window = Device::LastProxy(PersonalWindowCallbackProxy::Interface);

  FromJavaThread(window, "onShow");
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.6f) << "the Java thread touches nothing";
  Frames(1);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);
  FromJavaThread(window, "onClose");
  Frames(1);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.6f);

  engine::AudioListener::SetVolume(0.3f);
  FromJavaThread(window, "onShow");
  FromJavaThread(window, "onClose");  // before the main thread saw the show
  Frames(1);
  // Both events are handled in one frame and in the order they came. The result must be the new
  // 0.3, not the 0.6 saved in the first round.
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.3f);
}

TEST_F(ChannelSdkTest, DruxStartsItsSdkOnlyOnItsChannel) {
  TORVESSA_DEVICE_FLAVOUR_ONLY();
  for (ChannelID channel : {ChannelID::Kwintu, ChannelID::Velmik, ChannelID::WeChat}) {
    UseChannel(channel);
    engine::SceneObject::Create("App")->AddBehaviour<DRUXSDK>();
    Frames(1);
  }
  // Checks the calls to every Java class, not just Drux's own.
  EXPECT_TRUE(Device::calls().empty());

  UseChannel(ChannelID::Drux);
  engine::SceneObject::Create("App")->AddBehaviour<DRUXSDK>();
  Frames(1);
  // The name under which the Java layer records calls on the first builder object, as opposed to
  // calls on the class.
  const std::string builder = "com.drux.union.fcm.UnionFcmParam$Builder#1";
  EXPECT_EQ(Device::Calls("com.drux.union.fcm.UnionFcmParam$Builder"), (Lines{"<init>()"}));
  EXPECT_EQ(Device::Calls(builder), (Lines{R"(setGameId("dev-drux-game-id"))", R"(setDefaultPassword("0000"))",
                                           R"(setContact("dev-support@example.invalid"))", "setOrientation(1)",
                                           "build()"}));
  // The parameter object is the result of build() on that builder, so the expected text nests the
  // one call in the other.
  EXPECT_EQ(Device::Calls(kFcm),
            (Lines{"initSDK(com.qarvo.drux.DruxGlue.context.getCurrentActivity(), " + builder +
                       ".build(), proxy com.drux.union.fcm.UnionFcmListener)",
                   "setDebug(false)"}));
}

TEST_F(ChannelSdkTest, TheAntiAddictionUserArrivesFromTheSdkThread) {
  TORVESSA_DEVICE_FLAVOUR_ONLY();
  UseChannel(ChannelID::Drux);
  engine::SceneObject::Create("App")->AddBehaviour<DRUXSDK>();
  Frames(1);
  java::ProxyPtr listener = Device::LastProxy(DRUXSDK::ListenerInterface);
  const std::string context = "com.qarvo.drux.DruxGlue.context";

  // No user has been scripted yet, so code 100 arrives with nothing behind it and leads to a toast
  // instead of a login.
  FromJavaThread(listener, "onFcm", {100, std::string("ok")});
  Frames(1);
  EXPECT_FALSE(DRUXSDK::isOk) << "an empty user id";
  EXPECT_EQ(Device::Calls(context).back(), R"(showToast("用户数据为空"))");

  Device::Answer(kFcm, "getUser", java::Object("user-record"));
  Device::Answer(context, "getUserId", std::string("drux-77"));
  FromJavaThread(listener, "onFcm", {100, std::string("ok")});
  // The call has returned on the SDK's thread, but the state changes only when a frame runs on the
  // main thread.
  EXPECT_FALSE(DRUXSDK::isOk);
  Frames(1);
  EXPECT_TRUE(DRUXSDK::isOk);
  EXPECT_EQ(DRUXSDK::userId, "drux-77");
  // The record from getUser must be handed on to getUserId, which turns it into the id.
  EXPECT_EQ(Device::Calls(context).back(), "getUserId(user-record)");

  FromJavaThread(listener, "onFcm", {7, std::string("other")});
  Frames(1);
  // Code 7 is neither a login nor an order to stop, so it must not end the game.
  EXPECT_EQ(engine::Application::quitRequests(), 0);
}

TEST_F(ChannelSdkTest, TheAntiAddictionSdkEndsTheGame) {
  TORVESSA_DEVICE_FLAVOUR_ONLY();
  UseChannel(ChannelID::Drux);
  engine::SceneObject::Create("App")->AddBehaviour<DRUXSDK>();
  Frames(1);
  java::ProxyPtr listener = Device::LastProxy(DRUXSDK::ListenerInterface);

  FromJavaThread(listener, "onFcm", {2005, std::string("")});
  Frames(1);
  // Code 2005 closes the game in three places: the current activity, the launch activity and the
  // application itself.
  EXPECT_EQ(Device::Calls("com.qarvo.drux.DruxGlue.context.getCurrentActivity()"), (Lines{"finish()"}));
  EXPECT_EQ(Device::Calls(DRUXSDK::LaunchActivityClass), (Lines{"exit()"}));
  EXPECT_EQ(engine::Application::quitRequests(), 1);

  Device::SetField(DRUXSDK::LaunchActivityClass, "launchActivity", java::Value{});
  FromJavaThread(listener, "onFcm", {2005, std::string("")});
  Frames(1);
  // The count stays at 1 from the first round, so the second order caused no further quit.
  EXPECT_EQ(engine::Application::quitRequests(), 1) << "no launch activity: the app is not quit";
}

TEST_F(ChannelSdkTest, InTheEditorTheChannelWrappersMakeNoJavaCall) {
  TORVESSA_EDITOR_FLAVOUR_ONLY();
  // The values are set although the editor must not read them; if one appeared in a result below,
  // a wrapper would have gone to Java.
  GiveVelmikAndGorvelStatics();
  Lines got;
  auto record = [&](const std::string& u, const std::string& o) { got.push_back(u + "/" + o); };
  KwintuSDK::Init();
  EXPECT_FALSE(KwintuSDK::isInit);
  KwintuSDK::Login(record);
  KwintuSDK::Startup(true, "open-1", record);
  // Set by hand, because no login can fill it in the editor and Logout() would otherwise have
  // nothing to clear.
  KwintuSDK::openid = "open-1";
  KwintuSDK::Logout();
  EXPECT_EQ(KwintuSDK::openid, "") << "the game still forgets the channel's player";

  const std::string device = engine::Application::deviceUniqueIdentifier();
  EXPECT_FALSE(device.empty());
  // Both wrappers fall back to the engine's identifier, while the ids that have no such equivalent
  // come back empty.
  EXPECT_EQ(Velmik::GetDeviceID(), device);
  EXPECT_EQ(Gorvel::GetDeviceID(), device);
  EXPECT_EQ(Velmik::GetUUID(), "");
  EXPECT_EQ(Gorvel::GetInstallID(), "");
  EXPECT_EQ(Velmik::FetchAgeLimitTips(), "");
  engine::AudioListener::SetVolume(0.6f);
  Velmik::OpenPersonalPrivacySettingWindow();
  Velmik::CreateBall();

  UseChannel(ChannelID::Drux);
  engine::SceneObject::Create("App")->AddBehaviour<DRUXSDK>();
  // Gives the behaviour time to start, so that the flag checked next is false by its own decision
  // and not for lack of a frame.
  Frames(2);
  EXPECT_FALSE(DRUXSDK::isOk);
  UseChannel(ChannelID::Velmik);
  EXPECT_NE(App::Instance->AgeTipText(), "适龄提示") << "the built-in notice";

  // One check at the end covers the whole test, including the privacy window, whose silence would
  // also have changed the volume.
  EXPECT_TRUE(Device::calls().empty());
  EXPECT_TRUE(got.empty());
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.6f);
}

TEST_F(ChannelSdkTest, TheUserBridgeLogsInOnceAndOut) {
  UserSdkManager& user = sdk().userSdk();
  std::vector<std::string> logins;
  int timeouts = 0;
  user.Login(LoginType::WeChat, [&](const LoginRet& r) { logins.push_back(r.name + "/" + r.openId); }, 5,
             [&] { ++timeouts; });
  // The login type reaches Java as its number: WeChat is 2.
  EXPECT_EQ(Device::Calls(sdktest::kUserSdk), (Lines{"login(2)"}));
  // A cancelled login keeps the manager logged out, so the next Login() is accepted and not
  // answered with a toast.
  Event(1, 3);  // LoginCancel lifts the lock only
  EXPECT_FALSE(sdk().mIsTimeout);
  EXPECT_FALSE(user.logined());

  user.Login(LoginType::QQLogin, [&](const LoginRet& r) { logins.push_back(r.name + "/" + r.openId); }, 5,
             [&] { ++timeouts; });
  Frames(6, 1.0f);
  // Six seconds pass the 5 s limit of the second login. The first one adds nothing, because its
  // lock was lifted by the cancel.
  EXPECT_EQ(timeouts, 1);
  Event(1, 1, "not json");
  EXPECT_FALSE(user.logined()) << "a login without its data is ignored";
  // A login that succeeds after its time-out is still accepted, as the callback outlives the lock.
  Event(1, 1, R"({"loginType":1,"name":"Ann","openId":"o-1","accessToken":"t"})");
  EXPECT_TRUE(user.logined());
  // One entry although two logins were asked for: the later callback replaced the earlier one.
  EXPECT_EQ(logins, (std::vector<std::string>{"Ann/o-1"}));

  user.Login(LoginType::QQLogin, nullptr, 5);
  // A second login while logged in stops at a toast, without the callback or the lock.
  EXPECT_EQ(Device::Calls(sdktest::kTools), (Lines{R"(showToast("已登录!"))"}));

  int logouts = 0;
  user.Logout([&] { ++logouts; });
  EXPECT_EQ(Device::Calls(sdktest::kUserSdk).back(), "logout()");
  Event(1, 11);  // LogoutSucc
  Event(1, 11);
  // The callback runs once; the repeated event finds nothing left to report.
  EXPECT_EQ(logouts, 1);
  EXPECT_FALSE(user.logined());
  // After a logout the login data is still there but emptied, so it can be read without a null
  // check.
  EXPECT_EQ(user.loginRet()->name, "");
  user.Logout([&] { ++logouts; });
  EXPECT_EQ(Device::Calls(sdktest::kTools).back(), R"(showToast("未登录!"))");
}

TEST_F(ChannelSdkTest, ALoginSuccessWhoseDataCannotBeReadFailsLikeALoginFailure) {
  UserSdkManager& user = sdk().userSdk();
  int closes = 0;
  // The second function counts how often the lock is lifted, which the flag alone could not show.
  sdk().SetUILock(nullptr, [&] { ++closes; });
  std::vector<std::string> logins;
  int timeouts = 0;
  // Covers text that is not JSON, nothing at all, valid JSON that is not an object, and an object
  // with something after it. Each must be refused as a whole; the last one must not yield "Ann".
  for (const char* extend : {"not json", "", "[1]", R"("Ann")", R"({"name":"Ann"} trailing)"}) {
    SCOPED_TRACE(extend);
    closes = 0;
    user.Login(LoginType::QQLogin, [&](const LoginRet& r) { logins.push_back(r.name); }, 5, [&] { ++timeouts; });
    ASSERT_TRUE(sdk().mIsTimeout);
    Event(1, 1, extend);
    EXPECT_FALSE(sdk().mIsTimeout) << "the lock is lifted";
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(user.logined());
    // Without a successful login there is no login data at all, unlike after a logout, where an
    // empty record remains.
    EXPECT_EQ(user.loginRet(), nullptr);
    // Runs past the 5 s limit to show that the lifted lock took its timer with it.
    Frames(6, 1.0f);
    EXPECT_EQ(timeouts, 0) << "no time-out follows";
  }
  EXPECT_TRUE(logins.empty());
  // As after a failure, the callback waits for a login that can be read.
  Event(1, 1, R"({"loginType":1,"name":"Ann","openId":"o-1","accessToken":"t"})");
  EXPECT_TRUE(user.logined());
  // One entry after five attempts: each Login() replaced the callback before it, and the last one
  // was still waiting.
  EXPECT_EQ(logins, (std::vector<std::string>{"Ann"}));
}

TEST_F(ChannelSdkTest, TheToolBridgeAsksJavaUnlessTheRegionIsSet) {
  QarvoTools& tools = sdk().qarvoTools();
  Device::Answer(sdktest::kTools, "joinQQGroup", true);
  Device::Answer(sdktest::kTools, "getMetaDataValue", std::string("meta"));
  // No answer is scripted for isCN, so Java's reply counts as false.
  EXPECT_FALSE(tools.IsCN());
  EXPECT_TRUE(tools.JoinQQGroup("k-1"));
  EXPECT_EQ(tools.GetDataValueByKey("CHANNEL"), "meta");
  tools.useServerIpCN = true;
  // The setting decides without asking Java, which is why isCN appears only once in the calls
  // below.
  EXPECT_TRUE(tools.IsCN());
  EXPECT_EQ(Device::Calls(sdktest::kTools),
            (Lines{"isCN()", R"(joinQQGroup("k-1"))", R"(getMetaDataValue("CHANNEL"))"}));
}

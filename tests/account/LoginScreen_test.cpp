// The login screen: what start-up shows on each channel, the consent rule, every login path
// through the user centre to "/role/init" and the main screen, the automatic login, the
// retry dialog, the version check and the download folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "account/AccountForm.h"
#include "account/DRUXSDK.h"
#include "account/KwintuSDK.h"
#include "account/PasswordView.h"
#include "account/SignInView.h"
#include "core/AppHotfix.h"
#include "data/RoleModel.h"
#include "net/BaseController.h"
#include "platform/engine/prefs.h"
#include "tests/account/login_fixture.h"
#include "tests/support/flavour.h"
#include "tests/support/store_file.h"
#include "platform/ui/root.h"
#include "view/SettingView.h"
#include "view/SingleConfirmView.h"
#include "view/SortingOrder.h"

namespace {

using logintest::Json;
using logintest::Lines;
using Device = java::Device;

constexpr const char* kRegAndLogin = "/user/regAndLogin";
constexpr const char* kLogin = "/user/login";
constexpr const char* kConsentTip = "请先阅读隐私政策并勾选同意";

class LoginScreenTest : public logintest::LoginTest {
 protected:
  // Logs out to the login screen. Its automatic login of the saved account is not answered
  // here: the player declines the retry; then the current account is forgotten.
  void LogOutDecliningTheRetry() {
    AppHotfix::Logout();
    ASSERT_NO_FATAL_FAILURE(ExpectRetryDialog());
    ASSERT_TRUE(Tap(Confirm()->cancelBtn));
    user()->Logout();
  }
  // The login button of the channel (guest play on Jarnu and WeChat, and on every channel in
  // the editor flavour).
  static ui::Button* ChannelButton(ChannelID channel) {
    LoginZupView* v = login();
    if (EditorExtension::isEditor) return v->quikLogin;
    switch (channel) {
      case ChannelID::Kwintu: return v->zupLogin;
      case ChannelID::Drux: return v->druxLogin;
      case ChannelID::Velmik: return v->velmikQuikLogin;
      case ChannelID::Gorvel: return v->gorvelQuikLogin;
      case ChannelID::Jarnu:
      case ChannelID::WeChat: return v->quikLogin;
      default: return nullptr;
    }
  }
  static Lines VisibleChannelButtons() {
    LoginZupView* v = login();
    Lines out;
    const std::pair<const char*, ui::Button*> buttons[] = {
        {"quikLogin", v->quikLogin}, {"velmikQuikLogin", v->velmikQuikLogin}, {"gorvelQuikLogin", v->gorvelQuikLogin},
        {"zupLogin", v->zupLogin},   {"appleIdLogin", v->appleIdLogin},       {"druxLogin", v->druxLogin}};
    for (auto [name, button] : buttons)
      if (button != nullptr && button->visible()) out.push_back(name);
    return out;
  }
  void TypeLogin(const std::string& account, const std::string& password) {
    Type(login()->accountInput, account);
    Type(login()->passInput, password);
  }
};

}  // namespace

TEST_F(LoginScreenTest, StartUpShowsTheLoginScreenWithTheChannelsButtonsOnEveryChannel) {
  struct Case {
    ChannelID channel;
    Lines buttons;
    bool privacy;  // consent box, privacy link and age button
  };
  const Case cases[] = {
      {ChannelID::Kwintu, {"zupLogin"}, true},         {ChannelID::Drux, {"druxLogin"}, true},
      {ChannelID::Velmik, {"velmikQuikLogin"}, true},  {ChannelID::Gorvel, {"gorvelQuikLogin"}, true},
      {ChannelID::Jarnu, {"quikLogin"}, true},         {ChannelID::WebGL, {}, true},
      {ChannelID::WeChat, {"quikLogin"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.channel));
    Fresh();
    Start(c.channel);
    ASSERT_TRUE(Showing(ComName::LoginZup));
    LoginZupView* v = login();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->view->sortingOrder(), SortingOrder::Login);
    EXPECT_EQ(VisibleChannelButtons(), EditorExtension::isEditor ? Lines{"quikLogin"} : c.buttons)
        << "the editor flavour shows its direct login only";
    EXPECT_EQ(v->okGButton->visible(), c.privacy);
    EXPECT_EQ(v->priGButton->visible(), c.privacy);
    ASSERT_NE(v->ageTipBtn, nullptr);
    EXPECT_EQ(v->ageTipBtn->visible(), c.privacy);
    EXPECT_TRUE(v->loginBtn->visible() && v->regBtn->visible() && v->forgetBtn->visible());
    EXPECT_EQ(App::Instance->sceneObject()->GetBehaviour<DRUXSDK>() != nullptr, c.channel == ChannelID::Drux);
    EXPECT_EQ(Count(kRegAndLogin), 0u) << "no saved account: no automatic login";
  }
}

TEST_F(LoginScreenTest, GuestPlayCreatesAGuestAccountAndReachesTheMainScreen) {
  Start(ChannelID::Jarnu);
  LoginZupView* v = login();
  ASSERT_FALSE(v->okGButton->selected());
  ASSERT_TRUE(Tap(v->okGButton));
  EXPECT_TRUE(UserModel::IsOkPrivacyGlobal()) << "the consent box stores the consent";

  Script("/user/vget", Ok({{"account", "guest-1001"}, {"password", "gpass-1001"}}));
  Script("/user/vregister", Ok(Json::object()));
  ScriptLogin(kRegAndLogin, "guest-1001", 1, "tok-g", "open-g");
  ScriptInit("42");
  ASSERT_TRUE(Tap(v->quikLogin));
  ASSERT_TRUE(ReachesMain());

  EXPECT_EQ(Sent("/user/vregister"), (std::vector<Json>{{{"account", "guest-1001"}, {"password", Md5("gpass-1001")}}}));
  EXPECT_EQ(Sent(kRegAndLogin), (std::vector<Json>{{{"account", "guest-1001"}, {"password", Md5("gpass-1001")}}}));
  EXPECT_EQ(Sent("/role/init"), (std::vector<Json>{{{"token", "tok-g"}, {"openId", "open-g"}}}));
  EXPECT_EQ(GameModel::Get<RoleModel>()->GetPlayerId(), "42");
  EXPECT_EQ(BaseController::GetAccessToken(), "access-42");
  EXPECT_TRUE(user()->IsVisitor());
  EXPECT_EQ(user()->account(), "guest-1001");
  ASSERT_TRUE(user()->GetNowUser());
  EXPECT_EQ(user()->GetNowUser()->account, "guest-1001");
  EXPECT_EQ(user()->GetNowUser()->password, "gpass-1001");
}

TEST_F(LoginScreenTest, TheConsentAndTheAccountTheStoreCannotTakeYetTipAndAreStoredOnceItIsFree) {
  const std::string path = dataDir + "/prefs.db";
  ASSERT_TRUE(engine::Prefs::Open(path));
  Start(ChannelID::Jarnu);
  testsupport::StoreLock lock(path);
  ASSERT_TRUE(lock.locked());
  ASSERT_TRUE(Tap(login()->okGButton));
  EXPECT_EQ(tips, Lines{StringExtension::Red("隐私政策同意未能保存，稍后自动重试")});
  EXPECT_TRUE(UserModel::IsOkPrivacyGlobal()) << "the consent holds all the same";

  Script("/user/vget", Ok({{"account", "guest-1001"}, {"password", "gpass-1001"}}));
  Script("/user/vregister", Ok(Json::object()));
  ScriptLogin(kRegAndLogin, "guest-1001");
  ScriptInit("42");
  ASSERT_TRUE(Tap(login()->quikLogin));
  ASSERT_TRUE(ReachesMain());
  EXPECT_NE(std::find(tips.begin(), tips.end(), StringExtension::Red("账号记录未能保存，稍后自动重试")), tips.end());
  EXPECT_TRUE(testsupport::StoredValues(path, "USERSDATA").empty());

  lock.Release();
  Wait(0.1);
  EXPECT_EQ(testsupport::StoredValues(path, "隐私政策"), Lines{"1"});
  const Lines accounts = testsupport::StoredValues(path, "USERSDATA");
  ASSERT_EQ(accounts.size(), 1u);
  EXPECT_NE(accounts[0].find("guest-1001"), std::string::npos);
  engine::Prefs::Close();
}

TEST_F(LoginScreenTest, GuestPlayWithASavedAccountCreatesNone) {
  Saved({"older-acc", "newest-acc"});
  ScriptLogin(kRegAndLogin, "newest-acc");
  ScriptInit();
  Start(ChannelID::Jarnu);
  ASSERT_TRUE(ReachesMain()) << "the automatic login";
  EXPECT_EQ(Sent(kRegAndLogin), (std::vector<Json>{{{"account", "newest-acc"}, {"password", Md5("pw-newest-acc")}}}));

  // The screen again (after a log-out that kept the accounts), its automatic login refused and
  // the retry declined: guest play logs in the saved one.
  Script(kRegAndLogin, Refused());
  LoginZupView::ShowView();
  ASSERT_NO_FATAL_FAILURE(ExpectRetryDialog());
  EXPECT_EQ(Count(kRegAndLogin), 2u);
  ASSERT_TRUE(Tap(Confirm()->cancelBtn));
  ScriptLogin(kRegAndLogin, "newest-acc");
  ScriptInit();
  ASSERT_TRUE(Tap(login()->quikLogin));
  ASSERT_TRUE(ReachesMain());
  EXPECT_EQ(Count("/user/vget"), 0u);
  EXPECT_EQ(Count(kRegAndLogin), 3u);
}

TEST_F(LoginScreenTest, DeviceAccountsAreTheMd5OfTheSdksStableDeviceId) {
  TORVESSA_DEVICE_FLAVOUR_ONLY();
  for (ChannelID channel : {ChannelID::Velmik, ChannelID::Gorvel}) {
    SCOPED_TRACE(static_cast<int>(channel));
    Fresh();
    UserModel::SetOkPrivacyGlobal(true);
    Start(channel);
    const std::string account = StringExtension::GetMD5_32(Device::DefaultDeviceId());
    ScriptLogin(kRegAndLogin, account, 0);
    ScriptInit();
    ASSERT_TRUE(Tap(ChannelButton(channel)));
    ASSERT_TRUE(ReachesMain());
    EXPECT_EQ(Sent(kRegAndLogin).back(), (Json{{"account", account}, {"password", Md5(account)}}));
    EXPECT_EQ(account.size(), 32u);
  }
  const std::string first = Device::DefaultDeviceId();
  engine::Application::SetDataPath(TempDir() + "/other");
  EXPECT_NE(Device::DefaultDeviceId(), first) << "another data folder is another device";
  engine::Application::SetDataPath(dataDir);
  EXPECT_EQ(Device::DefaultDeviceId(), first);
}

TEST_F(LoginScreenTest, ADeviceWithoutAnIdDoesNotLogIntoTheSharedEmptyIdAccount) {
  TORVESSA_DEVICE_FLAVOUR_ONLY();
  UserModel::SetOkPrivacyGlobal(true);
  Start(ChannelID::Velmik);
  for (auto answer : {Device::StandInAnswer::Fail, Device::StandInAnswer::Silent}) {
    tips.clear();
    Device::ScriptStandIn(Device::StandIn::VelmikDevice, answer);
    ASSERT_TRUE(Tap(login()->velmikQuikLogin));
    Wait(0.3);
    EXPECT_EQ(tips, Lines{StringExtension::Red("无法获取设备信息，请稍后重试")});
  }
  EXPECT_EQ(Count(kRegAndLogin), 0u);
  EXPECT_TRUE(Showing(ComName::LoginZup));
}

TEST_F(LoginScreenTest, WithoutConsentEveryLoginButtonOnlyTipsWhileTheFormLinksStillOpen) {
  for (ChannelID channel : {ChannelID::Kwintu, ChannelID::Drux, ChannelID::Velmik, ChannelID::Gorvel, ChannelID::Jarnu}) {
    SCOPED_TRACE(static_cast<int>(channel));
    Fresh();
    Saved({"saved-acc"}, true);
    Script(kRegAndLogin, Refused());  // the automatic login fails: the screen stays
    const size_t before = Count(kRegAndLogin);
    Start(channel);
    ASSERT_TRUE(Until([] { return Confirm() != nullptr; }));
    Confirm()->Close();
    ASSERT_TRUE(Tap(login()->okGButton)) << "the box was set from the stored consent; the press clears it";
    EXPECT_FALSE(UserModel::IsOkPrivacyGlobal());
    tips.clear();
    TypeLogin("account-1", "password-1");
    ASSERT_TRUE(Tap(ChannelButton(channel)));
    ASSERT_TRUE(Tap(login()->loginBtn));
    Wait(0.3);
    EXPECT_EQ(tips, (Lines{kConsentTip, kConsentTip}));
    EXPECT_EQ(Count(kRegAndLogin), before + 1);
    EXPECT_EQ(Count(kLogin), 0u);
    EXPECT_EQ(Count("/user/vget"), 0u);
    const bool init = channel == ChannelID::Kwintu && !EditorExtension::isEditor;
    EXPECT_EQ(Device::Calls(KwintuSDK::JavaClass).size(), init ? 1u : 0u) << "only init";
    EXPECT_EQ(Confirm(), nullptr) << "the consent box is there to be ticked";

    ASSERT_TRUE(Tap(login()->regBtn));
    EXPECT_TRUE(Showing(ComName::SignIn));
    EXPECT_FALSE(Showing(ComName::LoginZup));
    ASSERT_TRUE(Tap(UIManager::GetViewClass<SignInView>(ComName::SignIn)->backBtn));
    ASSERT_TRUE(Tap(login()->forgetBtn));
    EXPECT_TRUE(Showing(ComName::Password));
    ASSERT_TRUE(Tap(UIManager::GetViewClass<PasswordView>(ComName::Password)->backBtn));
    EXPECT_TRUE(Showing(ComName::LoginZup));
    Wait(0.3);
    EXPECT_EQ(Count(kRegAndLogin), before + 1) << "no consent: no automatic login on showing again";
  }
}

TEST_F(LoginScreenTest, OnWeChatTheHiddenConsentIsStillNeededAndGivenInADialog) {
  Start(ChannelID::WeChat);
  LoginZupView* v = login();
  EXPECT_FALSE(v->okGButton->visible());
  EXPECT_FALSE(v->ageTipBtn->visible());
  ASSERT_TRUE(Tap(v->quikLogin));
  EXPECT_EQ(tips, Lines{accountform::kConsentDialogTip}) << "no box to tick: the tip names the dialog's button";
  ConfirmView* dialog = Confirm();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title->text(), "隐私政策");
  EXPECT_EQ(Count("/user/vget"), 0u);

  ASSERT_TRUE(Tap(dialog->cancelBtn));
  EXPECT_EQ(engine::Application::openedUrls(), Lines{App::Instance->PrivacyUrl()});
  EXPECT_FALSE(UserModel::IsOkPrivacyGlobal());
  ASSERT_TRUE(Tap(v->quikLogin));
  ASSERT_NE(Confirm(), nullptr);
  ASSERT_TRUE(Tap(Confirm()->confirmBtn));
  EXPECT_TRUE(UserModel::IsOkPrivacyGlobal());

  Script("/user/vget", Ok({{"account", "guest-7"}, {"password", "gpass-7"}}));
  Script("/user/vregister", Ok(Json::object()));
  ScriptLogin(kRegAndLogin, "guest-7");
  ScriptInit();
  ASSERT_TRUE(Tap(v->quikLogin));
  ASSERT_TRUE(ReachesMain());
}

TEST_F(LoginScreenTest, AccountLoginChecksTheAccountCompletelyBeforeThePassword) {
  UserModel::SetOkPrivacyGlobal(true);
  Start(ChannelID::Jarnu);
  const struct {
    const char* account;
    const char* password;
    const char* tip;  // nullptr: sent
  } cases[] = {
      {"", "", "请输入账号"},
      {"abcde", "", "账号至少6个字符"},
      {"abcde", "123456", "账号至少6个字符"},
      {"龙王一二三", "123456", "账号至少6个字符"},
      {"abcdef", "", "请输入密码"},
      {"abcdef", "12345", "密码至少6个字符"},
      {"abcdef", "123456", nullptr},
      {"龙王一二三四", "密码一二三四", nullptr},
  };
  size_t sent = 0;
  for (const auto& c : cases) {
    tips.clear();
    if (c.tip == nullptr) Script(kLogin, Refused("密码错误"));
    TypeLogin(c.account, c.password);
    ASSERT_TRUE(Tap(login()->loginBtn));
    Wait(0.1);
    if (c.tip == nullptr) ++sent;
    ASSERT_TRUE(Until([&] { return Count(kLogin) == sent; })) << c.account << "/" << c.password;
    if (c.tip != nullptr) {
      EXPECT_EQ(tips, Lines{c.tip}) << c.account << "/" << c.password;
    }
  }
  EXPECT_EQ(Sent(kLogin)[0], (Json{{"account", "abcdef"}, {"password", Md5("123456")}}));

  ScriptLogin(kLogin, "abcdef", 2, "tok-a", "open-a");
  ScriptInit();
  TypeLogin("abcdef", "123456");
  ASSERT_TRUE(Tap(login()->loginBtn));
  ASSERT_TRUE(ReachesMain());
  EXPECT_EQ(Sent("/role/init"), (std::vector<Json>{{{"token", "tok-a"}, {"openId", "open-a"}}}));
  EXPECT_TRUE(user()->IsBindAccount());
  EXPECT_EQ(user()->GetNowUser()->account, "abcdef");
  EXPECT_EQ(user()->GetNowUser()->password, "123456");
}

TEST_F(LoginScreenTest, OnKwintuTheAccountLoginCompletesOnlyWhenTheStoreStartsForIt) {
  TORVESSA_DEVICE_FLAVOUR_ONLY();
  UserModel::SetOkPrivacyGlobal(true);
  Start(ChannelID::Kwintu);
  Device::ScriptStandIn(Device::StandIn::KwintuStartup, Device::StandInAnswer::Silent);
  Script(kLogin, Ok({{"token", "tok-k"}, {"openId", "open-k"}, {"third", "third-k"}, {"type", 2}, {"account", "kw-acc"}}));
  TypeLogin("kw-acc", "kw-pass");
  ASSERT_TRUE(Tap(login()->loginBtn));
  ASSERT_TRUE(Until([this] { return Count(kLogin) == 1; }));
  Wait(1);
  EXPECT_EQ(Device::Calls(KwintuSDK::JavaClass).back(), R"(startup(true, "third-k", proxy com.kwintu.sdk.KwintuCallback))");
  EXPECT_EQ(Count("/role/init"), 0u);
  EXPECT_FALSE(user()->GetNowUser()) << "nothing is saved before the store starts";

  // The store calls back: the account is saved and the player's state loaded.
  ScriptInit();
  Device::LastProxy(KwintuSDK::CallbackInterface)->Invoke("onSuccess", {std::string("u"), std::string("o")});
  ASSERT_TRUE(ReachesMain());
  EXPECT_EQ(Sent("/role/init"), (std::vector<Json>{{{"token", "tok-k"}, {"openId", "open-k"}}}));
  EXPECT_EQ(user()->GetNowUser()->account, "kw-acc");

  // Without "third" the store starts for the open id; a failed start completes nothing.
  ASSERT_NO_FATAL_FAILURE(LogOutDecliningTheRetry());
  Device::ScriptStandIn(Device::StandIn::KwintuStartup, Device::StandInAnswer::Fail);
  Script(kLogin, Ok({{"token", "tok-2"}, {"openId", "open-2"}, {"third", ""}, {"type", 2}, {"account", "kw-acc"}}));
  TypeLogin("kw-acc", "kw-pass");
  ASSERT_TRUE(Tap(login()->loginBtn));
  ASSERT_TRUE(Until([this] { return Count(kLogin) == 2; }));
  Wait(0.5);
  EXPECT_EQ(Device::Calls(KwintuSDK::JavaClass).back(), R"(startup(true, "open-2", proxy com.kwintu.sdk.KwintuCallback))");
  EXPECT_EQ(Count("/role/init"), 1u);
  EXPECT_TRUE(Showing(ComName::LoginZup));
}

TEST_F(LoginScreenTest, InTheEditorTheAccountLoginOnKwintuCompletesWithoutTheStore) {
  TORVESSA_EDITOR_FLAVOUR_ONLY();
  UserModel::SetOkPrivacyGlobal(true);
  Start(ChannelID::Kwintu);
  Script(kLogin, Ok({{"token", "tok-k"}, {"openId", "open-k"}, {"third", "third-k"}, {"type", 2}, {"account", "kw-acc"}}));
  ScriptInit();
  TypeLogin("kw-acc", "kw-pass");
  ASSERT_TRUE(Tap(login()->loginBtn));
  ASSERT_TRUE(ReachesMain());
  EXPECT_EQ(Sent("/role/init"), (std::vector<Json>{{{"token", "tok-k"}, {"openId", "open-k"}}}));
  EXPECT_EQ(user()->GetNowUser()->account, "kw-acc");
  EXPECT_TRUE(Device::Calls(KwintuSDK::JavaClass).empty());
}

TEST_F(LoginScreenTest, TheKwintuButtonLogsInWithTheStoresUnionIdOnceTheStoreAnswers) {
  TORVESSA_DEVICE_FLAVOUR_ONLY();
  UserModel::SetOkPrivacyGlobal(true);
  Start(ChannelID::Kwintu);
  Device::ScriptStandIn(Device::StandIn::KwintuLogin, Device::StandInAnswer::Silent);
  ASSERT_TRUE(Tap(login()->zupLogin));
  Device::ScriptStandIn(Device::StandIn::KwintuLogin, Device::StandInAnswer::Fail);
  ASSERT_TRUE(Tap(login()->zupLogin));
  Wait(0.5);
  EXPECT_EQ(Count(kRegAndLogin), 0u) << "silent or failed store logins complete nothing";

  const std::string unionId = "kwintu-union-" + Device::DefaultDeviceId();
  ScriptLogin(kRegAndLogin, unionId, 0);
  ScriptInit();
  Device::ScriptStandIn(Device::StandIn::KwintuLogin, Device::StandInAnswer::Answer);
  ASSERT_TRUE(Tap(login()->zupLogin));
  ASSERT_TRUE(ReachesMain());
  EXPECT_EQ(Sent(kRegAndLogin), (std::vector<Json>{{{"account", unionId}, {"password", Md5(unionId)}}}));
}

TEST_F(LoginScreenTest, AStoreAnswerAfterThePlayerGotInByAnotherLoginIsIgnored) {
  TORVESSA_DEVICE_FLAVOUR_ONLY();
  UserModel::SetOkPrivacyGlobal(true);
  Start(ChannelID::Kwintu);

  // The store's login window is left open; the player gets in with the account login.
  Device::ScriptStandIn(Device::StandIn::KwintuLogin, Device::StandInAnswer::Silent);
  ASSERT_TRUE(Tap(login()->zupLogin));
  const auto storeLogin = Device::LastProxy(KwintuSDK::CallbackInterface);
  ASSERT_NE(storeLogin, nullptr);
  Device::ScriptStandIn(Device::StandIn::KwintuStartup, Device::StandInAnswer::Answer);
  Script(kLogin, Ok({{"token", "tok-a"}, {"openId", "open-a"}, {"third", "third-a"}, {"type", 2}, {"account", "player-a"}}));
  ScriptInit("42");
  TypeLogin("player-a", "secret-a");
  ASSERT_TRUE(Tap(login()->loginBtn));
  ASSERT_TRUE(ReachesMain());
  storeLogin->Invoke("onSuccess", {std::string("late-union"), std::string("late-open")});
  Wait(1);
  EXPECT_EQ(Count(kRegAndLogin), 0u) << "the store's late login does not log in a second account";
  EXPECT_EQ(Count("/role/init"), 1u);
  EXPECT_EQ(user()->GetNowUser()->account, "player-a");
  EXPECT_TRUE(Showing(ComName::Main));

  // The store's start for an account login is left pending; the player gets in with the store
  // login; the late start saves nothing and loads no other state.
  ASSERT_NO_FATAL_FAILURE(LogOutDecliningTheRetry());
  Device::ScriptStandIn(Device::StandIn::KwintuStartup, Device::StandInAnswer::Silent);
  Script(kLogin, Ok({{"token", "tok-b"}, {"openId", "open-b"}, {"third", "third-b"}, {"type", 2}, {"account", "player-b"}}));
  TypeLogin("player-b", "secret-b");
  ASSERT_TRUE(Tap(login()->loginBtn));
  ASSERT_TRUE(Until([this] { return Count(kLogin) == 2; }));
  Wait(0.5);
  const auto storeStart = Device::LastProxy(KwintuSDK::CallbackInterface);
  ASSERT_NE(storeStart, nullptr);
  const std::string unionId = "kwintu-union-" + Device::DefaultDeviceId();
  ScriptLogin(kRegAndLogin, unionId, 0, "tok-c", "open-c");
  ScriptInit("43");
  Device::ScriptStandIn(Device::StandIn::KwintuLogin, Device::StandInAnswer::Answer);
  ASSERT_TRUE(Tap(login()->zupLogin));
  ASSERT_TRUE(ReachesMain());
  storeStart->Invoke("onSuccess", {std::string("u"), std::string("o")});
  Wait(1);
  EXPECT_EQ(Count("/role/init"), 2u);
  EXPECT_EQ(Sent("/role/init").back(), (Json{{"token", "tok-c"}, {"openId", "open-c"}}));
  EXPECT_EQ(user()->GetNowUser()->account, unionId);
  EXPECT_FALSE(user()->GetUser("player-b")) << "the late start saves no account";
}

TEST_F(LoginScreenTest, TheDruxButtonWaitsForTheAntiAddictionUser) {
  TORVESSA_DEVICE_FLAVOUR_ONLY();
  UserModel::SetOkPrivacyGlobal(true);
  Device::ScriptStandIn(Device::StandIn::DruxUser, Device::StandInAnswer::Silent);
  Start(ChannelID::Drux);
  Wait(0.2);
  EXPECT_FALSE(DRUXSDK::isOk);
  ASSERT_TRUE(Tap(login()->druxLogin));
  Wait(0.2);
  EXPECT_EQ(Count(kRegAndLogin), 0u) << "the press only makes sure the SDK is there";
  EXPECT_EQ(App::Instance->sceneObject()->GetBehaviours<DRUXSDK>().size(), 1u);

  // The SDK reports its user after its first frame.
  Fresh();
  UserModel::SetOkPrivacyGlobal(true);
  Start(ChannelID::Drux);
  ASSERT_TRUE(Until([] { return DRUXSDK::isOk; }));
  const std::string id = "drux-" + Device::DefaultDeviceId();
  EXPECT_EQ(DRUXSDK::userId, id);
  ScriptLogin(kRegAndLogin, id, 0);
  ScriptInit();
  ASSERT_TRUE(Tap(login()->druxLogin));
  ASSERT_TRUE(ReachesMain());
  EXPECT_EQ(Sent(kRegAndLogin), (std::vector<Json>{{{"account", id}, {"password", Md5(id)}}}));
}

TEST_F(LoginScreenTest, TheAutomaticLoginUsesTheNewestSavedAccountOnEveryShow) {
  Saved({"first-acc", "second-acc"});
  Script(kRegAndLogin, Refused());
  Start(ChannelID::Gorvel);
  ASSERT_TRUE(Until([] { return Confirm() != nullptr; }));
  EXPECT_EQ(Sent(kRegAndLogin).at(0)["account"], "second-acc");
  Confirm()->Close();

  // Registering an account and coming back logs in the newest saved one, not the new one.
  Script("/user/register", Ok(Json::object()));
  Script(kRegAndLogin, Refused());
  ASSERT_TRUE(Tap(login()->regBtn));
  auto* form = UIManager::GetViewClass<SignInView>(ComName::SignIn);
  Type(form->accountInput, "third-acc");
  Type(form->passInput, "third-pass");
  Type(form->passConInput, "third-pass");
  ASSERT_TRUE(Tap(form->confirmBtn));
  ASSERT_TRUE(Until([] { return Showing(ComName::LoginZup); }));
  ASSERT_TRUE(Until([this] { return Count(kRegAndLogin) == 2; }));
  EXPECT_EQ(Sent(kRegAndLogin).at(1)["account"], "second-acc");
  EXPECT_EQ(user()->users.size(), 2u) << "registration saves nothing";
}

TEST_F(LoginScreenTest, AFailedLoginOffersTheRetryDialogAsOftenAsItFails) {
  Saved({"retry-acc"});
  for (int i = 0; i < 3; ++i) Script(kRegAndLogin, Refused("服务器繁忙"));
  Start(ChannelID::Velmik);
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    ASSERT_NO_FATAL_FAILURE(ExpectRetryDialog());
    EXPECT_EQ(Count(kRegAndLogin), static_cast<size_t>(attempt));
    if (attempt == 3) {
      ScriptLogin(kRegAndLogin, "retry-acc");
      ScriptInit();
    }
    ASSERT_TRUE(Tap(Confirm()->confirmBtn));
    Wait(0.1);
  }
  ASSERT_TRUE(ReachesMain());
  const auto sent = Sent(kRegAndLogin);
  ASSERT_EQ(sent.size(), 4u);
  for (const Json& body : sent) EXPECT_EQ(body, (Json{{"account", "retry-acc"}, {"password", Md5("pw-retry-acc")}}));

  // Cancelling leaves the screen as it was.
  AppHotfix::Logout();
  Script(kRegAndLogin, Refused());
  LoginZupView::ShowView();
  ASSERT_TRUE(Until([] { return Confirm() != nullptr; }));
  ASSERT_TRUE(Tap(Confirm()->cancelBtn));
  Wait(0.5);
  EXPECT_EQ(Count(kRegAndLogin), 5u);
  EXPECT_TRUE(Showing(ComName::LoginZup));
}

TEST_F(LoginScreenTest, OfflineEveryRetryThatFailsAtOnceOffersTheDialogAgain) {
  Saved({"offline-acc"});
  engine::Application::SetReachability(engine::Reachability::NotReachable);
  Start(ChannelID::Jarnu);
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    ASSERT_NO_FATAL_FAILURE(ExpectRetryDialog());
    ASSERT_TRUE(Tap(Confirm()->confirmBtn));
    Wait(0.1);
  }
  EXPECT_EQ(Count(kRegAndLogin), 0u);

  // Back online, the dialog still there retries for real.
  engine::Application::SetReachability(engine::Reachability::ViaLocalAreaNetwork);
  ScriptLogin(kRegAndLogin, "offline-acc");
  ScriptInit();
  ASSERT_NE(Confirm(), nullptr);
  ASSERT_TRUE(Tap(Confirm()->confirmBtn));
  ASSERT_TRUE(ReachesMain());
  EXPECT_EQ(Confirm(), nullptr);
}

TEST_F(LoginScreenTest, AFailedRoleInitLeavesTheScreen) {
  Saved({"acc-init"});
  ScriptLogin(kRegAndLogin, "acc-init");
  Script("/role/init", Refused("角色不存在"));
  Start(ChannelID::Jarnu);
  ASSERT_TRUE(Until([this] { return Count("/role/init") == 1; }));
  Wait(0.5);
  EXPECT_TRUE(Showing(ComName::LoginZup));
  EXPECT_FALSE(Showing(ComName::Main));
  EXPECT_FALSE(GameModel::Get<RoleModel>()->logined());
}

TEST_F(LoginScreenTest, TheVersionCheckWaitsATenthOfASecondAndIsSkippedWhereItShouldBe) {
  Script("/update/checkUpdate", Ok({{"version", "1.0.12"}, {"url", "https://example.com/t.apk"}}));
  App* app = engine::SceneObject::Create("App")->AddBehaviour<App>(
      App::SceneValues{EnvType::FollowSetting, ChannelID::Velmik, 发包渠道::Gorvel});
  ASSERT_TRUE(Until([app] { return app->startupFinished(); }));
  Frames(3);
  EXPECT_EQ(Count("/update/checkUpdate"), 0u) << "not before 0.1 s";
  if (EditorExtension::isEditor) {
    Wait(0.5);
    EXPECT_EQ(Count("/update/checkUpdate"), 0u) << "the editor flavour checks no version";
    EXPECT_FALSE(Showing(ComName::UpdateApp));
    return;
  }
  ASSERT_TRUE(Until([] { return Showing(ComName::UpdateApp); }));
  EXPECT_EQ(Sent("/update/checkUpdate"), (std::vector<Json>{{{"id", 6}}}));

  for (ChannelID channel : {ChannelID::WebGL, ChannelID::WeChat, ChannelID::Jarnu}) {
    Fresh();
    if (channel == ChannelID::Jarnu) engine::Application::SetReachability(engine::Reachability::NotReachable);
    engine::SceneObject::Create("App")->AddBehaviour<App>(App::SceneValues{EnvType::FollowSetting, channel, 发包渠道::Jarnu});
    Wait(0.5);
    EXPECT_TRUE(Showing(ComName::LoginZup));
  }
  EXPECT_EQ(Count("/update/checkUpdate"), 1u);
}

TEST_F(LoginScreenTest, TheScreenEmptiesTheDownloadFolder) {
  namespace fs = std::filesystem;
  const fs::path download = fs::path(dataDir) / "Download";
  fs::create_directories(download / "ads" / "old");
  std::ofstream(download / "ad-1.apk") << "apk";
  std::ofstream(download / "ads" / "old" / "ad-2.apk") << "apk";
  std::ofstream(fs::path(dataDir) / "keep.txt") << "keep";
  Start(ChannelID::Jarnu);
  ASSERT_TRUE(Until([&] { return fs::exists(download) && fs::is_empty(download); }));
  EXPECT_TRUE(fs::exists(fs::path(dataDir) / "keep.txt"));
}

TEST_F(LoginScreenTest, LoggingOutShowsTheScreenAgainWithoutAnAutomaticLogin) {
  Saved({"player-acc"});
  ScriptLogin(kRegAndLogin, "player-acc", 2);
  ScriptInit();
  Start(ChannelID::Velmik);
  ASSERT_TRUE(ReachesMain());
  SettingView* settings = SettingView::ShowView(UIManager::GetView(ComName::Main), ui::PopupDirection::Down);
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(Tap(settings->logoutBtn));
  SingleConfirmView* warning = SingleConfirmView::classView.get();
  ASSERT_TRUE(warning != nullptr && ui::Root::inst().IsPopupShowing(*warning->view));
  ASSERT_TRUE(Tap(warning->view));
  ASSERT_TRUE(Until([] { return Showing(ComName::LoginZup); }));
  EXPECT_FALSE(Showing(ComName::Main));
  Wait(0.5);
  EXPECT_EQ(Count(kRegAndLogin), 1u) << "the log-out forgot the saved accounts";
  EXPECT_TRUE(user()->users.empty());
  EXPECT_EQ(login()->accountInput->text(), "");
}

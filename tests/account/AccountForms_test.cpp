// The account forms and info views: registration, password change and binding with their
// checks in order, the age notice, the device information view and the older entry screen,
// reached through the login screen and the settings popup.
#include <gtest/gtest.h>

#include <algorithm>

#include "account/AgeTipView.h"
#include "account/BindAccountView.h"
#include "account/LoginView.h"
#include "account/PasswordView.h"
#include "account/SignInView.h"
#include "account/VelmikInfoView.h"
#include "platform/ui/root.h"
#include "tests/account/login_fixture.h"
#include "tests/support/flavour.h"
#include "view/SettingView.h"
#include "view/SortingOrder.h"

namespace {

using logintest::Json;
using logintest::Lines;

constexpr const char* kRegAndLogin = "/user/regAndLogin";

// One filling of a form's three fields. The password form uses the third one, confirmation, for
// the new password.
struct FormCase {
  const char* account;
  const char* password;
  const char* confirmation;
  const char* tip;  // nullptr: the form sends its call
};

class AccountFormsTest : public logintest::LoginTest {
 protected:
  // Fills the form and presses confirm; the tips it gave (not those of the main screen's
  // unscripted background calls).
  Lines Submit(AccountFormView* form, const FormCase& c) {
    // Dropping the earlier tips makes the result belong to this press alone.
    tips.clear();
    Type(form->accountInput, c.account);
    Type(form->passInput, c.password);
    Type(form->passConInput, c.confirmation);
    // EXPECT and not ASSERT, since an ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(Tap(form->confirmBtn));
    Wait(0.1);
    Lines own;
    for (const std::string& tip : tips)
      if (tip.find("404 Not Found") == std::string::npos) own.push_back(tip);
    return own;
  }
  // Runs the cases that a form refuses; none of them may reach the server.
  void ExpectRefusals(AccountFormView* form, const std::vector<FormCase>& cases, const std::string& path) {
    // Each case must set tip, because a string is built from it. The count is taken once after the
    // loop and must be zero, so a test has to run its refusals before it sends anything to the
    // same path.
    for (const FormCase& c : cases) {
      EXPECT_EQ(Submit(form, c), Lines{c.tip}) << c.account << "/" << c.password << "/" << c.confirmation;
    }
    EXPECT_EQ(Count(path), 0u);
  }
  // Logged in through the automatic login with a saved guest account, on the main screen.
  void LoggedIn(ChannelID channel, const std::string& playerId = "42") {
    // The account and both answers must be in place before Start(), which sets off the automatic
    // login. A failed ASSERT in here leaves only this helper, not the test that called it.
    Saved({"guest-acc"});
    ScriptLogin(kRegAndLogin, "guest-acc", 1);
    ScriptInit(playerId);
    Start(channel);
    ASSERT_TRUE(ReachesMain());
  }
  // Called again whenever a test needs the popup's button to reflect a changed login state.
  static SettingView* Settings() {
    SettingView* popup = SettingView::ShowView(UIManager::GetView(ComName::Main), ui::PopupDirection::Down);
    EXPECT_NE(popup, nullptr);
    return popup;
  }
  // Started with the consent and a failed automatic login of a saved account closed.
  void AtTheLoginScreen() {
    // The refused login raises a confirmation box, which is closed so that the login screen's
    // buttons can be pressed. This already makes one call to kRegAndLogin, which later counts must
    // include.
    Saved({"saved-acc"});
    Script(kRegAndLogin, Refused());
    Start(ChannelID::Jarnu);
    ASSERT_TRUE(Until([] { return Confirm() != nullptr; }));
    Confirm()->Close();
  }
};

// Shared by the registration and binding forms. The rows fix the order of the checks: "12345"
// against "12346" is both too short and different, yet the tip is about the difference, so the
// comparison comes before the length of the password. Likewise the first row, with everything
// empty, gives only the account's tip.
const std::vector<FormCase> kRegistrationRefusals = {
    {"", "", "", "请输入账号"},
    {"abcde", "123456", "123456", "账号至少6个字符"},
    {"abcdef", "", "123456", "请输入密码"},
    {"abcdef", "123456", "", "请输入确认密码"},
    {"abcdef", "12345", "12346", "两次输入的密码不一致"},
    {"abcdef", "123456789", "12345", "两次输入的密码不一致"},
    {"abcdef", "12345", "12345", "密码至少6个字符"},
};

}  // namespace

TEST_F(AccountFormsTest, RegistrationTestsInOrderAndReturnsToTheLoginScreen) {
  AtTheLoginScreen();
  ASSERT_TRUE(Tap(login()->regBtn));
  auto* form = UIManager::GetViewClass<SignInView>(ComName::SignIn);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->view->sortingOrder(), SortingOrder::Login);
  EXPECT_TRUE(form->okGButton->selected()) << "the box shows the stored consent";
  ExpectRefusals(form, kRegistrationRefusals, "/user/register");

  // Without the consent the form only tips.
  ASSERT_TRUE(Tap(form->okGButton));
  // All three fields are valid here, so the tip can come only from the consent check.
  EXPECT_EQ(Submit(form, {"abcdef", "123456", "123456", nullptr}), Lines{"请先阅读隐私政策并勾选同意"});
  ASSERT_TRUE(Tap(form->okGButton));
  EXPECT_TRUE(UserModel::IsOkPrivacyGlobal());

  Script("/user/register", Refused("账号已存在"));
  Submit(form, {"abcdef", "123456", "123456", nullptr});
  ASSERT_TRUE(Until([this] { return Count("/user/register") == 1; }));
  // Gives the refusal time to be handled; without the wait, the form might still be open only
  // because the answer had not arrived.
  Wait(0.2);
  EXPECT_TRUE(Showing(ComName::SignIn)) << "a refused registration leaves the form open";

  Script("/user/register", Ok(Json::object()));
  Script(kRegAndLogin, Refused());
  // A successful registration goes on to log in; that login is scripted to be refused, so the game
  // stays at the login screen instead of entering the main one.
  Submit(form, {"龙王一二三四", "密码一二三四", "密码一二三四", nullptr});
  ASSERT_TRUE(Until([] { return Showing(ComName::LoginZup); }));
  EXPECT_FALSE(Showing(ComName::SignIn));
  EXPECT_NE(std::find(tips.begin(), tips.end(), "注册成功"), tips.end());
  // The comparison covers the whole object: the password travels as its MD5 digest and the
  // confirmation is not sent.
  EXPECT_EQ(Sent("/user/register").back(), (Json{{"phone", "龙王一二三四"}, {"password", Md5("密码一二三四")}}));
  // The one saved account is the one from AtTheLoginScreen.
  EXPECT_EQ(user()->users.size(), 1u) << "registration saves nothing";

  // Showing the form again starts empty.
  ASSERT_TRUE(Until([] { return Confirm() != nullptr; }));
  // The box comes from the refused login after the registration and has to go before the button
  // can be pressed.
  Confirm()->Close();
  ASSERT_TRUE(Tap(login()->regBtn));
  // The pointer dates from the first showing, so this relies on the view being kept and shown
  // again rather than built anew.
  EXPECT_EQ(form->accountInput->text(), "");
  EXPECT_EQ(form->passConInput->text(), "");
}

TEST_F(AccountFormsTest, ThePasswordChangeTestsTheOldPasswordFirstAndKeepsTheSavedPassword) {
  AtTheLoginScreen();
  ASSERT_TRUE(Tap(login()->forgetBtn));
  auto* form = UIManager::GetViewClass<PasswordView>(ComName::Password);
  ASSERT_NE(form, nullptr);
  // The third column is the new password here. In the fourth row the old password is too short and
  // the new one is empty; the length tip shows that the old password is checked completely before
  // the new one is looked at.
  ExpectRefusals(form,
                 {
                     {"", "123456", "654321", "请输入账号"},
                     {"abcde", "123456", "654321", "账号至少6个字符"},
                     {"abcdef", "", "654321", "请输入旧密码"},
                     {"abcdef", "12345", "", "密码至少6个字符"},
                     {"abcdef", "123456", "", "请输入新密码"},
                     {"abcdef", "123456", "65432", "密码至少6个字符"},
                 },
                 "/user/resetPassword");

  Script("/user/resetPassword", Ok(Json::object()));
  Script(kRegAndLogin, Refused());
  Submit(form, {"saved-acc", "pw-saved-acc", "new-password", nullptr});
  // The first of the two calls was the refused login in AtTheLoginScreen; the second follows the
  // password change.
  ASSERT_TRUE(Until([this] { return Count(kRegAndLogin) == 2; }));
  EXPECT_EQ(Sent("/user/resetPassword").back(), (Json{{"phone", "saved-acc"},
                                                      {"password", Md5("pw-saved-acc")},
                                                      {"newPassword", Md5("new-password")}}));
  EXPECT_NE(std::find(tips.begin(), tips.end(), "修改成功"), tips.end());
  EXPECT_TRUE(Showing(ComName::LoginZup));
  EXPECT_EQ(Sent(kRegAndLogin).back(), (Json{{"account", "saved-acc"}, {"password", Md5("pw-saved-acc")}}))
      << "the automatic login still uses the saved password";
  EXPECT_EQ(user()->GetNowUser()->password, "pw-saved-acc");
}

TEST_F(AccountFormsTest, TheSettingsPopupBindsAGuestAccountOnlyOnTheServersWord) {
  LoggedIn(ChannelID::Jarnu);
  SettingView* settings = Settings();
  EXPECT_EQ(settings->accountBtn->title(), "未绑定账号");
  ASSERT_TRUE(Tap(settings->accountBtn));
  auto* form = UIManager::GetViewClass<BindAccountView>(ComName::BindAccount);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(Showing(ComName::BindAccount));
  // The binding form gives the same tips in the same order as registration, so it shares the
  // table.
  ExpectRefusals(form, kRegistrationRefusals, "/user/accountBind");

  Script("/user/accountBind", Refused("账号已存在"));
  Submit(form, {"bound-acc", "bound-pass", "bound-pass", nullptr});
  ASSERT_TRUE(Until([this] { return Count("/user/accountBind") == 1; }));
  Wait(0.2);
  EXPECT_TRUE(Showing(ComName::BindAccount));
  // A refused binding must leave the player a guest as well as leave the form open.
  EXPECT_TRUE(user()->IsVisitor());

  Script("/user/accountBind", Ok({{"type", 2}, {"account", "bound-acc"}}));
  Submit(form, {"bound-acc", "bound-pass", "bound-pass", nullptr});
  ASSERT_TRUE(Until([] { return !Showing(ComName::BindAccount); }));
  // The new account goes in the plain members; account3 and password3 identify the guest account
  // it is bound to, with the digest of its saved password.
  EXPECT_EQ(Sent("/user/accountBind").back(), (Json{{"account", "bound-acc"},
                                                    {"password", Md5("bound-pass")},
                                                    {"account3", "guest-acc"},
                                                    {"password3", Md5("pw-guest-acc")}}));
  EXPECT_NE(std::find(tips.begin(), tips.end(), "绑定成功"), tips.end());
  EXPECT_TRUE(user()->IsBindAccount());
  // The account in use comes from the server's reply, while the saved list keeps the guest entry,
  // as the next check shows.
  EXPECT_EQ(user()->account(), "bound-acc");
  EXPECT_EQ(user()->GetNowUser()->account, "guest-acc") << "the saved accounts are not changed";

  // The popup is shown again so that the button's title is taken from the new state.
  settings = Settings();
  EXPECT_EQ(settings->accountBtn->title(), "已绑定账号");
  tips.clear();
  ASSERT_TRUE(Tap(settings->accountBtn));
  // Among the tips of the main screen's polls that the tap may have waited for.
  EXPECT_NE(std::find(tips.begin(), tips.end(), "已绑定账号"), tips.end());
  EXPECT_FALSE(Showing(ComName::BindAccount));

  // Back only closes the binding form.
  user()->SetLoginType(AccountType::Visitor);
  // With the login type set back to guest, the button opens the form again instead of giving the
  // tip for a bound account.
  ASSERT_TRUE(Tap(Settings()->accountBtn));
  ASSERT_TRUE(Tap(form->backBtn));
  EXPECT_FALSE(Showing(ComName::BindAccount));
  // The form was opened from the main screen, so going back must not lead to the login screen.
  EXPECT_FALSE(Showing(ComName::LoginZup));
}

TEST_F(AccountFormsTest, FiveVersionPressesShowTheDeviceInformationOfPlayer42) {
  LoggedIn(ChannelID::Velmik, "42");
  SettingView* settings = Settings();
  // Stopping after four presses proves that it is the fifth that opens the view.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Tap(settings->verBtn));
  EXPECT_FALSE(Showing("VelmikInfo"));
  ASSERT_TRUE(Tap(settings->verBtn));
  ASSERT_TRUE(Showing("VelmikInfo"));
  auto* info = UIManager::GetViewClass<VelmikInfoView>("VelmikInfo");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->view->sortingOrder(), SortingOrder::Popup);
  // The publisher SDK's device id; the editor flavour takes the engine's.
  const std::string device =
      EditorExtension::isEditor ? engine::Application::deviceUniqueIdentifier() : java::Device::DefaultDeviceId();
  const std::string text = "游戏ID:42\nDeviceID:" + device + "\nVersion:1.0.11";
  // The 42 is the player id that LoggedIn scripted into the initial data, so the view has to read
  // it from the logged-in player.
  EXPECT_EQ(info->tipText->text(), text);

  tips.clear();
  ASSERT_TRUE(Tap(info->copyBtn));
  // The copy must equal the shown text exactly, line breaks included.
  EXPECT_EQ(engine::Application::clipboard(), text);
  EXPECT_NE(std::find(tips.begin(), tips.end(), "已复制"), tips.end());
  ASSERT_TRUE(Tap(info->backBtn));
  EXPECT_FALSE(Showing("VelmikInfo"));
}

TEST_F(AccountFormsTest, TheAgeNoticeShowsTheChannelsText) {
  java::Device::Answer("com.qarvo.velmik.Velmik", "fetchAgeLimitTips", std::string("出版方适龄提示"));
  // The expected texts are worked out once, before the loop starts the game for each channel.
  const std::pair<ChannelID, std::string> cases[] = {
      {ChannelID::Jarnu, App().AgeTipText()},
      // The editor flavour asks no publisher SDK.
      {ChannelID::Velmik, EditorExtension::isEditor ? App().AgeTipText() : "出版方适龄提示"},
  };
  // Each channel gets a fresh start, so the publisher's answer is given again before Start().
  for (const auto& [channel, text] : cases) {
    Fresh();
    java::Device::Answer("com.qarvo.velmik.Velmik", "fetchAgeLimitTips", std::string("出版方适龄提示"));
    Start(channel);
    ASSERT_TRUE(Tap(login()->ageTipBtn));
    auto* notice = UIManager::GetViewClass<AgeTipView>(ComName::AgeTip);
    ASSERT_TRUE(notice != nullptr && Showing(ComName::AgeTip));
    EXPECT_EQ(notice->tipText->text(), text);
    ASSERT_TRUE(Tap(notice->backBtn));
    EXPECT_FALSE(Showing(ComName::AgeTip));
    EXPECT_TRUE(Showing(ComName::LoginZup));

    ASSERT_TRUE(Tap(login()->regBtn));
    ASSERT_TRUE(Tap(UIManager::GetViewClass<SignInView>(ComName::SignIn)->ageTipBtn)) << "the forms have it too";
    EXPECT_TRUE(Showing(ComName::AgeTip));
  }
}

TEST_F(AccountFormsTest, TheOlderEntryScreenAsksForConsentAndQuits) {
  Start(ChannelID::Jarnu);
  // Opened directly, since the game starts on the newer login screen.
  LoginView* entry = LoginView::ShowView();
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(entry->okGButton->selected());
  ASSERT_TRUE(Tap(entry->enterBtn));
  EXPECT_EQ(tips, Lines{"请先阅读隐私政策并勾选同意"});
  ASSERT_TRUE(Tap(entry->okGButton));
  EXPECT_TRUE(UserModel::IsOkPrivacyGlobal());
  ASSERT_TRUE(Tap(entry->enterBtn));
  // Still the one tip from the first press: with the consent given, entering adds no other.
  EXPECT_EQ(tips.size(), 1u);
  ASSERT_TRUE(Tap(entry->priGButton));
  EXPECT_EQ(engine::Application::openedUrls().back(), entry->openUrl);
  ASSERT_TRUE(Tap(entry->exitBtn));
  EXPECT_EQ(engine::Application::quitRequests(), 1);
}

TEST_F(AccountFormsTest, ThePrivacyLinksOpenThePublishersWindowOnVelmikElseThePrivacyPage) {
  for (ChannelID channel : {ChannelID::Velmik, ChannelID::Kwintu}) {
    Fresh();
    Start(channel);
    // Discards the calls made during the start, so that only those caused by the two links are
    // counted.
    java::Device::ClearCalls();
    ASSERT_TRUE(Tap(login()->priGButton));
    ASSERT_TRUE(Tap(login()->regBtn));
    // The link is pressed on the login screen and on the registration form, which is why two
    // windows or two opened pages are expected below.
    ASSERT_TRUE(Tap(UIManager::GetViewClass<SignInView>(ComName::SignIn)->priGButton));
    const Lines window = java::Device::Calls("com.qarvo.velmik.Velmik");
    if (channel == ChannelID::Velmik) {
      EXPECT_EQ(window.size(), EditorExtension::isEditor ? 0u : 2u) << "the editor flavour opens no publisher window";
      EXPECT_TRUE(engine::Application::openedUrls().empty());
    } else {
      EXPECT_TRUE(window.empty());
      EXPECT_EQ(engine::Application::openedUrls(), (Lines{App::Instance->PrivacyUrl(), App::Instance->PrivacyUrl()}));
    }
  }
}

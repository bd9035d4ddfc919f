// Saved accounts (order, renames, the encrypted stored form), the login kind, the privacy
// consent and the channel rules.
#include "data/UserModel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "core/App.h"
#include "core/GameModel.h"
#include "core/StringExtension.h"
#include "platform/engine/clock.h"
#include "platform/engine/keystore.h"
#include "platform/engine/prefs.h"
#include "tests/support/fixture.h"

using Json = reflect::Json;

namespace {

// Drives UserModel's saved account list from both ends: through logins, renames and logout on the
// model, and through the raw text in the preferences. A test usually plants a stored list or logs
// in, registers the models again to force a reload, then compares memory, storage and log.
// Preferences, clock, key store and application pointer are process-wide state, so whatever a test
// plants must be in place before the registration that reads it. The last tests cover the login
// kind, the stored consent and what each channel shows.
constexpr int64_t kDayMs = 24LL * 3600 * 1000;

class UserModelTest : public testsupport::EngineTest {
 protected:
  // A registration, as at start-up or after logging out.
  static UserModel& Registered() {
    // Registering again is how a test imitates a restart: the list is reloaded from the
    // preferences, while the login kind, login account and current account start afresh. One test
    // goes on reading a reference taken before a second call, so it relies on the same object
    // being reset in place.
    GameModel::Init();
    return *GameModel::Get<UserModel>();
  }
  static void LoginAt(UserModel& m, int64_t utcMs, const std::string& account, const std::string& password,
                      const std::string& newAccount = "") {
    // The clock is fixed before the update because the login time is taken from it. The saved time
    // is UTC plus the offset given here.
    engine::Clock::SetFixed(utcMs, testsupport::kUtcPlus8Ms);
    m.UpdateUsers(account, password, newAccount);
  }
  static std::vector<std::string> Names(const UserModel& m) {
    std::vector<std::string> names;
    for (const User& u : m.users) names.push_back(u.account);
    return names;
  }
  // Reads past the model, so passwords appear in their sealed form and the order is the one
  // written to storage.
  static Json Stored() { return Json::parse(engine::Prefs::GetString(UserModel::USERSDATA)); }
  static void Store(const Json& list) { engine::Prefs::SetString(UserModel::USERSDATA, list.dump()); }
  // The password goes in exactly as the stored form would hold it, with no encryption, which lets
  // a test plant damaged text.
  static Json Saved(const std::string& account, int64_t time, const std::string& password = "") {
    return {{"account", account}, {"password", password}, {"lastLoginTime", time}};
  }
};

TEST_F(UserModelTest, LoadedAccountsAreSortedByTheirWholeTimes) {
  // 30 days apart: the difference does not fit 32 bits.
  const int64_t t = testsupport::kFixedUtcMs + testsupport::kUtcPlus8Ms;
  // 30 days are 2,592,000,000 ms, above the 32-bit limit of 2,147,483,647. Cut to 32 bits, the
  // difference becomes -1,702,967,296 and the order would flip. The newest entry is planted in the
  // middle, so the stored order cannot pass for a sorted one.
  Store(Json::array({Saved("older", t), Saved("newer", t + 30 * kDayMs), Saved("oldest", 1)}));
  UserModel& m = Registered();
  EXPECT_EQ(Names(m), (std::vector<std::string>{"newer", "older", "oldest"}));
  EXPECT_EQ(m.GetNowUser()->account, "newer");
  // The planted time already includes the local offset; loading must not add it a second time.
  EXPECT_EQ(m.GetUser("older")->lastLoginTime, t);
}

TEST_F(UserModelTest, LoginsAreSavedNewestFirstWithTheLocalCount) {
  UserModel& m = Registered();
  // With no accounts both lookups come back empty. They differ later: GetNowUser follows the head
  // of the saved list, while current is set by a login in this registration.
  EXPECT_FALSE(m.GetNowUser());
  EXPECT_FALSE(m.current());

  const int64_t t0 = testsupport::kFixedUtcMs;
  LoginAt(m, t0, "alice1", "pw-alice");
  LoginAt(m, t0 + 30 * kDayMs, "bobby2", "pw-bobby");
  EXPECT_EQ(Names(m), (std::vector<std::string>{"bobby2", "alice1"}));
  EXPECT_EQ(m.GetUser("alice1")->lastLoginTime, t0 + testsupport::kUtcPlus8Ms);
  EXPECT_EQ(m.current()->account, "bobby2");

  // Logging in again moves the account to the front, once.
  LoginAt(m, t0 + 31 * kDayMs, "alice1", "pw-alice-2");
  EXPECT_EQ(Names(m), (std::vector<std::string>{"alice1", "bobby2"}));
  EXPECT_EQ(m.GetUser("alice1")->password, "pw-alice-2");
  EXPECT_EQ(m.current()->password, "pw-alice-2");

  // Same clock: the latest login still comes first.
  LoginAt(m, t0 + 31 * kDayMs, "bobby2", "pw-bobby");
  EXPECT_EQ(Names(m), (std::vector<std::string>{"bobby2", "alice1"}));

  // Both entries now carry the same time, so this reload also shows that sorting keeps the stored
  // order on a tie.
  UserModel& reloaded = Registered();
  EXPECT_EQ(Names(reloaded), (std::vector<std::string>{"bobby2", "alice1"}));
  EXPECT_EQ(reloaded.GetUser("alice1")->password, "pw-alice-2");
  EXPECT_FALSE(reloaded.current()) << "a registration forgets the current account";
}

TEST_F(UserModelTest, RenameReplacesTheEntryAndNeverDuplicates) {
  UserModel& m = Registered();
  const int64_t t0 = testsupport::kFixedUtcMs;
  LoginAt(m, t0, "guest-123", "pw-guest");
  LoginAt(m, t0 + kDayMs, "other1", "pw-other");

  // The first name finds the entry, and the third argument replaces it; the password given here
  // belongs to the new name.
  LoginAt(m, t0 + 2 * kDayMs, "guest-123", "pw-bound", "bound-name");
  EXPECT_FALSE(m.GetUser("guest-123"));
  ASSERT_TRUE(m.GetUser("bound-name"));
  EXPECT_EQ(m.GetUser("bound-name")->password, "pw-bound");
  EXPECT_EQ(Names(m), (std::vector<std::string>{"bound-name", "other1"}));
  EXPECT_EQ(m.current()->account, "bound-name");

  // Renamed onto a name that is already saved: one entry remains.
  LoginAt(m, t0 + 3 * kDayMs, "bound-name", "pw-merged", "other1");
  EXPECT_EQ(Names(m), (std::vector<std::string>{"other1"}));
  // The login's password wins over the one other1 had saved before.
  EXPECT_EQ(m.GetUser("other1")->password, "pw-merged");
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(UserModelTest, DuplicateStoredNamesLoadAsTheNewestOnly) {
  // The newer twin is stored second, so simply keeping the first entry met would leave 5 instead
  // of 9.
  Store(Json::array({Saved("twin", 5), Saved("twin", 9)}));
  UserModel& m = Registered();
  ASSERT_EQ(m.users.size(), 1u);
  EXPECT_EQ(m.users[0].lastLoginTime, 9);
}

TEST_F(UserModelTest, StoredPasswordIsEncrypted) {
  const std::string password = "Secret-Pass-42";
  UserModel& m = Registered();
  m.UpdateUsers("hero01", password, "");

  const std::string text = engine::Prefs::GetString(UserModel::USERSDATA);
  EXPECT_EQ(text.find(password), std::string::npos);
  // Base64 alone would hide the password from the plain search above, so the merely encoded form
  // is ruled out too.
  EXPECT_EQ(text.find(StringExtension::ToBase64(password)), std::string::npos);
  const Json stored = Json::parse(text);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["account"], "hero01");
  EXPECT_TRUE(stored[0]["password"].get<std::string>().starts_with("v1:"));
  EXPECT_TRUE(stored[0]["lastLoginTime"].is_number_integer());
  // The list must be the sole preference written; an encryption key saved beside it would show up
  // here.
  for (const std::string& key : engine::Prefs::Keys()) EXPECT_EQ(key, UserModel::USERSDATA);

  // Every save uses a fresh nonce.
  m.UpdateUsers("hero01", password, "");
  EXPECT_NE(Stored()[0]["password"], stored[0]["password"]);

  EXPECT_EQ(Registered().GetUser("hero01")->password, password);
}

TEST_F(UserModelTest, PasswordsDecryptWithTheKeyFileAfterARestart) {
  const std::string dir = TempDir() + "/keystore";
  // The folder is set before the first save, since that save is what needs the key and leaves the
  // key file there.
  engine::KeyStore::SetFolder(dir);
  Registered().UpdateUsers("hero01", "pw-on-disk", "");
  EXPECT_TRUE(std::filesystem::exists(dir + "/accounts.key"));

  engine::KeyStore::SetFolder(dir);  // nothing cached: the key comes from the file
  EXPECT_EQ(Registered().GetUser("hero01")->password, "pw-on-disk");
}

TEST_F(UserModelTest, UndecryptablePasswordLeavesTheAccountListedWithout) {
  UserModel& m = Registered();
  m.UpdateUsers("keyless", "pw-lost", "");
  const std::string sealed = Stored()[0]["password"];
  std::string tampered = sealed;
  // Base64 text can end in up to two padding characters, so the third from the end is changed.
  // Choosing between A and B guarantees a different character whatever stood there.
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';

  struct Case {
    const char* what;
    std::string stored;
    bool newKey;
  };
  // The lost key comes last because the replacement stays in force; placed earlier, it would make
  // the tampered text fail for the wrong reason.
  const Case cases[] = {
      {"tampered", tampered, false},
      {"not Base64", "v1:%%%", false},
      {"no version", "plain-text-password", false},
      {"too short", "v1:" + StringExtension::ToBase64("abc"), false},
      {"key lost", sealed, true},
  };
  for (const Case& c : cases) {
    if (c.newKey) engine::KeyStore::UseMemory();
    Store(Json::array({Saved("keyless", 7, c.stored)}));
    // Cleared for each case, or a message from the previous one would satisfy the check below.
    log.Clear();
    UserModel& loaded = Registered();
    ASSERT_TRUE(loaded.GetUser("keyless")) << c.what;
    EXPECT_EQ(loaded.GetUser("keyless")->password, "") << c.what;
    EXPECT_TRUE(log.Contains("cannot be decrypted")) << c.what;
    // The warning must not carry the stored text, which in one case is a readable password.
    EXPECT_FALSE(log.Contains(c.stored)) << c.what;

    // Another login keeps the unreadable text as it was; logging in by hand replaces it.
    loaded.UpdateUsers("second", "pw-second", "");
    EXPECT_EQ(loaded.GetUser("second")->password, "pw-second");
    // The new login takes index 0; the planted account, with its time of 7, sorts behind it at
    // index 1.
    EXPECT_EQ(Stored()[1]["password"], c.stored) << c.what;
    loaded.UpdateUsers("keyless", "pw-typed", "");
    EXPECT_EQ(Registered().GetUser("keyless")->password, "pw-typed") << c.what;
  }
}

TEST_F(UserModelTest, UnreadableStoredListLoadsEmptyAndIsKeptUntilALoginSaves) {
  // The first text is not valid JSON. The others parse, but as an object, a number and null, where
  // an array is required.
  const char* broken[] = {"{not json", R"({"account":"a","password":"","lastLoginTime":1})", "42", "null"};
  for (const char* text : broken) {
    engine::Prefs::SetString(UserModel::USERSDATA, text);
    log.Clear();
    UserModel& m = Registered();
    EXPECT_TRUE(m.users.empty()) << text;
    EXPECT_FALSE(m.GetNowUser()) << text;
    EXPECT_TRUE(log.Contains(UserModel::USERSDATA)) << text;
    // Loading must not write back, or one failed read would erase the stored text for good.
    EXPECT_EQ(engine::Prefs::GetString(UserModel::USERSDATA), text) << "kept: " << text;

    m.UpdateUsers("fresh1", "pw", "");
    EXPECT_EQ(Stored().size(), 1u) << text;
    EXPECT_EQ(Stored()[0]["account"], "fresh1") << text;
  }
}

TEST_F(UserModelTest, EntriesThatAreNotAccountsAreSkipped) {
  engine::Prefs::SetString(UserModel::USERSDATA,
                           R"([1, "x", null, {"account":"kept","password":"","lastLoginTime":"12"}])");
  UserModel& m = Registered();
  EXPECT_EQ(Names(m), std::vector<std::string>{"kept"});
  // The time was stored as the string "12" and is still read as a number.
  EXPECT_EQ(m.users[0].lastLoginTime, 12);
  EXPECT_TRUE(log.Contains("not an object"));
}

TEST_F(UserModelTest, EmptyOrAbsentStoredListIsEmptyWithoutComplaint) {
  // Absent goes first, as nothing in the loop removes the key once it is stored.
  for (bool present : {false, true}) {
    if (present) engine::Prefs::SetString(UserModel::USERSDATA, "");
    log.Clear();
    EXPECT_TRUE(Registered().users.empty());
    EXPECT_TRUE(log.lines().empty());
  }
}

TEST_F(UserModelTest, LogoutForgetsEveryAccount) {
  UserModel& m = Registered();
  m.UpdateUsers("alice1", "pw", "");
  m.UpdateUsers("bobby2", "pw", "");
  m.Logout();
  EXPECT_TRUE(m.users.empty());
  EXPECT_FALSE(m.GetNowUser());
  // The key itself is removed, not overwritten with an empty list, so the next registration finds
  // nothing to load.
  EXPECT_FALSE(engine::Prefs::HasKey(UserModel::USERSDATA));
  EXPECT_TRUE(Registered().users.empty());
}

TEST_F(UserModelTest, LoginKindAndAccountAreResetByRegistration) {
  UserModel& m = Registered();
  struct Case {
    AccountType type;
    bool bound, visitor;
  };
  // Ends on Common, so the later return to ThirdParty is a visible change. ThirdParty counts as
  // neither bound nor visitor.
  for (const Case& c : {Case{AccountType::ThirdParty, false, false}, Case{AccountType::Visitor, false, true},
                        Case{AccountType::Common, true, false}}) {
    m.SetLoginType(c.type);
    EXPECT_EQ(m.loginType(), c.type);
    EXPECT_EQ(m.IsBindAccount(), c.bound);
    EXPECT_EQ(m.IsVisitor(), c.visitor);
  }
  m.SetLoginAccount("acc-9");
  EXPECT_EQ(m.account(), "acc-9");

  Registered();
  EXPECT_EQ(m.loginType(), AccountType::ThirdParty);
  EXPECT_EQ(m.account(), "");
}

TEST_F(UserModelTest, PrivacyConsentIsTheStoredOne) {
  UserModel& m = Registered();
  EXPECT_FALSE(m.IsOkPrivacy()) << "absent";
  // Consent means exactly 1; other non-zero values do not count.
  for (int stored : {0, 2, -1}) {
    engine::Prefs::SetInt("隐私政策", stored);
    EXPECT_FALSE(UserModel::IsOkPrivacyGlobal()) << stored;
  }
  engine::Prefs::SetInt("隐私政策", 1);
  EXPECT_TRUE(m.IsOkPrivacy());

  m.SetOkPrivacy(false);
  // The fallback of 9 tells a stored 0 from a missing key.
  EXPECT_EQ(engine::Prefs::GetInt("隐私政策", 9), 0);
  EXPECT_FALSE(UserModel::IsOkPrivacyGlobal());
  UserModel::SetOkPrivacyGlobal(true);
  EXPECT_EQ(engine::Prefs::GetInt("隐私政策", 9), 1);
  EXPECT_TRUE(Registered().IsOkPrivacy()) << "survives a registration";
}

TEST_F(UserModelTest, AgeTipAndPrivacyAreHiddenOnlyOnWeChat) {
  UserModel& m = Registered();
  EXPECT_TRUE(m.ShowAgeTip()) << "no application object";
  EXPECT_TRUE(m.ShowPrivacy());
  for (ChannelID channel : {ChannelID::Kwintu, ChannelID::Drux, ChannelID::Velmik, ChannelID::Gorvel,
                            ChannelID::Jarnu, ChannelID::WebGL, ChannelID::WeChat}) {
    App app({EnvType::FollowSetting, channel, 发包渠道::Kwintu});
    App::Instance = &app;
    const bool shown = channel != ChannelID::WeChat;
    EXPECT_EQ(m.ShowAgeTip(), shown) << static_cast<int>(channel);
    EXPECT_EQ(m.ShowPrivacy(), shown) << static_cast<int>(channel);
    // The pointer refers to this iteration's local object, so it is cleared before that object is
    // destroyed. The checks above are EXPECTs, which carry on after a failure and still reach this
    // line.
    App::Instance = nullptr;
  }
}

}  // namespace

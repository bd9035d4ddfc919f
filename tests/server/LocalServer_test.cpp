// The local server's framework, protocol and user centre, through the client's pipeline over
// real libcurl, and its refusals of bad or unauthorised calls.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "battle/CheckData.h"
#include "core/App.h"
#include "core/StringExtension.h"
#include "net/UpdateController.h"
#include "server/Crypto.h"
#include "server/Rules.h"
#include "tests/server/server_fixture.h"

namespace {

using testsupport::ServerTest;
using Json = nlohmann::ordered_json;

// A user-centre body of an account and the client's digest of a password.
std::string LoginBody(const std::string& account, const std::string& password) {
  // A call straight into HandleUser skips UserController, so the digest is made here. The tests
  // reach one account by both roads, and both must send the password in the same form.
  return Json{{"account", account}, {"password", StringExtension::GetMD5_16(password)}}.dump();
}

// The game token of a second session of the account, as another device would enter.
std::string SecondSession(server::LocalServer& local, const std::string& account, const std::string& password) {
  // The login's data object goes on unchanged as the body of the entry call. A refused login
  // carries no data member, and a const Json must not be asked for a missing one, so call this
  // with a name and password that log in.
  const Json login = Json::parse(local.HandleUser("/user/login", LoginBody(account, password)).body);
  const Json init = Json::parse(local.HandleGame("/role/init", login["data"].dump(), "").body);
  // The entry answers with a list of changes, and the token is the text inside the first. With the
  // changes in another order, get would throw or return some other text as the token.
  return init["data"][0]["data"].get<std::string>();  // change 103 first
}

int32_t StatusOf(const server::Reply& reply) { return Json::parse(reply.body)["statusCode"].get<int32_t>(); }

// Takes the entry apart into its steps: the user centre hands out a ticket and an openId,
// RoleController::Init trades them for the role's data and an access token, and the rename then
// shows that the token is accepted.
TEST_F(ServerTest, LoginEntersTheGameAndTheTokenOpensGameCalls) {
  const Result login = Await(UserController::RegAndLogin("player01", "secret1"));
  ASSERT_TRUE(login.IsOk()) << login.message;
  const Json data = *login.GetData();
  EXPECT_EQ(data["account"], "player01");
  EXPECT_EQ(data["type"], 0) << "created by register-and-login: a third-party account";
  const std::string ticket = data["token"], openId = data["openId"];

  const Result init = Await(RoleController::Init(ticket, openId));
  ASSERT_TRUE(init.IsOk()) << init.message;
  role->OnLogined();
  EXPECT_FALSE(BaseController::GetAccessToken().empty()) << "the token arrives as change 103";
  // The id, the 10000 of item 1 and the squad below are those of a player newly made in this test,
  // so another login placed before this point could change the id.
  EXPECT_EQ(role->main().playerId, "100001");
  EXPECT_EQ(role->GetItemNum(1), 10000);
  ASSERT_NE(role->GetHero(1), nullptr);
  EXPECT_EQ(role->main().squad, (std::vector<int32_t>{1, 0, 0, 0, 0}));
  EXPECT_GT(role->main().lastWeeTime, 0) << "the first entry ran the daily reset";

  const Result renamed = Await(RoleController::ChangeName("小明"));
  ASSERT_TRUE(renamed.IsOk()) << renamed.message;
  EXPECT_EQ(role->main().playerName, "小明");

  // The ticket serves one entry only.
  const Result again = Await(RoleController::Init(ticket, openId));
  EXPECT_EQ(again.code, StatusCode::Unauthorized);
}

// GameModel::Init empties the client's models after the restart, so the id and name checked at the
// end have to come back from the stored player.
TEST_F(ServerTest, ASecondLoginResumesTheStoredPlayerAfterARestart) {
  Login("player02");
  ASSERT_TRUE(Await(RoleController::ChangeName("阿强")).IsOk());
  const std::string id = role->main().playerId;
  StartServer();
  GameModel::Init();  // logging out
  Login("player02");
  EXPECT_EQ(role->main().playerId, id);
  EXPECT_EQ(role->main().playerName, "阿强");
  // Still the 500 a new player starts with: entering again neither grants the starting items a
  // second time nor loses them.
  EXPECT_EQ(role->GetItemNum(2), 500);
}

// The type in a login's answer tells how the account came about: 1 for a registered guest, 2 for
// one registered by name. A bind turns the guest's 1 into 2.
TEST_F(ServerTest, AccountsOfTheUserCentre) {
  // Guest play: a fresh account in plain text, registered, then logged in.
  const Result guest = Await(UserController::VGet());
  ASSERT_TRUE(guest.IsOk());
  // VGet does not take the name it offers: the first VRegister with it succeeds, and the repeated
  // one is refused.
  const std::string account = (*guest.GetData())["account"], password = (*guest.GetData())["password"];
  ASSERT_TRUE(Await(UserController::VRegister(account, password)).IsOk());
  EXPECT_EQ(Await(UserController::VRegister(account, password)).code, StatusCode::AccountRegistered);
  // Register-and-login finds the guest account and leaves it as it is; one created by this call
  // would show type 0.
  const Result visitor = Await(UserController::RegAndLogin(account, password));
  ASSERT_TRUE(visitor.IsOk());
  EXPECT_EQ((*visitor.GetData())["type"], 1);

  ASSERT_TRUE(Await(UserController::Register("reguser1", "password1")).IsOk());
  EXPECT_EQ(Await(UserController::Register("reguser1", "password1")).code, StatusCode::AccountRegistered);
  EXPECT_EQ(Await(UserController::Register("short", "password1")).code, StatusCode::BadRequest);
  // Wrong passwords add up until a login succeeds. More failures in a row on this account could
  // turn an expected PasswordMistake into the refusal that asks the player to wait.
  EXPECT_EQ(Await(UserController::Login("reguser1", "wrong12")).code, StatusCode::PasswordMistake);
  EXPECT_EQ(Await(UserController::Login("nobody12", "password1")).code, StatusCode::AccountNotRegistered);
  EXPECT_EQ(Await(UserController::RegAndLogin("reguser1", "wrong12")).code, StatusCode::PasswordMistake)
      << "register-and-login never takes over an account with another password";
  EXPECT_EQ((*Await(UserController::Login("reguser1", "password1")).GetData())["type"], 2);

  ASSERT_TRUE(Await(UserController::ResetPassword("reguser1", "password1", "password2")).IsOk());
  EXPECT_EQ(Await(UserController::Login("reguser1", "password1")).code, StatusCode::PasswordMistake);
  ASSERT_TRUE(Await(UserController::Login("reguser1", "password2")).IsOk());

  // Binding gives the guest account a name and password of the player's own.
  const Result bound = Await(UserController::AccountBind("boundname", "mypass1", account, password));
  ASSERT_TRUE(bound.IsOk()) << bound.message;
  EXPECT_EQ((*bound.GetData())["type"], 2);
  // The openId goes into the game's entry beside the ticket, so an equal one leads to the same
  // player.
  EXPECT_EQ((*Await(UserController::Login("boundname", "mypass1")).GetData())["openId"],
            (*visitor.GetData())["openId"])
      << "the same player behind the new name";

  const Result update = Await(UpdateController::CheckUpdate(发包渠道::Kwintu));
  EXPECT_FALSE(update.IsOk()) << "no newer client offered";
  EXPECT_TRUE(update.message.empty()) << "and no tip for it";
}

// Sets up three holds on one account: the client's own session, a second token and a ticket not
// yet used. The bind spares the first alone; the password change then ends that one too.
TEST_F(ServerTest, ABindEndsTheAccountsOtherSessionsAndAPasswordChangeEndsThemAll) {
  Login("binder01");
  const std::string other = SecondSession(*server, "binder01", "secret1");
  // Kept without entering, because an entry would use the ticket up and the refusal further down
  // would prove nothing about the bind.
  const Json ticket = Json::parse(server->HandleUser("/user/login", LoginBody("binder01", "secret1")).body)["data"];
  // The second token works beside the client's own until the bind, so the 401 it gets later is the
  // bind's doing.
  ASSERT_EQ(StatusOf(server->HandleGame("/role/freshVip", "{}", "Bearer " + other)), 200);

  // The bind from the game's settings: the game goes on, the other device and the unused
  // ticket are out.
  const Result bound = Await(UserController::AccountBind("binder02", "newpass1", "binder01", "secret1"));
  ASSERT_TRUE(bound.IsOk()) << bound.message;
  EXPECT_TRUE(Await(RoleController::FreshVip()).IsOk()) << "the session that bound goes on";
  EXPECT_EQ(StatusOf(server->HandleGame("/role/freshVip", "{}", "Bearer " + other)), 401);
  EXPECT_EQ(StatusOf(server->HandleGame("/role/init", ticket.dump(), "")), 401);

  // The change-password form (on the login screen): no session of the account goes on.
  const std::string later = SecondSession(*server, "binder02", "newpass1");
  ASSERT_TRUE(Await(UserController::ResetPassword("binder02", "newpass1", "newpass2")).IsOk());
  // This is the token that outlived the bind, refused now although the client itself made the
  // password change.
  EXPECT_EQ(Await(RoleController::FreshVip()).code, StatusCode::Unauthorized);
  EXPECT_EQ(StatusOf(server->HandleGame("/role/freshVip", "{}", "Bearer " + later)), 401);
  EXPECT_FALSE(SecondSession(*server, "binder02", "newpass2").empty()) << "the new password enters";
}

// The device keeps its saved login after a bind: the name and password it had go on reaching the
// same account and player, beside the new ones, each name with its own password.
TEST_F(ServerTest, AfterABindTheFormerNameStillLogsIntoTheSamePlayer) {
  Login("former01");
  ASSERT_TRUE(Await(RoleController::ChangeName("阿福")).IsOk());
  const std::string id = role->main().playerId;
  // Taken before the first bind and used as the yardstick for the rest of the test: a name still
  // reaches the account when its login answers with this id.
  const std::string firstOpenId =
      (*Await(UserController::Login("former01", "secret1")).GetData())["openId"].get<std::string>();
  ASSERT_TRUE(Await(UserController::AccountBind("bound001", "newpass1", "former01", "secret1")).IsOk());

  // A later start on the same server file, the saved login first: the channel's and the plain one.
  StartServer();
  GameModel::Init();
  Login("former01");
  EXPECT_EQ(role->main().playerId, id) << "the same player, not a new one";
  EXPECT_EQ(role->main().playerName, "阿福");
  // Answers with a text in both cases, so a refused login shows up in a failed comparison as, for
  // example, "refused 40003" and no absent data is read.
  const auto openIdOf = [this](const std::string& account, const std::string& password) {
    const Result r = Await(UserController::Login(account, password));
    return r.IsOk() ? (*r.GetData())["openId"].get<std::string>() : "refused " + std::to_string(int(r.code));
  };
  EXPECT_EQ(openIdOf("former01", "secret1"), firstOpenId);
  EXPECT_EQ(openIdOf("bound001", "newpass1"), firstOpenId);
  const Json answer = *Await(UserController::Login("former01", "secret1")).GetData();
  EXPECT_EQ(answer["account"], "bound001") << "the login answers with the account as it is now";
  EXPECT_EQ(answer["type"], 2);
  const Json type = *Await(UserController::GetAccountType("former01")).GetData();
  // ordered_json compares objects member by member in their order, so this also pins that type
  // comes before account in the answer.
  EXPECT_EQ(type, (Json{{"type", 2}, {"account", "bound001"}}));

  // Each name keeps its own password, and neither takes the other's.
  EXPECT_EQ(Await(UserController::Login("former01", "newpass1")).code, StatusCode::PasswordMistake);
  EXPECT_EQ(Await(UserController::Login("bound001", "secret1")).code, StatusCode::PasswordMistake);
  EXPECT_EQ(Await(UserController::RegAndLogin("former01", "other12")).code, StatusCode::PasswordMistake)
      << "register-and-login never makes a new account of a former name";

  // The former name stays taken.
  EXPECT_EQ(Await(UserController::Register("former01", "password1")).code, StatusCode::AccountRegistered);
  EXPECT_EQ(Await(UserController::VRegister("former01", "password1")).code, StatusCode::AccountRegistered);
  // A second, unrelated account is needed here: its binds aim at the first account's former name
  // and at its current one, and both count as taken.
  Login("other001");
  EXPECT_EQ(Await(UserController::AccountBind("former01", "mypass12", "other001", "secret1")).code,
            StatusCode::AccountRegistered);
  EXPECT_EQ(Await(UserController::AccountBind("bound001", "mypass12", "other001", "secret1")).code,
            StatusCode::AccountRegistered);
  EXPECT_EQ(openIdOf("former01", "secret1"), firstOpenId) << "a refused bind changes nothing";

  // A second bind, even from the former name: every earlier name goes on logging in; a name the
  // account already has is refused like a stranger's.
  EXPECT_EQ(Await(UserController::AccountBind("bound001", "mypass12", "former01", "secret1")).code,
            StatusCode::AccountRegistered);
  EXPECT_EQ(Await(UserController::AccountBind("former01", "mypass12", "former01", "secret1")).code,
            StatusCode::AccountRegistered);
  // The account is named by its former name with that name's own password, which is enough to
  // authorise a further bind.
  const Result second = Await(UserController::AccountBind("bound002", "pass0002", "former01", "secret1"));
  ASSERT_TRUE(second.IsOk()) << second.message;
  EXPECT_EQ(*second.GetData(), (Json{{"type", 2}, {"account", "bound002"}}));
  EXPECT_EQ(openIdOf("former01", "secret1"), firstOpenId);
  EXPECT_EQ(openIdOf("bound001", "newpass1"), firstOpenId);
  EXPECT_EQ(openIdOf("bound002", "pass0002"), firstOpenId);

  // A password change touches the name it was given only, and ends every session of the account.
  ASSERT_TRUE(Await(UserController::ResetPassword("bound002", "pass0002", "pass0003")).IsOk());
  EXPECT_EQ(openIdOf("bound002", "pass0003"), firstOpenId);
  EXPECT_EQ(openIdOf("former01", "secret1"), firstOpenId) << "the saved login goes on";
  // The password of a former name can be changed as well. Its old password stops working at once,
  // while the current name keeps pass0003.
  ASSERT_TRUE(Await(UserController::ResetPassword("former01", "secret1", "secret2")).IsOk());
  EXPECT_EQ(Await(UserController::Login("former01", "secret1")).code, StatusCode::PasswordMistake);
  EXPECT_EQ(openIdOf("former01", "secret2"), firstOpenId);
  EXPECT_EQ(openIdOf("bound002", "pass0003"), firstOpenId);
}

TEST_F(ServerTest, RepeatedWrongPasswordsMakeTheAccountWaitLongerEachTime) {
  ASSERT_TRUE(Await(UserController::Register("waiter01", "right12")).IsOk());
  // Stops one failure short of the wait. Had the success that follows not cleared the count, the
  // next loop would reach the limit with its first wrong password and be told to wait on its
  // second.
  for (int i = 1; i < server::LoginGuard::kFree; ++i)
    EXPECT_EQ(Await(UserController::Login("waiter01", "wrong12")).code, StatusCode::PasswordMistake) << i;
  EXPECT_TRUE(Await(UserController::Login("waiter01", "right12")).IsOk()) << "a success starts the count again";
  // Runs one turn further than the loop above. The failure that reaches the limit is still
  // answered as a wrong password; the wait begins with the call after it.
  for (int i = 1; i <= server::LoginGuard::kFree; ++i)
    EXPECT_EQ(Await(UserController::Login("waiter01", "wrong12")).code, StatusCode::PasswordMistake) << i;
  struct Step {
    int64_t waitMs;
    const char* password;
    int32_t status;
    const char* message;
  };
  // The rows build on each other. The wait is 30 s; after 29 s one second is left, and the wrong
  // password tried then is refused without counting. One second later a real failure doubles the
  // wait to 60 s, not to 120. The success after that clears the count, so the last failure brings
  // no wait.
  const Step steps[] = {
      {0, "right12", 429, "密码错误次数过多，请30秒后再试"},  // even the right password waits
      {29000, "wrong12", 429, "密码错误次数过多，请1秒后再试"},
      {1000, "wrong12", 40003, "密码错误"},                // the wait is over; one more failure
      {0, "right12", 429, "密码错误次数过多，请60秒后再试"},  // doubles it
      {60000, "right12", 200, ""},
      {0, "wrong12", 40003, "密码错误"},  // counted from 0 again
  };
  for (const Step& step : steps) {
    // Moves the server's clock forward before the call, so the test covers a minute and a half of
    // waiting without sleeping.
    server->AdvanceClock(step.waitMs);
    const Result r = Await(UserController::Login("waiter01", step.password));
    EXPECT_EQ(static_cast<int32_t>(r.code), step.status) << step.message;
    if (step.status != 200) {
      EXPECT_EQ(r.message, step.message);
    }
  }
  EXPECT_EQ(Await(UserController::RegAndLogin("waiter01", "wrong12")).code, StatusCode::PasswordMistake)
      << "every road in checks the same count";
}

// The first hash is held inside the login while a second thread makes another call. If hashing
// kept a lock that the other call needs, that call could not answer until the release, and its
// wait would run out.
TEST_F(ServerTest, APasswordIsHashedWithoutHoldingUpOtherCalls) {
  // A hash that waits until the test lets it go, on a server of its own.
  std::promise<void> entered, release;
  // A shared future can be copied, so the hash function keeps a handle of its own to wait on.
  std::shared_future<void> go = release.get_future().share();
  // Lets the first hash alone wait. exchange makes that choice atomic, and set_value must run
  // once, since a second call on the same promise throws.
  std::atomic<bool> first{true};
  server::ServerOptions options = testsupport::LocalServerOptions(TempDir() + "/hashing");
  options.passwordHash = [&, go](std::string_view secret, std::string_view salt) {
    if (first.exchange(false)) {
      entered.set_value();
      go.wait();
    }
    // The held call still returns the real hash, so what is stored for the account can be checked
    // by the ordinary logins at the end.
    return server::crypto::PasswordHash(secret, salt);
  };
  server::LocalServer local(options);
  std::string error;
  ASSERT_TRUE(local.Start(&error)) << error;

  auto login = std::async(std::launch::async, [&] { return local.HandleUser("/user/regAndLogin", LoginBody("hasher01", "secret1")); });
  // Goes on once the login is inside the hash; without this the other call might finish before
  // hashing began and prove nothing. The ten seconds are an upper bound, not a pause.
  ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  auto other = std::async(std::launch::async, [&] { return local.HandleUser("/user/vget", "{}"); });
  const bool answered = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // Comes before the checks and both get calls, because the login's thread cannot end until the
  // hash is let go. The outcome of the wait is already kept in answered.
  release.set_value();
  EXPECT_TRUE(answered) << "another call waited for the hash";
  EXPECT_EQ(StatusOf(other.get()), 200);
  EXPECT_EQ(StatusOf(login.get()), 200) << "the login ends once its hash is there";
  EXPECT_EQ(StatusOf(local.HandleUser("/user/login", LoginBody("hasher01", "secret1"))), 200);
  // The hash stored by the held login takes the right password and refuses another.
  EXPECT_EQ(StatusOf(local.HandleUser("/user/login", LoginBody("hasher01", "secret2"))), 40003);
}

TEST_F(ServerTest, GameCallsWithoutAValidTokenAreUnauthorised) {
  // No login comes before this, so the client holds no session. An empty token and one the server
  // never gave out are refused alike.
  BaseController::SetAccessToken("");
  EXPECT_EQ(Await(RoleController::FreshVip()).code, StatusCode::Unauthorized);
  BaseController::SetAccessToken("0123456789abcdef");
  const Result r = Await(RoleController::GetBalloon());
  EXPECT_EQ(r.code, StatusCode::Unauthorized);
  EXPECT_EQ(r.message, "授权已过期，请重新登录");
  // The entry calls are the way to a token, so they are judged by what they bring: an invented
  // ticket and an unknown id are refused with the same code.
  EXPECT_EQ(Await(RoleController::Init("forged", "someone")).code, StatusCode::Unauthorized);
  EXPECT_EQ(Await(RoleController::InitQuick("someone")).code, StatusCode::Unauthorized);
}

// Calls the client never makes, straight into the server: answers, never a crash.
TEST_F(ServerTest, BadCallsGetTheProtocolsErrorCodes) {
  // The login gives a real token, so the game cases get past authorisation and fail at the check
  // each is about.
  Login("player03");
  const std::string bearer = "Bearer " + BaseController::GetAccessToken();
  // nested(3) gives [[[]]]. The depths keep the text under the size limit: 30000 levels are 60000
  // bytes and get 400 for their depth, while 70000 blanks get 413 for their size.
  const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // Encrypted with the real report key, so the text decrypts and the depth is met in the parsing
  // of the report inside. Its 48000 brackets grow to about 64000 letters in Base64, still under
  // the body limit.
  const auto deepReport = StringExtension::AesEncrypt(R"({"i1":)" + nested(24000) + R"(,"i2":[]})", *BattleReportKey::Get());
  ASSERT_TRUE(deepReport.has_value());
  struct Case {
    const char* what;
    bool game;
    std::string path, body;
    int32_t status;
  };
  // Most rows break a single rule, so a wrong status points at one check. 99999999999 is a valid
  // JSON number that does not fit 32 bits, and the quoted SQL is handled as a plain account name.
  const Case cases[] = {
      {"unknown path", true, "/Role/noSuchThing", "{}", 404},
      {"unknown user-centre path", false, "/user/noSuchThing", "{}", 404},
      {"body that is not JSON", false, "/user/login", "{\"account\":", 400},
      {"body that is an array", true, "/Role/changeName", "[1,2]", 400},
      {"missing member", false, "/user/login", R"({"account":"player03"})", 400},
      {"member of the wrong type", true, "/Role/changeName", R"({"name":42})", 400},
      {"number out of range", false, "/update/checkUpdate", R"({"id":99999999999})", 400},
      {"flag that is not a boolean", true, "/Role/getWeek", R"({"ad":1})", 400},
      {"overlong text", false, "/user/login", R"({"account":")" + std::string(300, 'a') + R"(","password":"x"})", 400},
      {"name too long", true, "/Role/changeName", R"({"name":"一二三四五六七八九"})", 400},
      {"name that is not UTF-8", true, "/Role/changeName", "{\"name\":\"\xff\xfe\"}", 400},
      {"squad of the wrong size", true, "/Role/changeSquad", R"({"heroes":[1]})", 400},
      {"squad with a turret not owned", true, "/Role/changeSquad", R"({"heroes":[1,77,0,0,0]})", 5004},
      {"squad with a turret twice", true, "/Role/changeSquad", R"({"heroes":[1,1,0,0,0]})", 5034},
      {"SQL in a name", false, "/user/login", R"({"account":"x' OR '1'='1","password":"x"})", 40002},
      {"body too large", false, "/user/login", std::string(70000, ' '), 413},
      {"deeply nested body", false, "/user/login", nested(30000), 400},
      {"deeply nested member", true, "/Role/changeName", R"({"name":)" + nested(20000) + "}", 400},
      {"deeply nested member before another", false, "/user/login",
       R"({"account":)" + nested(30000) + R"(,"password":"x"})", 400},
      {"deeply nested battle report", true, "/Role/fightNumber", R"({"number":1,"data":")" + *deepReport + R"("})", 400},
  };
  for (const Case& c : cases) {
    // User-centre calls carry no token; the flag in the row also picks which of the server's two
    // entry points is tested.
    const server::Reply reply =
        c.game ? server->HandleGame(c.path, c.body, bearer) : server->HandleUser(c.path, c.body);
    // With exceptions turned off, text that is not JSON gives a discarded value, and the assertion
    // below can then name the case and show the body.
    const Json answer = Json::parse(reply.body, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << c.what << ": " << reply.body;
    EXPECT_EQ(answer["statusCode"], c.status) << c.what;
    EXPECT_TRUE(answer["timestamp"].is_number_integer()) << c.what;
    EXPECT_FALSE(answer.contains("data")) << c.what;
  }
  // A refusal changes nothing: the player is still there, unchanged.
  const Result renamed = Await(RoleController::ChangeName("好名字"));
  ASSERT_TRUE(renamed.IsOk()) << renamed.message;
  // Still the starting squad, although three of the rows above asked for another one.
  EXPECT_EQ(role->main().squad, (std::vector<int32_t>{1, 0, 0, 0, 0}));
}

TEST_F(ServerTest, AnAdvancedClockLetsTimeBoundRulesSeeTheHoursPass) {
  Login("idler01");
  EXPECT_FALSE(Await(RoleController::GetHandUp(false)).IsOk()) << "nothing earned yet";
  // Read after the refused claim, so the difference checked at the end covers the advanced hours
  // alone.
  const int64_t entered = role->main().lastGetSquadTime;

  constexpr int64_t kTwoHours = 2 * 3600 * 1000;
  server->AdvanceClock(kTwoHours);
  const int32_t gold = role->GetItemNum(1);
  const Result claim = Await(RoleController::GetHandUp(false));
  ASSERT_TRUE(claim.IsOk()) << claim.message;
  // 120 minutes of the first turret's income, about ten gold a minute.
  EXPECT_GE(role->GetItemNum(1) - gold, 1200);
  // The base income of 10 a minute gives 120 × 10 = 1200. The room up to 1300 is for the share
  // that grows with the turret's damage, and would not cover ten more minutes.
  EXPECT_LT(role->GetItemNum(1) - gold, 1300);
  EXPECT_GE(role->main().lastGetSquadTime - entered, kTwoHours);
}

}  // namespace

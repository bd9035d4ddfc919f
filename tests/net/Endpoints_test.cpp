// Every endpoint operation: address with its exact letter case, headers, body text, lock,
// attempts and hooks; then the ad-free voucher poll.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

#include "core/App.h"
#include "core/Loader.h"
#include "net/ArenaController.h"
#include "net/EmailController.h"
#include "net/LuckController.h"
#include "net/RankController.h"
#include "net/RoleController.h"
#include "net/UnLuckController.h"
#include "net/UpdateController.h"
#include "net/UserController.h"
#include "platform/engine/application.h"
#include "view/LoadingView.h"
#include "view/UIManager.h"
#include "tests/net/pipeline_fixture.h"

namespace {

using testsupport::OkAnswer;
using testsupport::StatusAnswer;
using Header = std::pair<std::string, std::string>;

// Digests of the passwords used below (MD5 bytes 4 to 11, upper-case hex).
constexpr const char* kEmpty = "8F00B204E9800998";     // ""
constexpr const char* kPw = "EE6B78C2DBF04AF5";        // "pw123456"
constexpr const char* kOld = "C9A2C32D3732EBA8";       // "old-pass"
constexpr const char* kNew = "037EA04FB9748D52";       // "new-pass"
constexpr const char* kP3 = "769437CE98645540";        // "p3"

// The overlay a call is expected to ask for: Default opens it with a delay of 0.5, AtOnce with
// 0.0, and None leaves it alone.
enum class Lock { Default, AtOnce, None };

// One endpoint call with all that is expected of it. The call is kept as a function because the
// request, with its token and hooks, is built only when it runs; the same row is run once for
// success and once for failure.
struct Row {
  const char* name;
  std::function<async::Task<Result>()> call;
  std::string url;
  std::string body;  // exact text; empty for no body
  bool token;
  Lock lock;
  int attempts;
  bool hooks;
};

// Addresses are compared as exact text, so "/Role/" and "/role/" in the table are different and
// must be kept as they are written.
std::string G(const char* path) { return std::string(testsupport::kGame) + path; }
std::string U(const char* path) { return std::string(testsupport::kUser) + path; }

// Replaces each single quote, so a body in the table can't contain an apostrophe of its own.
std::string Q(std::string text) {  // single quotes stand for double quotes in the bodies below
  for (char& c : text)
    if (c == '\'') c = '"';
  return text;
}

// Each row gives the name, call, address, body, token, lock, attempts and hooks, in the order of
// Row. Bodies are compared as text, so the order of their members matters too. Only the four fight
// calls that send a report expect three attempts.
std::vector<Row> Rows() {
  using R = RoleController;
  const Lock D = Lock::Default, N = Lock::None, A = Lock::AtOnce;
  return {
      {"Init", [] { return R::Init("ticket", "open-1"); }, G("/role/init"), Q("{'token':'ticket','openId':'open-1'}"), false, D, 1, false},
      {"InitQuick", [] { return R::InitQuick("open-1"); }, G("/role/initQuick"), Q("{'openId':'open-1'}"), false, D, 1, true},
      {"ChangeName", [] { return R::ChangeName("小明"); }, G("/Role/changeName"), Q("{'name':'小明'}"), true, D, 1, true},
      {"GetAdFree", [] { return R::GetAdFree(); }, G("/role/getAdFree"), "", true, N, 1, false},
      {"AddResource", [] { return R::AddResource(1001, -5); }, G("/role/addResource"), Q("{'sysId':1001,'num':-5}"), true, D, 1, true},
      {"FreshWee", [] { return R::FreshWee(); }, G("/role/freshWee"), "", true, D, 1, false},
      {"MakeUp", [] { return R::MakeUp(); }, G("/role/makeUp"), "", true, D, 1, true},
      {"FreshVip", [] { return R::FreshVip(); }, G("/role/freshVip"), "", true, D, 1, true},
      {"GetDailyReward", [] { return R::GetDailyReward(); }, G("/Role/getDailyReward"), "", true, D, 1, true},
      {"LuckyDraw", [] { return R::LuckyDraw(3); }, G("/Role/luckyDraw"), Q("{'sysId':3}"), true, D, 1, false},
      {"LuckyDraw without lock", [] { return R::LuckyDraw(4, false); }, G("/Role/luckyDraw"), Q("{'sysId':4}"), true, N, 1, false},
      {"GetActive", [] { return R::GetActive(2); }, G("/Role/getActive"), Q("{'sysId':2}"), true, D, 1, true},
      {"GetCode", [] { return R::GetCode("0123"); }, G("/Role/getCode"), Q("{'code':'0123'}"), true, D, 1, true},
      {"GetAchievement", [] { return R::GetAchievement(9); }, G("/Role/getAchievement"), Q("{'sysId':9}"), true, D, 1, true},
      {"GetBalloon", [] { return R::GetBalloon(); }, G("/Role/getBalloon"), "", true, D, 1, true},
      {"GetBalloonReward", [] { return R::GetBalloonReward(true); }, G("/Role/getBalloonReward"), Q("{'ad':true}"), true, D, 1, true},
      {"GetAdStoneReward", [] { return R::GetAdStoneReward(); }, G("/Role/getAdStoneReward"), "", true, D, 1, true},
      {"GetWeek", [] { return R::GetWeek(true); }, G("/Role/getWeek"), Q("{'ad':true}"), true, D, 1, true},
      {"GetNoticeReward", [] { return R::GetNoticeReward(12); }, G("/Role/getNoticeReward"), Q("{'sysId':12}"), true, D, 1, true},
      {"GetNoticeRewards", [] { return R::GetNoticeRewards(); }, G("/Role/getNoticeRewards"), "", true, D, 1, true},
      {"CompoundGem", [] { return R::CompoundGem(3001, false); }, G("/Role/compoundGem"), Q("{'sysId':3001,'all':false}"), true, D, 1, true},
      {"GemInset", [] { return R::GemInset(77, 2, 3002); }, G("/Role/gemInset"), Q("{'id':77,'index':2,'resSysId':3002}"), true, D, 1, true},
      {"GemUnload", [] { return R::GemUnload(77, 0); }, G("/Role/gemUnload"), Q("{'id':77,'index':0}"), true, D, 1, true},
      {"CompoundGemByHero", [] { return R::CompoundGemByHero(77, 1); }, G("/Role/compoundGemByHero"), Q("{'id':77,'index':1}"), true, D, 1, true},
      {"ChangeSquad", [] { return R::ChangeSquad({5, 0, 3}); }, G("/Role/changeSquad"), Q("{'heroes':[5,0,3]}"), true, D, 1, true},
      {"GetQuickHandUp", [] { return R::GetQuickHandUp(); }, G("/Role/getQuickHandUp"), "", true, D, 1, true},
      {"GetHandUp", [] { return R::GetHandUp(false); }, G("/Role/getHandUp"), Q("{'ad':false}"), true, D, 1, true},
      {"FightNumber", [] { return R::FightNumber(12, "cipher=="); }, G("/Role/fightNumber"), Q("{'number':12,'data':'cipher=='}"), true, D, 3, true},
      {"FightDia", [] { return R::FightDia(1, "c"); }, G("/Role/fightDia"), Q("{'number':1,'data':'c'}"), true, D, 3, true},
      {"ResetFightDiaNum", [] { return R::ResetFightDiaNum(); }, G("/Role/resetFightDiaNum"), "", true, D, 1, true},
      {"GetFightDia", [] { return R::GetFightDia(); }, G("/Role/getFightDia"), "", true, D, 1, true},
      {"FightGem", [] { return R::FightGem(4, "g"); }, G("/Role/fightGem"), Q("{'number':4,'data':'g'}"), true, D, 3, true},
      {"QuickFightGem", [] { return R::QuickFightGem(4); }, G("/Role/quickFightGem"), Q("{'number':4}"), true, D, 1, true},
      {"FightCard", [] { return R::FightCard(6, "f"); }, G("/Role/fightCard"), Q("{'number':6,'data':'f'}"), true, D, 3, true},
      {"QuickFightCard", [] { return R::QuickFightCard(6); }, G("/Role/quickFightCard"), Q("{'number':6}"), true, D, 1, true},
      {"HeroName", [] { return R::HeroName(77, "炮"); }, G("/Role/heroName"), Q("{'id':77,'name':'炮'}"), true, D, 1, true},
      {"HeroUpStar", [] { return R::HeroUpStar(77); }, G("/Role/heroUpStar"), Q("{'id':77}"), true, D, 1, true},
      {"HeroUpLevel", [] { return R::HeroUpLevel(77); }, G("/Role/heroUpLevel"), Q("{'id':77}"), true, D, 1, true},
      {"HeroBuy", [] { return R::HeroBuy(2001); }, G("/Role/heroBuy"), Q("{'sysId':2001}"), true, D, 1, true},
      {"HeroOpenHole", [] { return R::HeroOpenHole(77, 3); }, G("/Role/heroOpenHole"), Q("{'id':77,'index':3}"), true, D, 1, true},

      {"RegAndLogin", [] { return UserController::RegAndLogin("acc", "pw123456"); }, U("/user/regAndLogin"), Q("{'account':'acc','password':'") + kPw + Q("'}"), false, A, 1, true},
      {"RegAndLogin empty password", [] { return UserController::RegAndLogin("acc", ""); }, U("/user/regAndLogin"), Q("{'account':'acc','password':'") + kEmpty + Q("'}"), false, A, 1, true},
      {"Login", [] { return UserController::Login("acc", "pw123456"); }, U("/user/login"), Q("{'account':'acc','password':'") + kPw + Q("'}"), false, D, 1, true},
      {"Register", [] { return UserController::Register("13800000000", "pw123456"); }, U("/user/register"), Q("{'phone':'13800000000','password':'") + kPw + Q("'}"), false, D, 1, true},
      {"ResetPassword", [] { return UserController::ResetPassword("ph", "old-pass", "new-pass"); }, U("/user/resetPassword"), Q("{'phone':'ph','password':'") + kOld + Q("','newPassword':'") + kNew + Q("'}"), false, D, 1, true},
      {"VGet", [] { return UserController::VGet(); }, U("/user/vget"), "", false, A, 1, true},
      {"VRegister", [] { return UserController::VRegister("guest1", "pw123456"); }, U("/user/vregister"), Q("{'account':'guest1','password':'") + kPw + Q("'}"), false, D, 1, true},
      {"AccountBind", [] { return UserController::AccountBind("new", "pw123456", "old", "p3"); }, U("/user/accountBind"), Q("{'account':'new','password':'") + kPw + Q("','account3':'old','password3':'") + kP3 + Q("'}"), true, D, 1, true},
      {"GetRegisterCode", [] { return UserController::GetRegisterCode("ph"); }, U("/user/getRegisterCode"), Q("{'phone':'ph'}"), false, D, 1, true},
      {"GetResetPasswordCode", [] { return UserController::GetResetPasswordCode("ph"); }, U("/user/getResetPasswordCode"), Q("{'phone':'ph'}"), false, D, 1, true},
      {"bindPhone", [] { return UserController::bindPhone("acc", "ph", "pw123456", "9999"); }, U("/user/bindPhone"), Q("{'account':'acc','phone':'ph','password':'") + kPw + Q("','code':'9999'}"), false, D, 1, true},
      {"GetBindPhoneCode", [] { return UserController::GetBindPhoneCode("ph"); }, U("/user/getBindPhoneCode"), Q("{'phone':'ph'}"), false, D, 1, true},
      {"GetAccountType", [] { return UserController::GetAccountType("acc"); }, U("/user/getAccountType"), Q("{'account':'acc'}"), false, D, 1, true},
      {"validateUser", [] { return UserController::validateUser(); }, U("/User/validateUser"), "", false, D, 1, true},
      {"CheckUpdate", [] { return UpdateController::CheckUpdate(发包渠道::Velmik); }, U("/update/checkUpdate"), Q("{'id':5}"), false, N, 1, true},

      {"Email.GetList", [] { return EmailController::GetList(); }, G("/email/getList"), "", true, N, 1, true},
      {"ReadEmails", [] { return EmailController::ReadEmails({"m1"}); }, G("/email/readEmails"), Q("{'emailIds':['m1']}"), true, D, 1, true},
      {"GetEmails", [] { return EmailController::GetEmails({"m1", "m2"}); }, G("/email/getEmails"), Q("{'emailIds':['m1','m2']}"), true, D, 1, true},
      {"DeleteEmails", [] { return EmailController::DeleteEmails({"m3"}); }, G("/email/deleteEmails"), Q("{'emailIds':['m3']}"), true, D, 1, true},
      {"SendEmail", [] { return EmailController::SendEmail("p-2", {Item(3001, 1)}); }, G("/email/sendEmail"), Q("{'playerId':'p-2','items':[{'sysId':3001,'num':1}]}"), true, D, 1, true},
      {"Rank.GetList", [] { return RankController::GetList(RankType::Dia10); }, G("/rank/list"), Q("{'type':3}"), true, D, 1, true},
      {"Luck.GetList", [] { return LuckController::GetList(LuckType::Luck12); }, G("/luck/list"), Q("{'type':4}"), true, D, 1, true},
      {"UnLuck.GetList", [] { return UnLuckController::GetList(UnLuckType::Luck2); }, G("/unluck/list"), Q("{'type':2}"), true, D, 1, true},
      {"RankReward", [] { return ArenaController::RankReward(); }, G("/arena/rankReward"), "", true, D, 1, true},
      {"HistoryReward", [] { return ArenaController::HistoryReward(); }, G("/arena/historyReward"), "", true, D, 1, true},
      {"Arena.GetList", [] { return ArenaController::GetList(); }, G("/arena/getList"), "", true, D, 1, true},
      {"Challenge", [] { return ArenaController::Challenge("p-9", 15, {1, 2}); }, G("/arena/challenge"), Q("{'playerId':'p-9','rank':15,'heroes':[1,2]}"), true, D, 1, false},
      {"JustArenaSquad", [] { return ArenaController::JustArenaSquad({4, 5}); }, G("/arena/justArenaSquad"), Q("{'heroes':[4,5]}"), true, D, 1, true},
      {"Change", [] { return ArenaController::Change(); }, G("/arena/change"), "", true, D, 1, true},
      {"GetArena", [] { return ArenaController::GetArena(); }, G("/arena/getArena"), "", true, D, 1, true},
      {"GetRecords", [] { return ArenaController::GetRecords(); }, G("/arena/getRecords"), "", true, D, 1, true},
      {"UpdateArena", [] { return ArenaController::UpdateArena(); }, G("/arena/updateArena"), "", true, D, 1, true},
  };
}

// Checks one row at a time, first with an answer and then with failures. Each check installs a
// fresh transport, so the requests counted belong to that check alone.
class EndpointsTest : public testsupport::PipelineTest {
 protected:
  // A successful answer: address, headers, body, lock and hooks.
  void CheckAnswered(const Row& row) {
    transport = testsupport::ScriptedTransport::Install();
    // The data is not null, because the default hooks run only then. A row that expects no hooks
    // thus shows that the endpoint itself leaves them out.
    transport->Queue(testsupport::PathOf(row.url), OkAnswer(R"({"statusCode":200,"data":{"change":1,"data":0}})"));
    // Set before the call, as the token is read while the request is built.
    BaseController::SetAccessToken("tok-9");
    // The failed check of the row before leaves overlay, error and tip entries behind.
    events.clear();
    before = 0;
    const Result ok = Await(row.call());
    EXPECT_TRUE(ok.IsOk());
    // The first request is read below, so the check can't go on without it; exactly one also shows
    // that a success is not repeated.
    ASSERT_EQ(transport->requests().size(), 1u);
    const web::Request& sent = transport->requests()[0];
    EXPECT_EQ(sent.url, row.url);
    EXPECT_EQ(sent.method, web::Method::Post);
    // The expected headers are a list in sending order: the content type first, then the token for
    // rows that need one.
    std::vector<Header> headers{{"Content-Type", "application/json;charset=utf-8"}};
    if (row.token) headers.emplace_back("Authorization", "Bearer tok-9");
    EXPECT_EQ(sent.headers, headers);
    EXPECT_EQ(sent.body, row.body);
    EXPECT_DOUBLE_EQ(sent.timeoutSeconds, 15);
    const std::vector<std::string> lock = row.lock == Lock::None     ? std::vector<std::string>{}
                                          : row.lock == Lock::AtOnce ? std::vector<std::string>{"open 0.0", "close"}
                                                                     : std::vector<std::string>{"open 0.5", "close"};
    EXPECT_EQ(events, lock);
    EXPECT_EQ(before, row.hooks ? 1 : 0);
    // The default after hook returns one item, so its presence shows that this hook ran, while
    // `before` counts the other one.
    EXPECT_EQ(ok.items.size(), row.hooks ? 1u : 0u);
  }

  // Transport failures: the attempts, each with the token of the moment (none here).
  void CheckFailed(const Row& row) {
    transport = testsupport::ScriptedTransport::Install();
    // The body claims success under HTTP status 503, so a pipeline that trusted the body would
    // pass for successful here. As a fallback it answers each attempt the same way.
    transport->SetFallback(StatusAnswer(503, R"({"statusCode":200})"));
    BaseController::SetAccessToken("");
    const Result failed = Await(row.call());
    EXPECT_FALSE(failed.IsOk());
    EXPECT_EQ(failed.code, StatusCode::ServiceUnavailable);
    // Most rows give up after one attempt; a row with 3 must have sent exactly three requests
    // before the failure is returned.
    EXPECT_EQ(transport->requests().size(), static_cast<size_t>(row.attempts));
    for (const web::Request& r : transport->requests()) {
      // With an empty token the header is still sent as "Bearer ", so its presence tells whether
      // the endpoint asks for a token at all.
      const bool hasToken =
          std::find(r.headers.begin(), r.headers.end(), Header{"Authorization", "Bearer "}) != r.headers.end();
      EXPECT_EQ(hasToken, row.token);
    }
  }

  // Runs of the default before hook, set back to zero by CheckAnswered before its call.
  int before = 0;
};

TEST_F(EndpointsTest, EveryOperationSendsItsRequest) {
  // Must come before the first row, because each request copies the default hooks when it is made.
  Request::SetDefaultBroadcast([this] { ++before; }, [] { return std::vector<Item>{Item(7, 1)}; });
  for (const Row& row : Rows()) {
    // Adds the row's name to failures reported inside the two helpers, which would otherwise show
    // only the helper's own line.
    SCOPED_TRACE(row.name);
    CheckAnswered(row);
    CheckFailed(row);
  }
}

// Three attempts form one call: one lock, one broadcast, and no report for the attempts that
// failed.
TEST_F(EndpointsTest, FightCallAnsweredOnTheThirdAttemptBroadcastsOnce) {
  int heroes = 0;
  EventCenter::AddListener(GameEvent::heroesChange, EventCenter::Callback<Result::Json>([&](const Result::Json&) { ++heroes; }));
  transport->Queue("/Role/fightNumber", testsupport::ErrorAnswer(web::kTimeout));
  // This failed attempt carries a change that could be broadcast. If its body were used, the
  // listener would count 2 instead of 1.
  transport->Queue("/Role/fightNumber", StatusAnswer(502, R"({"statusCode":200,"data":{"change":2001,"data":[]}})"));
  transport->Queue("/Role/fightNumber", OkAnswer(R"({"statusCode":200,"data":{"change":2001,"data":[{"id":1}]}})"));
  const Result r = Await(RoleController::FightNumber(3, "report"));
  EXPECT_TRUE(r.IsOk());
  EXPECT_EQ(heroes, 1);
  EXPECT_EQ(transport->Count("/Role/fightNumber"), 3u);
  ASSERT_NE(r.GetData(GameEvent::heroesChange), nullptr);
  // The data comes from the third answer; the 502 answer held an empty list.
  EXPECT_EQ(r.GetData(GameEvent::heroesChange)->dump(), R"([{"id":1}])");
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close"})) << "a retried call shows no failure";
}

TEST_F(EndpointsTest, TokenIsReadWhenTheRequestIsBuilt) {
  transport->SetFallback(OkAnswer(R"({"statusCode":200})"));
  BaseController::SetAccessToken("old");
  // Started but not awaited, so the token changes while this request is still on its way.
  auto first = RoleController::GetBalloon();
  BaseController::SetAccessToken("new");
  // Both tasks are finished before the headers are compared: request 0 was built with the old
  // token and request 1 with the new one, and the later change doesn't reach back.
  Await(first);
  Await(RoleController::GetBalloon());
  ASSERT_EQ(transport->requests().size(), 2u);
  EXPECT_EQ(transport->requests()[0].headers.back().second, "Bearer old");
  EXPECT_EQ(transport->requests()[1].headers.back().second, "Bearer new");
}

// Goes through an HTTP failure, a failure with a report in its body, and an answer that isn't
// JSON, since each of them writes to the log.
TEST_F(EndpointsTest, NoBodyTokenOrDigestReachesTheLog) {
  BaseController::SetAccessToken("secret-token");
  transport->SetFallback(StatusAnswer(500));
  Await(UserController::Login("someone", "pw123456"));
  Await(RoleController::FightNumber(1, "secret-report"));
  transport->SetFallback(OkAnswer("not json secret-answer"));
  Await(RoleController::ChangeName("secret-name"));
  // Shows that the failures were logged at all; otherwise the missing secrets below would prove
  // nothing.
  EXPECT_TRUE(log.Contains("https://user.example/user/login"));
  EXPECT_TRUE(log.Contains("is not JSON"));
  // The digest is searched for as well as the password, because the digest is what is sent in the
  // body.
  for (const char* secret : {"secret-token", kPw, "pw123456", "secret-report", "secret-name", "secret-answer"})
    EXPECT_FALSE(log.Contains(secret)) << secret;
}

// ---- the ad-free voucher poll ----

class AdFreeTest : public testsupport::PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    ASSERT_TRUE(Loader::Init());  // the overlay's package "Common"
    // Counts the requests sent so far: with voucherAfter 2 the voucher is missing after the first
    // ask and there after the second. Zero means that it never comes.
    RoleController::OnHasAdFree([this] { return voucherAfter > 0 && transport->requests().size() >= voucherAfter; });
    transport->SetFallback(OkAnswer(R"({"statusCode":200})"));
  }

  // Notes "overlay" and "overlay closed" in `events` when the loading overlay went up or down
  // since the last look.
  void LookAtOverlay() {
    // The overlay here is the real view, so its state is polled. Only a change since the last look
    // is noted; an overlay that opens and closes between two looks leaves no entry.
    const bool showing = UIManager::IsShowing("组件-加载界面");
    if (showing != overlayShown) events.push_back(showing ? "overlay" : "overlay closed");
    overlayShown = showing;
  }
  void TryGetAdFree(bool withAction = true) {
    // The action looks at the overlay before it notes itself, so a close that happened just before
    // is listed ahead of "action".
    RoleController::TryGetAdFree(withAction ? std::function<void()>([this] {
      LookAtOverlay();
      events.push_back("action");
    })
                                            : nullptr);
    // Catches an overlay that went up during the call itself, before the first frame.
    LookAtOverlay();
  }

  // Starts the poll, then steps frames of 0.05 s until the action ran; returns the time of
  // each ask, measured from the start.
  std::vector<double> Run(int limit = 100) {
    // Taken before the poll starts, so that ask times and `finished` are measured from the same
    // moment.
    const double start = engine::Time::time();
    TryGetAdFree();
    std::vector<double> asks;
    // An ask sent inside TryGetAdFree, before a frame has passed, counts as time 0.
    for (size_t seen = 0; seen < transport->requests().size(); ++seen) asks.push_back(0);
    // The limit of 100 frames, 5 s of game time, ends the loop if the action never runs; the check
    // after the loop then fails.
    for (int i = 0; i < limit && !Ran(); ++i) {
      // Asks are noticed after a frame has run, so the recorded times are whole steps of 0.05 s.
      Frames(1, 0.05f);
      LookAtOverlay();
      while (asks.size() < transport->requests().size()) asks.push_back(engine::Time::time() - start);
    }
    EXPECT_TRUE(Ran());
    finished = engine::Time::time() - start;
    return asks;
  }
  // True only while "action" is the newest entry, so anything noted after it would make this false
  // again.
  bool Ran() const { return !events.empty() && events.back() == "action"; }

  size_t voucherAfter = 0;  // the voucher is there once this many asks were made (0: never)
  double finished = 0;
  bool overlayShown = false;
};

TEST_F(AdFreeTest, VoucherAfterTheFirstAskStopsWithoutAPause) {
  voucherAfter = 1;
  // Leaves a delay of 2.5 stored in the view, then hides it, so the poll starts with the overlay
  // down and a delay that differs from a fresh view's.
  LoadingView::ShowView(2.5f);
  LoadingView::HideView();
  const std::vector<double> asks = Run();
  const auto* overlay = UIManager::GetViewClass<LoadingView>("组件-加载界面");
  ASSERT_NE(overlay, nullptr);
  EXPECT_FLOAT_EQ(overlay->delay, 2.5f) << "the overlay keeps the delay it last stored";
  // The single ask goes out at time 0, and its answer arrives one frame later.
  EXPECT_EQ(asks, std::vector<double>{0});
  EXPECT_NEAR(finished, 0.05, 1e-6) << "done in the frame the answer arrived";
  EXPECT_EQ(events, (std::vector<std::string>{"overlay", "overlay closed", "action"}));
}

TEST_F(AdFreeTest, ThreeAsksPointThreeSecondsApartWhenTheVoucherNeverArrives) {
  const std::vector<double> asks = Run();
  ASSERT_EQ(asks.size(), 3u);
  for (size_t i = 1; i < asks.size(); ++i) {
    // The answer's frame, then 0.3 s of game time rounded up to whole frames.
    EXPECT_GE(asks[i] - asks[i - 1], 0.35 - 1e-6);
    // The upper bound leaves one more frame, because adding 0.05 repeatedly may end just short of
    // 0.3 s and need another step.
    EXPECT_LE(asks[i] - asks[i - 1], 0.40 + 1e-6);
  }
  // The action waits for the last pause too, so a voucher that never comes takes three rounds of
  // at least 0.35 s, over one second in all.
  EXPECT_GE(finished - asks[2], 0.35 - 1e-6) << "the pause also follows the third ask";
  EXPECT_EQ(events, (std::vector<std::string>{"overlay", "overlay closed", "action"}));
  for (const web::Request& r : transport->requests()) EXPECT_EQ(testsupport::PathOf(r.url), "/role/getAdFree");
}

TEST_F(AdFreeTest, VoucherOnTheSecondAskStopsThere) {
  // The voucher is tested after each answer, so the poll ends early and the third ask is never
  // sent.
  voucherAfter = 2;
  EXPECT_EQ(Run().size(), 2u);
}

TEST_F(AdFreeTest, AFailedAskStopsAndStillRunsTheAction) {
  // The transport succeeds and the body refuses, so the order is that of a refusal: tip, then
  // error.
  transport->Queue("/role/getAdFree", OkAnswer(R"({"statusCode":5041,"message":"m"})"));
  const std::vector<double> asks = Run();
  // The poll would allow three asks, but a failed one is not repeated.
  EXPECT_EQ(asks.size(), 1u);
  EXPECT_EQ(events, (std::vector<std::string>{"overlay", Red("m"), "error 5041 m", "overlay closed", "action"}));
}

TEST_F(AdFreeTest, WithoutNetworkNothingIsAskedAndTheActionRunsAtOnce) {
  engine::Application::SetReachability(engine::Reachability::NotReachable);
  TryGetAdFree();
  EXPECT_EQ(events, (std::vector<std::string>{"action"})) << "the overlay came and went before the action";
  // The view exists although `events` shows no overlay: it went up and down before the action took
  // its first look.
  EXPECT_NE(UIManager::GetViewClass<LoadingView>("组件-加载界面"), nullptr) << "it was shown";
  EXPECT_FALSE(UIManager::IsShowing("组件-加载界面"));
  EXPECT_TRUE(transport->requests().empty());
}

TEST_F(AdFreeTest, AFailingVoucherTestStillClosesTheOverlay) {
  // Throws after the first answer, when the poll asks whether the voucher is there.
  RoleController::OnHasAdFree([]() -> bool { throw std::runtime_error("model"); });
  // Run can't be used here, since it waits for an action and none is given. This also covers a
  // poll started with an empty function.
  TryGetAdFree(false);
  // The answer arrives in the first frame, and the second leaves time for the overlay to close.
  Frames(2, 0.05f);
  LookAtOverlay();
  EXPECT_EQ(events, (std::vector<std::string>{"overlay", "overlay closed"}));
  // The exception ends the poll after one ask, and the next line shows that it was logged and not
  // lost.
  EXPECT_EQ(transport->requests().size(), 1u);
  EXPECT_TRUE(log.Contains("model"));
}

}  // namespace

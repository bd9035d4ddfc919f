// Real battles of the shipped client, reported to the local server: the battle field's own
// records pass the server's check and pay the stage's rewards, and every copy of a record
// that claims more than the battle gave is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "battle/CheckData.h"
#include "battle/FightSettlementView.h"
#include "core/StringExtension.h"
#include "data/EmailModel.h"
#include "net/BaseController.h"
#include "net/EmailController.h"
#include "net/RoleController.h"
#include "net/UserController.h"
#include "platform/web/curl_transport.h"
#include "server/Server.h"
#include "tests/battle/battle_fixture.h"
#include "tests/server/server_fixture.h"
#include "tests/support/web_wait.h"

namespace {

using battletest::Json;

class ServerBattle : public battletest::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    curl = std::make_shared<web::CurlTransport>();
    web::SetTransport(curl);
    ASSERT_NO_FATAL_FAILURE(testsupport::StartLocalServer(server, TempDir() + "/server"));
    testsupport::UseServers("http://127.0.0.1:" + std::to_string(server->gamePort()),
                            "http://127.0.0.1:" + std::to_string(server->userPort()));
  }
  void TearDown() override {
    server.reset();
    BattleTest::TearDown();
  }

  Result Await(const async::Task<Result>& task) {
    EXPECT_TRUE(testsupport::FramesUntil([&] { return task.done(); }, curl.get(), 10));
    return task.result();
  }

  // A new account in the game with a squad strong enough for the first stage: the welcome
  // mail's gifts, two more turrets for diamonds and twelve levels on each of the three. (The
  // models take the new player's state over the last one's, as the turrets' ids are the same.)
  void EnterArmed(const std::string& account) {
    const Result login = Await(UserController::RegAndLogin(account, "secret1"));
    ASSERT_TRUE(login.IsOk()) << login.message;
    const auto data = *login.GetData();
    ASSERT_TRUE(Await(RoleController::Init(data["token"].get<std::string>(), data["openId"].get<std::string>())).IsOk());
    role->OnLogined();
    ASSERT_TRUE(Await(EmailController::GetList()).IsOk());
    ASSERT_TRUE(Await(EmailController::GetEmails(GameModel::Get<EmailModel>()->AllCanGetEmailIds())).IsOk());
    ASSERT_TRUE(Await(RoleController::HeroBuy(1)).IsOk());
    ASSERT_TRUE(Await(RoleController::HeroBuy(1)).IsOk());
    for (int id = 1; id <= 3; ++id)
      for (int i = 0; i < 12; ++i) ASSERT_TRUE(Await(RoleController::HeroUpLevel(id)).IsOk()) << id << " " << i;
    ASSERT_EQ(role->GetHeroNum(), 3);
  }

  // A battle of the squad of turrets 1 to 3 on a stage, played to its end at a speed; its
  // report has been answered when this returns.
  FightSpaceView* Play(SelectType mode, int32_t number, float speed) {
    FightSpaceView* field = MakeField(mode);
    if (field == nullptr) return nullptr;
    field->FreshHeroes({1, 2, 3}, true, nullptr);
    field->timeScale = speed;
    field->Enter(SysNumberController::GetByNumber(number));
    EXPECT_TRUE(field->start());
    EXPECT_TRUE(testsupport::FramesUntil([&] { return !field->start(); }, curl.get(), 90));
    EXPECT_TRUE(FightSettlementView::win || field->reporting()) << "the battle was lost";
    EXPECT_TRUE(testsupport::FramesUntil([&] { return !field->reporting(); }, curl.get(), 20));
    return field;
  }

  static std::string Encrypted(const Json& record) {
    return StringExtension::AesEncrypt(record.dump(), *BattleReportKey::Get()).value_or("");
  }

  std::shared_ptr<web::CurlTransport> curl;
  std::unique_ptr<server::LocalServer> server;
};

TEST_F(ServerBattle, AWonStageIsRewardedFromTheFieldsOwnReportAndEveryInflatedCopyIsRefused) {
  ASSERT_NO_FATAL_FAILURE(EnterArmed("battler1"));
  FightSpaceView* field = Play(SelectType::关卡, 1, 1);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(role->main().number, 1) << "the server took the report";
  EXPECT_TRUE(FightSettlementView::win);
  ASSERT_TRUE(FightSettlementView::itemList.has_value());
  EXPECT_EQ(FightSettlementView::itemList->size(), 2u) << "600 gold and 10 diamonds";

  // The same record, for a second player with the same squad: each copy that claims what the
  // battle did not give is refused by its check, and the record itself is taken.
  const Json record = field->GetCheckData().ToJson();
  ASSERT_NO_FATAL_FAILURE(EnterArmed("battler2"));
  struct Case {
    const char* what;
    void (*edit)(Json& r);
    const char* refusal;
  };
  const Case cases[] = {
      {"a battle shorter than the waves", [](Json& r) { r["gameTime"] = 0.2; }, "战斗时间不符"},
      {"a battle past the time limit", [](Json& r) { r["gameTime"] = 106; }, "战斗时间不符"},
      {"a turret firing faster than it can", [](Json& r) { r["list"][0]["dams"] = 1000000000; }, "炮台伤害超出上限"},
      {"more damage than the enemies could take",
       [](Json& r) {
         for (Json& s : r["list"]) s["dams"] = 1000;
       },
       "伤害超出敌人血量"},
      {"an enemy fewer", [](Json& r) { r["info"]["hps"].back() = r["info"]["hps"].back().get<int>() - 1; }, "战斗未完成"},
      {"an enemy that did not fall", [](Json& r) { r["info"]["nums"] = r["info"]["nums"].get<int>() - 1; }, "战斗未完成"},
      {"another stage's hit points", [](Json& r) { r["info"]["hps"][0] = 42; }, "敌人与关卡不符"},
      {"hit-point counts beyond 64 bits", [](Json& r) {
         constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
         r["info"]["hps"] = {40, kMax, 26, kMax};
       }, "数值溢出"},
      {"damage beyond 64 bits", [](Json& r) { r["list"][0]["dams"] = std::numeric_limits<uint64_t>::max(); }, "格式错误"},
      {"negative damage", [](Json& r) { r["list"][0]["dams"] = -5; }, "格式错误"},
      {"a turret the player does not own", [](Json& r) { r["i1"][0]["id"] = 99; }, "炮台不存在"},
      {"a turret twice", [](Json& r) { r["i1"][1] = r["i1"][0]; }, "阵容错误"},
      {"damage of a turret outside the squad", [](Json& r) { r["list"][0]["id"] = 99; }, "阵容错误"},
      {"a stronger turret", [](Json& r) { r["i1"][0]["dam"] = r["i1"][0]["dam"].get<int>() + 1; }, "炮台数据不符"},
  };
  for (const Case& c : cases) {
    Json tampered = record;
    c.edit(tampered);
    const Result r = Await(RoleController::FightNumber(1, Encrypted(tampered)));
    EXPECT_EQ(r.code, StatusCode::BadRequest) << c.what;
    EXPECT_EQ(r.message, std::string("战报校验失败: ") + c.refusal) << c.what;
  }
  EXPECT_EQ(role->main().number, 0) << "nothing refused was paid";
  const Result taken = Await(RoleController::FightNumber(1, Encrypted(record)));
  ASSERT_TRUE(taken.IsOk()) << taken.message;
  EXPECT_EQ(role->main().number, 1);
  const Result next = Await(RoleController::FightNumber(2, Encrypted(record)));
  EXPECT_EQ(next.message, "战报校验失败: 敌人与关卡不符") << "a stage-1 record does not clear stage 2";
  EXPECT_EQ(role->main().number, 1);
}

TEST_F(ServerBattle, ADiamondBattlesOwnReportIsTakenOncePerBattle) {
  ASSERT_NO_FATAL_FAILURE(EnterArmed("battler3"));
  FightSpaceView* field = Play(SelectType::钻石本, 10001, 3);
  ASSERT_NE(field, nullptr);
  const Json record = field->GetCheckData().ToJson();
  EXPECT_EQ(role->main().diaNum, 2) << "the server took the report";
  EXPECT_GT(role->main().diaDamage, 0);

  // The same record at once is the same battle's: refused, no attempt spent. A third of its
  // game time later (the top speed) it may be another battle's.
  const Result again = Await(RoleController::FightDia(10001, Encrypted(record)));
  EXPECT_EQ(again.message, "战报校验失败: 战报已提交");
  EXPECT_EQ(role->main().diaNum, 2);
  Json inflated = record;
  inflated["list"][0]["dams"] = 2147483647;
  EXPECT_EQ(Await(RoleController::FightDia(10001, Encrypted(inflated))).message, "战报校验失败: 炮台伤害超出上限");
  server->AdvanceClock(static_cast<int64_t>(record["gameTime"].get<double>() / 3 * 1000) + 1);
  ASSERT_TRUE(Await(RoleController::FightDia(10001, Encrypted(record))).IsOk());
  EXPECT_EQ(role->main().diaNum, 1);
}

}  // namespace

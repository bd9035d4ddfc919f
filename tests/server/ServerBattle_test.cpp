// A real stage battle of the shipped client, reported to the local server: the battle field's
// own record passes the server's check and the stage's rewards reach the result screen.
#include <gtest/gtest.h>

#include "battle/FightSettlementView.h"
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

  std::shared_ptr<web::CurlTransport> curl;
  std::unique_ptr<server::LocalServer> server;
};

TEST_F(ServerBattle, AWonStageIsRewardedFromTheFieldsOwnReport) {
  const Result login = Await(UserController::RegAndLogin("battler1", "secret1"));
  ASSERT_TRUE(login.IsOk()) << login.message;
  const auto data = *login.GetData();
  ASSERT_TRUE(Await(RoleController::Init(data["token"].get<std::string>(), data["openId"].get<std::string>())).IsOk());
  role->OnLogined();
  // A squad strong enough for the first stage: the welcome mail's gifts, the gold on levels,
  // the diamonds on turrets.
  ASSERT_TRUE(Await(EmailController::GetList()).IsOk());
  ASSERT_TRUE(Await(EmailController::GetEmails(GameModel::Get<EmailModel>()->AllCanGetEmailIds())).IsOk());
  ASSERT_TRUE(Await(RoleController::HeroBuy(1)).IsOk());
  ASSERT_TRUE(Await(RoleController::HeroBuy(1)).IsOk());
  for (int id = 1; id <= 3; ++id)
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(Await(RoleController::HeroUpLevel(id)).IsOk()) << id << " " << i;
  ASSERT_EQ(role->GetHeroNum(), 3);

  FightSpaceView* field = MakeField(SelectType::关卡);
  ASSERT_NE(field, nullptr);
  field->FreshHeroes({1, 2, 3}, true, nullptr);
  field->Enter(SysNumberController::GetByNumber(1));
  ASSERT_TRUE(field->start());
  ASSERT_TRUE(testsupport::FramesUntil([&] { return !field->start(); }, curl.get(), 60));
  ASSERT_TRUE(FightSettlementView::win || field->reporting()) << "the battle was lost";
  ASSERT_TRUE(testsupport::FramesUntil([&] { return !field->reporting(); }, curl.get(), 20));

  EXPECT_EQ(role->main().number, 1) << "the server took the report";
  EXPECT_TRUE(FightSettlementView::win);
  ASSERT_TRUE(FightSettlementView::itemList.has_value());
  EXPECT_EQ(FightSettlementView::itemList->size(), 2u) << "600 gold and 10 diamonds";
}

}  // namespace

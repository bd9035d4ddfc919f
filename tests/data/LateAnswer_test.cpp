// Answers to calls sent before a log-out: the caller still completes and the loading lock is
// released once, but nothing of the answer reaches the next player's models or screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/EmailModel.h"
#include "net/EmailController.h"
#include "net/RoleController.h"
#include "tests/data/role_fixture.h"

namespace {

using testsupport::ErrorAnswer;
using testsupport::OkAnswer;
using testsupport::StatusAnswer;

constexpr const char* kReward = "/Role/getDailyReward";

class LateAnswerTest : public testsupport::RoleTest {
 protected:
  // A successful answer that gives the player a mail, gold and a turret, with the server time.
  static std::string Rewarding() {
    const Json entries = Json::array({
        Entry(GameEvent::emailListChange, {{"emails", Json::array({{{"id", "a"}}})}}),
        Entry(GameEvent::itemsChange, Items({{kGold, 500}})),
        Entry(GameEvent::heroesChange, Json::array({{{"id", 1}, {"sysId", 4}, {"level", 1}, {"star", 1}}})),
    });
    return Json{{"statusCode", 200}, {"timestamp", 1767614400123}, {"data", entries}}.dump();
  }
  EmailModel* mail() const { return GameModel::Get<EmailModel>(); }
};

TEST_F(LateAnswerTest, AnAnswerArrivingAfterALogOutReachesNoModelAndShowsNothing) {
  struct Case {
    const char* name;
    web::Response answer;
  };
  const Case cases[] = {
      {"changes", OkAnswer(Rewarding())},
      {"refusal", OkAnswer(R"({"statusCode":5001,"message":"兑换码不存在","timestamp":1767614400123})")},
      {"expired token", StatusAnswer(401)},
      {"maintenance", OkAnswer(R"({"statusCode":506,"message":"维护中"})")},
      {"refused connection", ErrorAnswer()},
      {"not JSON", OkAnswer("oops")},
  };
  for (const Case& c : cases) {
    GameModel::Init();
    Login("p1");
    events.clear();
    transport->Queue(kReward, c.answer, 3);
    auto task = RoleController::GetDailyReward();
    Frames(1, 0.1f);
    GameModel::Init();  // logging out while the answer is on its way
    Login("p2");
    Frames(5, 0.1f);
    ASSERT_TRUE(task.done()) << c.name;
    const Result& r = task.result();
    EXPECT_FALSE(r.IsOk()) << c.name;
    EXPECT_EQ(r.code, StatusCode::SessionEnded) << c.name;
    EXPECT_EQ(r.message, "已退出登录") << c.name;
    EXPECT_TRUE(r.items.empty()) << c.name;
    EXPECT_EQ(mail()->emailDict.size(), 0u) << c.name;
    EXPECT_EQ(role->GetItemNum(kGold), 0) << c.name;
    EXPECT_EQ(role->GetHeroNum(), 0) << c.name;
    // The lock is released; no tip, error event (so no prompt of the player model) or server time.
    EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close"})) << c.name;
  }
  EXPECT_EQ(transport->pending(), 0u);
}

TEST_F(LateAnswerTest, CallsOfTheNextSessionAreAnsweredAsUsual) {
  // Sent before the log-out, the answer would have been the player's.
  Login("p1");
  transport->Queue(kReward, OkAnswer(Rewarding()), 2);
  const Result before = Await(RoleController::GetDailyReward());
  EXPECT_TRUE(before.IsOk());
  EXPECT_EQ(mail()->emailDict.size(), 1u);
  EXPECT_EQ(role->GetItemNum(kGold), 500);
  EXPECT_EQ(Pairs(before.items), (std::vector<std::pair<int, int>>{{kGold, 500}}));

  // Sent after it, the answer is the next player's.
  GameModel::Init();
  Login("p2");
  events.clear();
  transport->Queue(kReward, OkAnswer(Rewarding()), 2);
  const Result after = Await(RoleController::GetDailyReward());
  EXPECT_TRUE(after.IsOk());
  EXPECT_EQ(mail()->emailDict.size(), 1u);
  EXPECT_EQ(role->GetItemNum(kGold), 500);
  EXPECT_EQ(role->GetHeroNum(), 1);
  EXPECT_EQ(Pairs(after.items), (std::vector<std::pair<int, int>>{{kGold, 500}}));
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close", "time 1767614400123"}));

  transport->Queue(kReward, OkAnswer(R"({"statusCode":5001,"message":"兑换码不存在"})"), 2);
  events.clear();
  EXPECT_EQ(Await(RoleController::GetDailyReward()).code, StatusCode::CodeNotExist);
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close", Red("兑换码不存在"), "error 5001 兑换码不存在"}));
}

TEST_F(LateAnswerTest, ADroppedAnswerHidesTheOverlayOnlyWhenNoOtherCallHoldsIt) {
  Login("p1");
  transport->Queue(kReward, OkAnswer(Rewarding()), 3);                          // the previous player's
  transport->Queue("/email/getList", OkAnswer(Rewarding()), 2);                // the previous player's, no lock
  auto late = RoleController::GetDailyReward();
  auto lateMail = EmailController::GetList();
  Frames(1, 0.1f);
  GameModel::Init();
  Login("p2");
  transport->Queue(kReward, OkAnswer(R"({"statusCode":200,"timestamp":5})"), 4);  // the next player's
  auto next = RoleController::GetDailyReward();
  Frames(2, 0.1f);
  ASSERT_TRUE(late.done() && lateMail.done());
  EXPECT_FALSE(next.done());
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "open 0.5"})) << "the next player's call keeps the lock";
  Frames(2, 0.1f);
  ASSERT_TRUE(next.done());
  EXPECT_TRUE(next.result().IsOk());
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "open 0.5", "close", "time 5"}));
  EXPECT_EQ(lateMail.result().code, StatusCode::SessionEnded);
  EXPECT_EQ(mail()->emailDict.size(), 0u);
}

}  // namespace

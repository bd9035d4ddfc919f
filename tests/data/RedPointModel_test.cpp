// The badge model: its rules over the player and mail models, the keys each change
// re-evaluates and the order of the announcements, the polling and the registration.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/EventCenter.h"
#include "core/TimeExtenstion.h"
#include "core/TimerManager.h"
#include "data/RedPointModel.h"
#include "data/SysGlobal.h"
#include "platform/engine/clock.h"
#include "tests/data/role_fixture.h"
#include "view/RedPointView.h"

namespace {

using Strings = std::vector<std::string>;
// Milliseconds, the unit of the times compared with Now(): 60 * kMinute is an hour, 3 600 000.
constexpr int64_t kMinute = 60000;

// Tests push server changes through Change() and then look at one of two results: the keys the
// model announced, in order, or the count it stored for a key. An announcement marks an
// evaluation, not a changed count, so the two have to be checked separately.
class RedPointModelTest : public testsupport::RoleTest {
 protected:
  void SetUp() override {
    RoleTest::SetUp();
    badges = GameModel::Get<RedPointModel>();
    ASSERT_NE(badges, nullptr);
    // Subscribed after the base set-up, so badge announcements made during that set-up are not
    // recorded. The listener has to outlive a later GameModel::Init, because the first test still
    // records announcements after one.
    EventCenter::AddListener(GameEvent::redPointChange,
                             EventCenter::Callback<std::string>([this](const std::string& key) { announced.push_back(key); }));
  }

  static int64_t Now() { return TimeExtenstion::GetNowTime(true); }

  // Announcements of the next action only.
  template <class F>
  Strings Announced(F&& action) {
    // The listener appends for as long as the test runs, so without this clear the result would
    // also hold the keys of earlier changes. The return is a copy and later actions cannot alter
    // it.
    announced.clear();
    action();
    return announced;
  }

  // A player with three turrets, all in the idle squad, no tickets, no open diamond battle and
  // 30 minutes since the last collection: nothing to do in the challenges.
  void IdlePlayer() {
    // The polling test depends on this login: the timer evaluates no badge without one.
    Login("p1");
    Change(GameEvent::heroesChange, Json::array({{{"id", 11}, {"sysId", 1}}, {{"id", 12}, {"sysId", 1}},
                                                 {{"id", 13}, {"sysId", 2}}}));
    // Each field closes one reason for the badge. The diamond battle needs two of them, since it
    // counts as open when the damage is 0 or when lastDiaTime has been reached; hence a damage
    // above 0 and a time an hour ahead.
    Change(GameEvent::roleChange, {{"squad", {11, 12, 13, 0, 0}},
                                   {"cardBenNum", 0},
                                   {"gemBenNum", 0},
                                   {"diaDamage", 100},
                                   {"lastDiaTime", Now() + 60 * kMinute},
                                   {"lastGetSquadTime", Now() - 30 * kMinute}});
  }

  // Borrowed from GameModel. Tests go on using it after another GameModel::Init, so registration
  // must keep the same instance.
  RedPointModel* badges = nullptr;
  // Keys in the order they were announced, repeats included.
  Strings announced;
};

TEST_F(RedPointModelTest, CountsAreReadThroughTheWidgetsCallbackAndSurviveANewRegistration) {
  ASSERT_TRUE(RedPointView::freshCallBack);
  EXPECT_EQ(Announced([&] { badges->ChangeMainRedPoint("邮件", 3); }), Strings{"邮件"});
  EXPECT_EQ(RedPointView::freshCallBack("邮件"), 3);
  EXPECT_EQ(RedPointView::freshCallBack("签到"), 0) << "a key no rule has set";

  // Clearing the callback proves that the registration installs it again; otherwise the old one
  // would still answer and hide a missing assignment.
  RedPointView::freshCallBack = nullptr;
  GameModel::Init();  // logging out
  ASSERT_TRUE(RedPointView::freshCallBack);
  // Registration clears the player's data but not the stored badge counts, so the 3 set above is
  // still there.
  EXPECT_EQ(RedPointView::freshCallBack("邮件"), 3);
  EXPECT_EQ(TimerManager::usingTimers().size(), 1u) << "one polling timer";
  // A second subscription would evaluate the rule twice and give the key twice.
  EXPECT_EQ(Announced([] { Change(GameEvent::heroChange, {{"id", 1}}); }), Strings{"成就"}) << "subscribed once";
}

TEST_F(RedPointModelTest, EachChangeEvaluatesItsKeysInTheTableOrder) {
  const struct {
    GameEvent event;
    Json data;
    // The exact sequence, so a missing, extra, repeated or reordered key fails the row.
    Strings keys;
  } cases[] = {
      {GameEvent::roleChange, {{"squad", Json::array()}}, {"挑战"}},
      {GameEvent::roleChange, {{"lastDailyTime", 0}}, {"每日VIP奖励", "活动"}},
      {GameEvent::roleChange, {{"tasks", Json::object()}, {"lastWeekTime", 0}}, {"签到", "活动"}},
      {GameEvent::roleChange, {{"actives", Json::array()}}, {"活动"}},
      {GameEvent::roleChange, {{"diaNum", 1}, {"gemBenNum", 1}}, {"挑战"}},
      {GameEvent::roleChange, {{"notices", Json::array()}}, {"公告"}},
      {GameEvent::roleChange, {{"s_gold10", 1}, {"diaDamage", 5}}, {"成就"}},
      {GameEvent::roleChange, {{"playerName", "x"}, {"lastGetSquadTime", 1}}, {}},
      {GameEvent::roleChange,
       {{"number", 1}, {"notices", Json::array()}, {"squad", Json::array()}, {"lastWeekTime", 0}, {"lastDailyTime", 0}},
       {"每日VIP奖励", "签到", "活动", "挑战", "公告", "成就"}},
      // The daily reset is announced by the player model while it merges, before this entry's rules.
      {GameEvent::roleChange, {{"squad", Json::array()}, {"lastWeeTime", 5}}, {"签到", "每日VIP奖励", "召唤", "挑战"}},
      {GameEvent::itemsChange, Items({{kGold, 5}}), {}},
      {GameEvent::heroesChange, Json::array({{{"id", 1}}}), {"成就"}},
      {GameEvent::heroChange, {{"id", 2}}, {"成就"}},
      {GameEvent::achiDone, Json::array({1}), {"成就"}},
      // Once per pool of the entry whose table row is a free draw (pools 1 and 4).
      {GameEvent::luckyDrawChange, Json::array({{{"sysId", 1}}, {{"sysId", 2}}, {{"sysId", 4}}}), {"召唤", "召唤"}},
      {GameEvent::luckyDrawChange, Json::array({{{"sysId", 3}}}), {}},
      {GameEvent::emailListChange, {{"emails", Json::array()}}, {"邮件"}},
      {GameEvent::emailAddChange, {{"id", "m"}}, {"邮件"}},
      {GameEvent::emailReadChange, Json::array(), {"邮件"}},
      {GameEvent::emailGetChange, Json::array(), {"邮件"}},
      {GameEvent::emailDeleteChange, Json::array(), {"邮件"}},
      {GameEvent::emailDataChange, {{"sendNum", 1}}, {}},
  };
  // The rows share one player and their changes pile up. That does no harm here, as only the
  // evaluated keys are compared and a key is announced even when its count stays the same, such as
  // for an empty list of read mails.
  for (const auto& c : cases)
    EXPECT_EQ(Announced([&] { Change(c.event, c.data); }), c.keys) << GameEventName(c.event) << " " << c.data;
}

// Both models listen to the same mail events, so the badge is right only if the mail model's
// listener runs first. With the order reversed, each count below would lag one change behind.
TEST_F(RedPointModelTest, TheMailCountIsTakenAfterTheMailModelMergedTheChange) {
  Change(GameEvent::emailListChange, {{"emails", Json::array({{{"id", "a"}}, {{"id", "b"}},
                                                             {{"id", "c"}, {"isRead", true}, {"isGet", true}}})}});
  // Mails a and b are still unread; c is read and collected and does not count.
  EXPECT_EQ(badges->GetRedPoint("邮件"), 2);
  // Marks a as read and collected, which leaves b alone: 2 becomes 1.
  Change(GameEvent::emailReadChange, Json::array({{{"id", "a"}, {"isRead", true}, {"isGet", true}}}));
  EXPECT_EQ(badges->GetRedPoint("邮件"), 1);
  // This event carries the mail counters and not the mails, so no badge is evaluated.
  EXPECT_TRUE(Announced([] { Change(GameEvent::emailDataChange, {{"receiveNum", 9}}); }).empty());
  EXPECT_EQ(badges->GetRedPoint("邮件"), 1);
}

TEST_F(RedPointModelTest, ChallengeBadgeIsClearOnlyWhenThereIsNothingToDo) {
  const struct {
    const char* what;
    Json change;  // on top of the idle player
    // The badge is 1 or 0, not a sum: two gem tickets still give 1.
    int count;
  } cases[] = {
      {"nothing to do", Json::object(), 0},
      {"a diamond battle open", {{"diaDamage", 0}}, 1},
      {"a fragment ticket", {{"cardBenNum", 1}}, 1},
      {"a gem ticket", {{"gemBenNum", 2}}, 1},
      {"an hour of idle income", {{"lastGetSquadTime", Now() - 60 * kMinute}}, 1},
      {"a turret out of the squad", {{"squad", {11, 12, 0, 0, 0}}}, 1},
      // Collection times at the ends of the clock: collected ages ago, or not yet.
      {"collected at the clock's start", {{"lastGetSquadTime", std::numeric_limits<int64_t>::min()}}, 1},
      {"collected at the clock's end", {{"lastGetSquadTime", std::numeric_limits<int64_t>::max()}}, 0},
  };
  // The two extreme collection times guard the subtraction from now. With the smallest 64-bit
  // value a plain difference overflows and could come out negative, switching the badge off; it
  // has to count as a very long wait. The largest value lies in the future and yields no income.
  for (const auto& c : cases) {
    // Changes merge by field name, so the reason set by the previous row would stay. Starting from
    // the idle player again puts back each field a row may touch.
    IdlePlayer();
    Change(GameEvent::roleChange, c.change);
    badges->FreshFightRedPoint();  // the collection time alone triggers no evaluation
    EXPECT_EQ(badges->GetRedPoint("挑战"), c.count) << c.what;
  }
}

// The squad is full at the smaller of five and the number of turrets owned. With six owned, five
// are enough; with the idle player's three, three are.
TEST_F(RedPointModelTest, ChallengeBadgeAsksForFiveTurretsAtMost) {
  IdlePlayer();
  Json heroes = Json::array();
  for (int id = 11; id <= 16; ++id) heroes.push_back({{"id", id}, {"sysId", 1}});
  // This event re-evaluates only the achievement key. The squad change that follows is what brings
  // the challenge count up to date.
  Change(GameEvent::heroesChange, heroes);
  Change(GameEvent::roleChange, {{"squad", {11, 12, 13, 14, 0}}});
  EXPECT_EQ(badges->GetRedPoint("挑战"), 1) << "four of six";
  Change(GameEvent::roleChange, {{"squad", {11, 12, 13, 14, 15}}});
  EXPECT_EQ(badges->GetRedPoint("挑战"), 0) << "five of six";
}

TEST_F(RedPointModelTest, TheIdleTimeTurnsTheChallengeBadgeOnAtTheNextPoll) {
  IdlePlayer();
  EXPECT_EQ(badges->GetRedPoint("挑战"), 0);
  // Adds to the 30 minutes already waiting and reaches the one-hour limit exactly. Moving the
  // clock announces nothing; the badge changes when the timer next fires.
  engine::Clock::Advance(30 * kMinute);
  // 49 frames make 4.9 s and two more make 5.1 s, so the poll falls in between without relying on
  // sums of 0.1 reaching 5 exactly.
  EXPECT_EQ(Announced([] { Frames(49, 0.1f); }), Strings{}) << "not yet 5 s";
  EXPECT_EQ(Announced([] { Frames(2, 0.1f); }), (Strings{"召唤", "挑战"}));
  EXPECT_EQ(badges->GetRedPoint("挑战"), 1);
}

TEST_F(RedPointModelTest, ALargeIdleCeilingDoesNotWrapTheCap) {
  // 40000 minutes in milliseconds exceeds 32 bits; the cap stays far above an hour.
  Table<SysGlobalController>("SysGlobal", R"({"hangCeiling": 40000})");
  IdlePlayer();
  // 40000 minutes are 2 400 000 000 ms, while a signed 32-bit number ends at 2 147 483 647.
  // Wrapped, the cap would be negative and hold back the two hours waiting here.
  Change(GameEvent::roleChange, {{"lastGetSquadTime", Now() - 120 * kMinute}});
  badges->FreshFightRedPoint();
  EXPECT_EQ(badges->GetRedPoint("挑战"), 1);
  Table<SysGlobalController>("SysGlobal", R"({"hangCeiling": 30})");
  // The ceiling is read at each evaluation, so the new table counts without another player change:
  // 120 minutes are cut to 30, below the hour needed.
  badges->FreshFightRedPoint();
  EXPECT_EQ(badges->GetRedPoint("挑战"), 0) << "idle income capped at 30 minutes";
}

TEST_F(RedPointModelTest, PollingDoesNothingBeforeTheLogin) {
  // 12 s is long enough for two polls. The empty list is the real check, because a key that was
  // never evaluated also reads as 0.
  EXPECT_TRUE(Announced([] { Frames(120, 0.1f); }).empty());
  EXPECT_EQ(badges->GetRedPoint("召唤"), 0);
  EXPECT_EQ(badges->GetRedPoint("挑战"), 0);
}

// A pool is free when it has draws left and its endtime is not ahead of now; a pool without state
// counts as unused. The rows put the limits at three draws for pool 1 and one for pool 4.
TEST_F(RedPointModelTest, DrawBadgeLooksAtTheFreePoolsOneThenFour) {
  const int64_t later = Now() + 60 * kMinute;
  const struct {
    const char* what;
    Json pools;
    int count;
  } cases[] = {
      {"no state for pool 1", Json::array({{{"sysId", 4}, {"num", 1}}}), 1},
      {"pool 1 used up, no state for pool 4", Json::array({{{"sysId", 1}, {"num", 3}}}), 1},
      {"both used up", Json::array({{{"sysId", 1}, {"num", 3}}, {{"sysId", 4}, {"num", 1}}}), 0},
      {"pool 1 cooling down", Json::array({{{"sysId", 1}, {"num", 0}, {"endtime", later}}, {{"sysId", 4}, {"num", 1}}}),
       0},
      {"pool 1 cooled down", Json::array({{{"sysId", 1}, {"num", 2}, {"endtime", Now()}}, {{"sysId", 4}, {"num", 1}}}),
       1},
      {"pool 4 free", Json::array({{{"sysId", 1}, {"num", 3}}, {{"sysId", 4}, {"num", 0}, {"endtime", 0}}}), 1},
  };
  for (const auto& c : cases) {
    // Pools merge by id, so a pool of the previous row would otherwise still be known in rows that
    // need it absent. The badge count itself survives this call, but each row holds pool 1 or 4
    // and so forces a new evaluation.
    GameModel::Init();
    Change(GameEvent::luckyDrawChange, c.pools);
    EXPECT_EQ(badges->GetRedPoint("召唤"), c.count) << c.what;
  }
}

TEST_F(RedPointModelTest, ActivityBadgeForDueRewardsOrAnOpenBox) {
  const int64_t tomorrow = Now() + 24 * 60 * kMinute;
  const struct {
    const char* what;
    Json role;
    int count;
  } cases[] = {
      {"daily reward due", {{"lastDailyTime", 0}, {"lastWeekTime", tomorrow}}, 1},
      {"weekly reward due", {{"lastDailyTime", tomorrow}, {"lastWeekTime", 0}}, 1},
      {"20 points: no box", {{"lastDailyTime", tomorrow}, {"lastWeekTime", tomorrow},
                             {"tasks", {{"1", {{"sysId", 1}, {"done", 1}}}}}}, 0},
      {"40 points: box 1", {{"tasks", {{"1", {{"sysId", 1}, {"done", 1}}}, {"2", {{"sysId", 2}, {"done", 1}}}}}}, 1},
      {"box 1 claimed", {{"actives", {1}}}, 0},
  };
  // The rows build on one another and their order matters. The third moves both reward times to
  // tomorrow, the fourth keeps them and adds a second finished task, 20 + 20 points, and the last
  // claims the box which that sum opened.
  for (const auto& c : cases) {
    Change(GameEvent::roleChange, c.role);
    EXPECT_EQ(badges->GetRedPoint("活动"), c.count) << c.what;
  }
}

}  // namespace

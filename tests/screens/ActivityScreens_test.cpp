/*
 * Checks the daily activity screen and the weekly sign-in screen it opens. Each test sets the
 * role's state through Change, shows a screen, taps its buttons and compares what is shown with
 * the tips, sounds and request bodies recorded by the fixture. Server answers are queued before
 * the tap that triggers the request. Both screens hang on time stamps such as lastDailyTime and
 * lastWeekTime, which hold the moment a reward is due again, so tests set them relative to
 * GetNowTime or move the fixed clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StringExtension.h"
#include "core/TimeExtenstion.h"
#include "data/SysGlobal.h"
#include "data/SysWeek.h"
#include "platform/engine/clock.h"
#include "screens/ActivityView.h"
#include "screens/WeekSignInView.h"
#include "tests/screens/list_screen_fixture.h"
#include "view/ADConfirmView.h"
#include "view/RedPointView.h"
#include "view/TipConfirmView.h"

namespace {

using screentest::ListScreenTest;
using Json = nlohmann::ordered_json;

// The shipped tasks give 20, 20, 20, 10, 10, 10, 20 and 10 points; the chests need 30, 60, 100.
class ActivityScreen : public ListScreenTest {
 protected:
  // Builds the role's tasks object, keyed by the id as a string: {7, 2} becomes "7": {"sysId": 7,
  // "done": 2}. Tasks left out have no entry at all, and the screen shows them with no progress.
  static Json Tasks(std::initializer_list<std::pair<int, int>> progress) {
    Json tasks = Json::object();
    for (auto [id, done] : progress) tasks[std::to_string(id)] = {{"sysId", id}, {"done", done}};
    return tasks;
  }
  // Each row pairs the progress text with the viewCtr page, which is 1 for a completed task and 0
  // for an open one.
  static std::vector<std::pair<std::string, int>> Rows(ActivityView* view) {
    std::vector<std::pair<std::string, int>> rows;
    for (ui::Component* cell : Cells(view->list))
      rows.emplace_back(Child(cell, "doneText")->text(), Ctr(cell, "viewCtr")->selectedIndex());
    return rows;
  }
  // Per chest: button shown, badge shown.
  static std::vector<std::pair<bool, bool>> Chests(ActivityView* view) {
    return {{view->active1Btn->visible(), view->redPoint1->visible()},
            {view->active2Btn->visible(), view->redPoint2->visible()},
            {view->active3Btn->visible(), view->redPoint3->visible()}};
  }
};

}  // namespace

TEST_F(ActivityScreen, TasksShowProgressCappedAtTheirTargetAndThePointsDecideTheChests) {
  // Tasks 1 and 2 are complete and give 20 + 20 = 40 points; task 7 at 2/3 gives none. That passes
  // the first chest's 30 but not the second's 60.
  Change(GameEvent::roleChange, {{"tasks", Tasks({{1, 5}, {2, 1}, {7, 2}})}, {"actives", Json::array()}});
  ActivityView* view = ActivityView::ShowView();
  ASSERT_NE(view, nullptr);
  std::vector<std::pair<std::string, int>> rows = Rows(view);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0], (std::pair<std::string, int>{"1/1", 1})) << "past the target counts as complete";
  EXPECT_EQ(rows[1], (std::pair<std::string, int>{"1/1", 1}));
  EXPECT_EQ(rows[2], (std::pair<std::string, int>{"0/1", 0})) << "no progress yet";
  EXPECT_EQ(rows[6], (std::pair<std::string, int>{"2/3", 0}));
  EXPECT_EQ(Child(Cells(view->list)[0], "title")->text(), "完成1次关卡挑战");
  EXPECT_EQ(view->doneText->text(), "40/120");
  EXPECT_EQ(Chests(view), (std::vector<std::pair<bool, bool>>{{true, true}, {true, false}, {true, false}}));

  // Tasks 1, 2, 3 and 7 now give 4 x 20 = 80 points, enough for the second chest and short of the
  // third's 100.
  Change(GameEvent::roleChange, {{"tasks", Tasks({{1, 5}, {2, 1}, {3, 1}, {7, 3}})}});
  EXPECT_EQ(Rows(view)[6], (std::pair<std::string, int>{"3/3", 1})) << "a task change redraws the rows";
  EXPECT_EQ(view->doneText->text(), "80/120");
  EXPECT_EQ(Chests(view), (std::vector<std::pair<bool, bool>>{{true, true}, {true, true}, {true, false}}));

  // Only actives is sent, and the second chest keeps its badge, so a role change leaves the fields
  // it doesn't name as they were.
  Change(GameEvent::roleChange, {{"actives", {1}}});
  EXPECT_EQ(Chests(view), (std::vector<std::pair<bool, bool>>{{false, false}, {true, true}, {true, false}}));
}

TEST_F(ActivityScreen, ChestClaimsTipWhenShortOrTakenAndElseAskTheServer) {
  // Three tasks give exactly 60 points: the second chest can be claimed right at its threshold,
  // while the third, at 100, can't.
  Change(GameEvent::roleChange, {{"tasks", Tasks({{1, 1}, {2, 1}, {3, 1}})}, {"actives", {1}}});
  ActivityView* view = ActivityView::ShowView();
  ASSERT_TRUE(Tap(view->active3Btn));
  Press(view->active1Btn);  // hidden once claimed
  transport->Queue("/Role/getActive", Changes({Entry(GameEvent::roleChange, {{"actives", {1, 2}}})}));
  ASSERT_TRUE(Tap(view->active2Btn));
  Settle();
  // The tips come in the order of the presses: too few points for chest 3, then already claimed
  // for chest 1. Neither press reaches the server, as the single request body below shows.
  EXPECT_EQ(tips, (std::vector<std::string>{"活跃的不足", "奖励已领取"}));
  EXPECT_EQ(Bodies("/Role/getActive"), (std::vector<Json>{{{"sysId", 2}}}));
  EXPECT_EQ(sounds, (std::vector<std::string>{"领取"}));
  EXPECT_FALSE(view->active2Btn->visible());
}

TEST_F(ActivityScreen, TheDailyRewardIsClaimedOnlyWhenDue) {
  const int64_t now = TimeExtenstion::GetNowTime(true);
  // A stamp one minute ahead means the reward has been taken and is not due yet.
  Change(GameEvent::roleChange, {{"lastDailyTime", now + 60000}});
  ActivityView* view = ActivityView::ShowView();
  ASSERT_TRUE(Tap(view->dailyBtn));
  EXPECT_EQ(tips, (std::vector<std::string>{"今日VIP奖励已领取"}));

  // A stamp equal to the present moment already counts as due.
  Change(GameEvent::roleChange, {{"lastDailyTime", now}});
  transport->Queue("/Role/getDailyReward", Changes({}));
  ASSERT_TRUE(Tap(view->dailyBtn));
  Settle();
  // One request in total, so the earlier tap that only gave a tip sent none.
  EXPECT_EQ(Bodies("/Role/getDailyReward").size(), 1u);
  EXPECT_EQ(sounds, (std::vector<std::string>{"领取"}));
}

TEST_F(ActivityScreen, TheSignInButtonOpensTheWeeklySignIn) {
  ActivityView* view = ActivityView::ShowView();
  ASSERT_TRUE(Tap(view->signInBtn));
  EXPECT_EQ(UIManager::GetTopView("Main"), UIManager::GetViewObject("WeekSignIn"));
  UIManager::PopView("Main", true);
  EXPECT_EQ(UIManager::GetTopView("Main"), view);
}

TEST_F(ActivityScreen, TheDailyAndSignInBadgesJoinTheMainScreensBadges) {
  const int64_t now = TimeExtenstion::GetNowTime(true);
  Change(GameEvent::roleChange, {{"lastDailyTime", now}, {"lastWeekTime", now + 60000}});
  // The main screen comes first because its goldBtn carries the badge component that the activity
  // screen is expected to share. Adding RedPointView to that button again must hand back the same
  // one.
  MainView* main = ShowMain();
  ActivityView* view = ActivityView::ShowView();
  EXPECT_EQ(view->pointView, UIManager::AddComponent<RedPointView>(main->goldBtn)) << "the main screen's badges";
  ui::Object* daily = view->dailyBtn->GetChild("redPoint").get();
  ui::Object* signIn = view->signInBtn->GetChild("redPoint").get();
  EXPECT_TRUE(daily->visible());
  EXPECT_FALSE(signIn->visible());

  // The two stamps swap places, so each badge is seen both lit and dark and can't be following the
  // other's stamp.
  Change(GameEvent::roleChange, {{"lastDailyTime", now + 60000}, {"lastWeekTime", now}});
  EXPECT_FALSE(daily->visible());
  EXPECT_TRUE(signIn->visible());
}

// The help texts open beside their buttons: (screen, text, width, height, alignment).
TEST_F(ActivityScreen, TheHelpButtonsShowTheirTextsBesideThem) {
  // The open functions run inside the loop, not while the table is built, so each screen is on
  // show when its button is tapped.
  struct Case {
    ui::Button* (*open)();
    std::string text;
    engine::Vector2 size;
    ui::Align align;
  };
  const Case cases[] = {
      {[] { return ActivityView::ShowView()->helpBtn; },
       SysGlobalController::main().taskDesc,
       {550, 200},
       ui::Align::Center},
      {[] { return WeekSignInView::ShowView()->helpBtn; }, WeekSignInView::HelpText(), {400, 420}, ui::Align::Left},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Tap(c.open()));
    TipConfirmView* help = TipConfirmView::classView.get();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(ui::Root::inst().IsPopupShowing(*help->view));
    EXPECT_EQ(help->title->text(), c.text);
    EXPECT_EQ(help->view->size(), c.size);
    EXPECT_EQ(help->title->align(), c.align);
    // Both rounds look at the same TipConfirmView::classView. With the popup hidden here, the next
    // IsPopupShowing check depends on the next tap.
    ui::Root::inst().HidePopup();
  }
}

class WeekSignIn : public ListScreenTest {
 protected:
  // The server's answer when an advert reward could not be granted.
  static constexpr int kNoReward = 4000;
  // The page follows the clock as frames run, so one frame passes before a test reads the view.
  WeekSignInView* Open() {
    WeekSignInView* view = WeekSignInView::ShowView();
    Frames(1);
    return view;
  }
  static bool CompensationShown() { return UIManager::IsShowing("MakeUp"); }
  // Joins the tile's name and count, as in "钻石 x100", to match the form of the expected strings.
  std::string Reward(WeekSignInView* view) {
    return Child(view->resultCom, "title")->text() + " " + Child(view->resultCom, "num")->text();
  }
};

TEST_F(WeekSignIn, TodaysRewardFollowsTheDevicesWeekDayWithSundayAsDayOne) {
  struct Case {
    int64_t utcMs;
    const char* reward;  // the tile name and count of the day's record
  };
  // The base is 12:00 UTC on Monday, so adding 4 days and 5 hours gives 17:00 UTC on Friday. The
  // local offset of 8 hours carries that into Saturday: record 7, where the UTC weekday would give
  // record 6.
  const int64_t day = 24 * 3600 * 1000;
  const int64_t monday = testsupport::kFixedUtcMs;  // 20:00 on Monday at UTC+8
  const Case cases[] = {
      {monday - day, "钻石 x100"},                            // Sunday: record 1
      {monday, "金币 x5000"},                                 // Monday: record 2
      {monday + 5 * day, "狙击炮碎片 x5"},                    // Saturday: record 7
      {monday + 4 * day + 5 * 3600 * 1000, "狙击炮碎片 x5"},  // 17:00 UTC Friday is Saturday 01:00 locally
  };
  WeekSignInView* view = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reward);
    // The clock is set before the view opens, and the view is popped after each case, so each
    // reward comes from a fresh showing on that day.
    engine::Clock::SetFixed(c.utcMs, testsupport::kUtcPlus8Ms);
    view = Open();
    EXPECT_EQ(Reward(view), c.reward);
    UIManager::PopView("Main", true);
  }
}

TEST_F(WeekSignIn, ThePageFlipsByItselfWhenTheServerClockReachesTheLock) {
  const int64_t now = TimeExtenstion::GetNowTime(true);
  // Page 1 is the taken page, shown while lastWeekTime lies ahead; page 0 offers the claims. The
  // lock is tested one millisecond before its end and at its end: 1999 still shows page 1, 2000
  // shows page 0.
  Change(GameEvent::roleChange, {{"lastWeekTime", now + 2000}});
  WeekSignInView* view = Open();
  EXPECT_EQ(view->viewCtr->selectedIndex(), 1);
  engine::Clock::SetFixed(testsupport::kFixedUtcMs + 1999, testsupport::kUtcPlus8Ms);
  Frames(1);
  EXPECT_EQ(view->viewCtr->selectedIndex(), 1);
  engine::Clock::SetFixed(testsupport::kFixedUtcMs + 2000, testsupport::kUtcPlus8Ms);
  Frames(1);
  EXPECT_EQ(view->viewCtr->selectedIndex(), 0);
  // The flip comes from the clock alone, without asking the server.
  EXPECT_EQ(AllSent(), 0u);
}

// While today's reward is taken neither claim is offered: no request, no advert watched for
// a reward the server can only refuse. Both come back when the lock ends.
TEST_F(WeekSignIn, TheTakenPageOffersNeitherClaimUntilTheLockEnds) {
  const int64_t now = TimeExtenstion::GetNowTime(true);
  Change(GameEvent::roleChange, {{"lastWeekTime", now + 2000}});
  WeekSignInView* view = Open();
  ASSERT_EQ(view->viewCtr->selectedIndex(), 1);
  // Tap reports false when the button can't be pressed, so these lines check that both claims are
  // out of reach.
  EXPECT_FALSE(Tap(view->getBtn));
  EXPECT_FALSE(Tap(view->get2Btn));
  Settle();
  EXPECT_FALSE(PopupShowing(ADConfirmView::classView.get())) << "no advert for a taken reward";
  EXPECT_EQ(AllSent(), 0u);

  engine::Clock::SetFixed(testsupport::kFixedUtcMs + 2000, testsupport::kUtcPlus8Ms);
  Frames(1);
  ASSERT_EQ(view->viewCtr->selectedIndex(), 0);
  ASSERT_TRUE(Tap(view->get2Btn));
  EXPECT_TRUE(PopupShowing(ADConfirmView::classView.get()));
  // The advert popup is closed without reporting, which leaves the plain claim's button free to
  // tap.
  ui::Root::inst().HidePopup();
  transport->Queue("/Role/getWeek", Changes({}));
  ASSERT_TRUE(Tap(view->getBtn));
  Settle();
  // The only body has ad false, so opening and hiding the advert claimed nothing.
  EXPECT_EQ(Bodies("/Role/getWeek"), (std::vector<Json>{{{"ad", false}}}));
}

TEST_F(WeekSignIn, TheSingleRewardAndTheDoubledOneForAVoucherAskTheServerAtOnce) {
  WeekSignInView* view = Open();
  // The empty set of changes leaves lastWeekTime as it was, so the page still offers the doubled
  // claim for the second half of the test.
  transport->Queue("/Role/getWeek", Changes({}));
  ASSERT_TRUE(Tap(view->getBtn));
  Settle();
  // With one kAdFree in the items the doubled claim goes straight to the server with ad true, and
  // no advert is opened.
  Change(GameEvent::itemsChange, Items({{kAdFree, 1}}));
  transport->Queue("/Role/getWeek", Refused("奖励已发完", kNoReward));
  ASSERT_TRUE(Tap(view->get2Btn));
  Settle();
  EXPECT_EQ(Bodies("/Role/getWeek"), (std::vector<Json>{{{"ad", false}}, {{"ad", true}}}));
  // One sound for two requests: the refused claim plays none.
  EXPECT_EQ(sounds, (std::vector<std::string>{"领取"}));
  EXPECT_FALSE(CompensationShown()) << "a failed voucher claim opens no compensation";
}

// The refusal is the same one as in the voucher test, but here it comes after an advert, and that
// is the case in which the compensation opens.
TEST_F(WeekSignIn, WithoutAVoucherTheDoubledRewardFollowsTheAdvertAndAFailureOpensTheCompensation) {
  WeekSignInView* view = Open();
  ASSERT_TRUE(Tap(view->get2Btn));
  ADConfirmView* advert = ADConfirmView::classView.get();
  ASSERT_NE(advert, nullptr);
  EXPECT_TRUE(ui::Root::inst().IsPopupShowing(*advert->view));
  EXPECT_EQ(advert->tempDesc, "观看广告\n双倍领取");
  EXPECT_TRUE(Bodies("/Role/getWeek").empty()) << "nothing is claimed before the advert reports";

  // The fallback answers requests that have no queued answer, here those to /role/getAdFree; only
  // the claim itself is refused.
  transport->SetFallback(testsupport::OkAnswer(R"({"statusCode":200})"));
  transport->Queue("/Role/getWeek", Refused("奖励已发完", kNoReward));
  // The reported result is false, yet the claim still goes out with ad true.
  ADConfirmView::callback(false);  // the advert popup reports, whatever its result
  Settle(20);
  EXPECT_GE(Bodies("/role/getAdFree").size(), 1u);
  EXPECT_EQ(Bodies("/Role/getWeek"), (std::vector<Json>{{{"ad", true}}}));
  EXPECT_TRUE(sounds.empty());
  EXPECT_TRUE(CompensationShown());
}

TEST_F(WeekSignIn, TheHelpTextListsEveryDayWithItsRewardInTheResourcesColour) {
  const std::string help = WeekSignInView::HelpText();
  // The days run from Sunday to Saturday, the order of records 1 to 7. Currencies and vouchers put
  // the amount before the name (100钻石), while fragments and gems put it after with an x (寒冰炮碎片x5).
  const std::string expected =
      StringExtension::Title("       签到奖励说明\n") + "周日 " + StringExtension::Color("100钻石", "3FC8FF") + "\n" +
      "周一 " + StringExtension::Color("5000金币", "FFD700") + "\n" + "周二 " +
      StringExtension::Color("2扫荡券", "00E5FF") + "\n" + "周三 " + StringExtension::Color("寒冰炮碎片x5", "4FC3F7") +
      "\n" + "周四 " + StringExtension::Color("2级减速宝石x1", "02E702") + "\n" + "周五 " +
      StringExtension::Color("2免广告券", "7CFC00") + "\n" + "周六 " +
      StringExtension::Color("狙击炮碎片x5", "FFD54F") + "\n" + StringExtension::Green("       每日凌晨刷新");
  EXPECT_EQ(help, expected);
}

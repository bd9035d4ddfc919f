// The main screen: its background duties (timers, the one-request-at-a-time rule, network),
// the daily-reset and VIP conditions, the balloon check, the counters, item tips and voucher
// button, the re-layout after a resize, the music, and the diamond advert.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/TimeExtenstion.h"
#include "data/SysVip.h"
#include "platform/engine/application.h"
#include "platform/engine/clock.h"
#include "screens/BallView.h"
#include "screens/MainView.h"
#include "screens/MakeUpView.h"
#include "tests/screens/screen_fixture.h"
#include "view/ADConfirmView.h"
#include "view/TipConfirmView.h"
#include "view/VipDescView.h"

namespace {

using screentest::Json;

// Paths are compared as the screen sends them, so their case matters: the balloon and advert paths
// start with a capital "/Role", the others with "/role".
constexpr const char* kWee = "/role/freshWee";
constexpr const char* kVip = "/role/freshVip";
constexpr const char* kBalloon = "/Role/getBalloon";
constexpr const char* kMail = "/email/getList";
constexpr const char* kAdStone = "/Role/getAdStoneReward";
constexpr const char* kVoucherPoll = "/role/getAdFree";

// Frames of a quarter second: the timers' intervals are whole numbers of them.
constexpr float kDt = 0.25f;
// Must stay the inverse of kDt. A quarter is exact in binary, so 40 frames add up to exactly 10 s
// and a test can check the very frame on which a timer fires.
constexpr int kPerSecond = 4;

class MainViewTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Any request without an answer of its own succeeds without bringing changes. A duty therefore
    // finishes but leaves its condition as it was, and can ask again at its next turn.
    transport->SetFallback(testsupport::OkAnswer(R"({"statusCode":200})"));
    // Quiet by default: no daily reset and no balloon due.
    Role& r = role->main();
    // Both times are lower bounds: a duty is due once now has reached them. An hour ahead keeps it
    // silent until a test moves the time back.
    r.lastWeeTime = Now() + kHour;
    r.lastBalloonTime = Now() + kHour;
  }

  static constexpr int64_t kHour = 3600 * 1000;
  // The game time in milliseconds, taken from the engine clock that the tests fix. Running frames
  // advances the timers but not this value.
  static int64_t Now() { return TimeExtenstion::GetNowTime(true); }
  // The cast drops fractions of a frame, so pass multiples of 0.25: 129.75 s gives 519 frames.
  static void Seconds(float seconds) { Frames(static_cast<int>(seconds * kPerSecond), kDt); }

  MainView* Show() {
    MainView* view = MainView::ShowView();
    EXPECT_NE(view, nullptr);
    return view;
  }
  static void Hide() { UIManager::CloseView(ComName::Main); }
  // Only announces the gain. The owned amount is set through Own, so a test that needs both calls
  // Own first.
  static void ItemGained(int32_t sysId, int32_t num) { EventCenter::Broadcast(GameEvent::itemChange, sysId, num); }
  // Takes null as not shown, because a popup's classView may not exist before its first use.
  static bool Popped(const UIComponent* popup) {
    return popup != nullptr && ui::Root::inst().IsPopupShowing(*popup->view);
  }
};

TEST_F(MainViewTest, TheDutiesRunOnTheirTimersWithTheMusicWhileShownAndStopWhenHidden) {
  role->main().lastWeeTime = Now();
  Show();
  EXPECT_EQ(AudioManager::musicName(), "背景音乐");
  EXPECT_TRUE(UIManager::IsShowing(ComName::Menu));
  EXPECT_EQ(SentCount(kMail), 1u) << "the mail is polled at once";

  // Runs 39 of the 40 frames, so the following single frame is the one that completes the 10 s.
  Frames(10 * kPerSecond - 1, kDt);
  EXPECT_EQ(SentCount(kWee), 0u);
  Frames(1, kDt);
  EXPECT_EQ(SentCount(kWee), 1u) << "the daily reset is checked at 10 s";
  Seconds(10);
  EXPECT_EQ(SentCount(kWee), 2u) << "and every 10 s, while now is past the last reset";

  // 20 s have passed, so this stops at 149.75 s, one frame before the second mail poll. By 150 s
  // the 10 s timer has fired 15 times.
  Seconds(150 - 20 - 0.25f);
  EXPECT_EQ(SentCount(kMail), 1u);
  Seconds(0.25f);
  EXPECT_EQ(SentCount(kMail), 2u) << "the mail is polled again at 150 s";
  EXPECT_EQ(SentCount(kWee), 15u);
  EXPECT_EQ(SentCount(kVip), 0u) << "no experience: level 0, as the player has";
  EXPECT_EQ(SentCount(kBalloon), 0u);

  Hide();
  EXPECT_FALSE(AudioManager::musicName().has_value());
  const size_t sent = transport->requests().size();
  // Long enough for 40 reset checks and two mail polls, so a timer that outlived the screen would
  // show up in the count.
  Seconds(400);
  EXPECT_EQ(transport->requests().size(), sent) << "the timers end with the screen";

  // Shown again: the timers, the mail poll and the music start over.
  Show();
  EXPECT_EQ(SentCount(kMail), 3u);
  EXPECT_EQ(AudioManager::musicName(), "背景音乐");
  Seconds(10);
  EXPECT_EQ(SentCount(kWee), 16u);
}

// Traced from showing: the balloon request leaves on the first frame and stays open for about 25
// s. The VIP check at 1 s and the resets at 10 s and 20 s fall into that time and are dropped, not
// queued. The reset at 30 s is the first to find nothing in flight.
TEST_F(MainViewTest, AtMostOneOfTheDailyResetTheVipCheckAndTheBalloonRequestIsInFlight) {
  Role& r = role->main();
  r.lastWeeTime = Now();
  r.lastBalloonTime = 0;
  Own({{kVipExp, 5}});  // level 1, the player has 0
  // The balloon answer takes 25 s and brings a balloon.
  Reply(kBalloon, Json::array({Entry(GameEvent::roleChange, {{"ballonType", 2}})}), 25 * kPerSecond);
  MainView* view = Show();

  Frames(1, kDt);
  EXPECT_EQ(SentCount(kBalloon), 1u);
  EXPECT_TRUE(view->freshBalling);
  Seconds(24);
  EXPECT_EQ(SentCount(kVip), 0u) << "the VIP check waits for nothing: it is skipped";
  EXPECT_EQ(SentCount(kWee), 0u) << "the 10 s and 20 s resets were skipped";

  Seconds(6);
  EXPECT_FALSE(view->freshBalling);
  EXPECT_EQ(SentCount(kBalloon), 1u) << "a balloon is there: no further request";
  EXPECT_TRUE(view->ballBtn->visible()) << "the balloon button came in";
  EXPECT_EQ(SentCount(kWee), 1u) << "the 30 s reset went";

  // While a reset is in flight, a VIP experience gain checks nothing; afterwards it does.
  Reply(kWee, Json::array(), 8);
  // Ends at 40.25 s, just after the reset at 40 s, whose answer takes 8 frames or 2 s. The gain
  // right after this meets it in flight; the one 3 s later does not.
  Seconds(10);
  ASSERT_EQ(SentCount(kWee), 2u);
  ItemGained(kVipExp, 5);
  EXPECT_EQ(SentCount(kVip), 0u);
  Seconds(3);
  ItemGained(kVipExp, 5);
  EXPECT_EQ(SentCount(kVip), 1u);
  // No frame has run since the request left, so its answer is still outstanding and the flag must
  // be set.
  EXPECT_TRUE(view->freshVip);
}

TEST_F(MainViewTest, WithoutNetworkNoDutyStartsAndTheyResumeWithIt) {
  Role& r = role->main();
  r.lastWeeTime = Now();
  r.lastBalloonTime = 0;
  Own({{kVipExp, 5}});
  engine::Application::SetReachability(engine::Reachability::NotReachable);
  Show();
  // Covers the turns of all the timers, including the mail poll at 150 s. The two calls after it
  // try the ways that need no timer: an item gain and a direct mail update.
  Seconds(200);
  ItemGained(kVipExp, 1);
  UIManager::GetViewClass<MainView>(ComName::Main)->UpdateEmailList();
  EXPECT_TRUE(transport->requests().empty());

  engine::Application::SetReachability(engine::Reachability::ViaCarrierDataNetwork);
  // The timers kept counting while offline, so this reaches 210 s and meets one reset turn. What
  // was missed is not made up for.
  Seconds(10);
  EXPECT_GE(SentCount(kBalloon), 1u);
  EXPECT_EQ(SentCount(kWee), 1u);
  Seconds(150);
  EXPECT_EQ(SentCount(kMail), 1u) << "the 300 s poll";
}

TEST_F(MainViewTest, TheDailyResetGoesOnceNowHasReachedTheLastReset) {
  // Offsets of the last reset from now, with the requests expected. 0 sends and 1 ms ahead does
  // not, so the condition is now >= last reset. The case of 1 ms works only because the clock
  // stands still during the 10 s of frames.
  const std::tuple<int64_t, size_t> cases[] = {{-60000, 1}, {0, 1}, {1, 0}, {kHour, 0}};
  for (auto [offset, sent] : cases) {
    role->main().lastWeeTime = Now() + offset;
    const size_t before = SentCount(kWee);
    Show();
    Seconds(10);
    EXPECT_EQ(SentCount(kWee) - before, sent) << offset;
    // Hiding ends the timer, so each case counts its 10 s from zero.
    Hide();
  }
  // The clock passes the last reset while the screen is shown.
  const size_t before = SentCount(kWee);
  role->main().lastWeeTime = Now() + 15000;
  Show();
  Seconds(10);
  EXPECT_EQ(SentCount(kWee), before);
  // 20 s of frames alone would not make the reset due; the clock has to be moved past the 15 s
  // mark by hand.
  engine::Clock::SetFixed(testsupport::kFixedUtcMs + 16000, testsupport::kUtcPlus8Ms);
  Seconds(10);
  EXPECT_EQ(SentCount(kWee), before + 1);
}

TEST_F(MainViewTest, TheVipLevelIsTheLevelBelowTheFirstHigherScore) {
  // Shipped scores: 0, 5, 15, 30 ... 550 for levels 0 to 10.
  const std::tuple<int32_t, int32_t> cases[] = {{0, 0},   {4, 0},    {5, 1},    {14, 1},  {15, 2},
                                                {549, 9}, {550, 10}, {9999, 10}};
  // 14 is below the score 15 of level 2 and gives level 1, while 15 itself gives level 2. From 550
  // on no score is higher, so the last level is returned.
  for (auto [experience, level] : cases) EXPECT_EQ(MainView::VipLevelOf(experience), level) << experience;
  Table<SysVipController>("SysVip", "[]");
  EXPECT_EQ(MainView::VipLevelOf(100), std::nullopt);
}

TEST_F(MainViewTest, TheVipCheckGoesOneSecondAfterShowingOnlyWhenTheLevelDiffers) {
  struct Case {
    const char* name;
    int experience, vip;
    size_t sent;
  };
  // Experience 15 is level 2 and 600 is level 10. The number sent depends on whether that differs
  // from the vip value set for the case.
  const Case cases[] = {
      {"level found equal to the player's", 15, 2, 0},
      {"level 2 found, the player has 1", 15, 1, 1},
      {"above the last score", 600, 9, 1},
  };
  for (const Case& c : cases) {
    Own({{kVipExp, c.experience}});
    Change(GameEvent::roleChange, {{"vip", c.vip}});
    const size_t before = SentCount(kVip);
    Show();
    Frames(kPerSecond - 1, kDt);
    EXPECT_EQ(SentCount(kVip), before) << c.name;
    Frames(1, kDt);
    EXPECT_EQ(SentCount(kVip) - before, c.sent) << c.name;
    // Lets the answer arrive before hiding, because a check still in flight would hold back the
    // next case.
    Step();
    Hide();
  }
  const size_t before = SentCount(kVip);
  Table<SysVipController>("SysVip", "[]");
  Show();
  Seconds(2);
  // The timed check has passed by now; this tries the other way in, through an experience gain.
  ItemGained(kVipExp, 10);
  EXPECT_EQ(SentCount(kVip), before) << "an empty VIP table gives no level and sends nothing";
}

TEST_F(MainViewTest, TheBalloonCheckAsksEverySecondUntilABalloonComesAndThenBringsTheButtonIn) {
  Role& r = role->main();
  r.lastBalloonTime = 0;
  MainView* view = Show();
  EXPECT_FALSE(view->ballBtn->visible());
  Frames(1, kDt);
  EXPECT_EQ(SentCount(kBalloon), 1u) << "the first check comes with the first frame";
  // One request on the first frame and one in each of these three seconds make four. The answers
  // bring no balloon, so the asking goes on.
  Seconds(3);
  EXPECT_EQ(SentCount(kBalloon), 4u);

  // Before the next balloon time nothing is asked.
  r.lastBalloonTime = Now() + 1;
  // The balloon time lies 1 ms ahead of a clock that does not move, so no check in these 5 s finds
  // it due.
  Seconds(5);
  EXPECT_EQ(SentCount(kBalloon), 4u);

  // A balloon is there, but the balloon screen is open: the button stays out.
  r.lastBalloonTime = Now();
  r.ballonType = 3;
  BallView::ShowView();
  Seconds(2);
  EXPECT_FALSE(view->ballBtn->visible());
  UIManager::CloseView(ComName::Ball);
  // Closing the balloon screen does not bring the button in by itself; the next check, at most a
  // second later, does.
  Seconds(1);
  EXPECT_TRUE(view->ballBtn->visible());
  EXPECT_EQ(SentCount(kBalloon), 4u);

  // While the button is visible nothing is asked even without a balloon; the tap hides it and
  // opens the balloon screen.
  r.ballonType = 0;
  // The balloon time is due and no balloon is there, so the visible button is the only thing that
  // holds the request back.
  Seconds(3);
  EXPECT_EQ(SentCount(kBalloon), 4u);
  ASSERT_TRUE(Tap(view->ballBtn));
  EXPECT_FALSE(view->ballBtn->visible());
  EXPECT_TRUE(Showing(ComName::Ball));
}

TEST_F(MainViewTest, CountersFollowTheModelsAndGainedItemsAreTipped) {
  Own({{kGold, 1200}, {kDia, 30}});
  Change(GameEvent::roleChange, {{"vip", 3}});
  MainView* view = Show();
  EXPECT_EQ(view->goldBtn->title(), "1200");
  EXPECT_EQ(view->diaBtn->title(), "30");
  EXPECT_EQ(view->vipBtn->title(), "3");
  // The first values were in the models before the screen was shown; these arrive while it is
  // shown and must reach the buttons through the change events.
  Own({{kGold, 1500}, {kDia, 25}});
  Change(GameEvent::roleChange, {{"vip", 4}});
  EXPECT_EQ(view->goldBtn->title(), "1500");
  EXPECT_EQ(view->diaBtn->title(), "25");
  EXPECT_EQ(view->vipBtn->title(), "4");
  ASSERT_TRUE(Tap(view->vipBtn));
  EXPECT_TRUE(Popped(VipDescView::classView.get()));

  // The third field codes the expected tip: null means the coloured gold or diamond tip, an empty
  // text means no tip, and anything else is the plain tip itself. Amounts of zero or less give
  // none, so spending is not tipped.
  const std::tuple<int32_t, int32_t, const char*> cases[] = {
      {kGold, 100, nullptr}, {kDia, 5, nullptr}, {10, 2, "扫荡券+2"}, {kGold, 0, ""}, {kDia, -5, ""},
  };
  for (auto [sysId, num, expected] : cases) {
    tips.clear();
    ItemGained(sysId, num);
    std::vector<std::string> want;
    if (expected == nullptr)
      want = {sysId == kGold ? StringExtension::Gold("金币+100") : StringExtension::BlueDia("钻石+5")};
    else if (*expected != '\0')
      want = {expected};
    EXPECT_EQ(tips, want) << sysId << " " << num;
  }

  // VIP experience: a plain tip, and the VIP check (30 experience is level 3, the player has 4).
  tips.clear();
  Own({{kVipExp, 30}});
  // The level found is lower than the player's and is still sent: the check asks whether the two
  // differ, not whether the player has risen.
  ItemGained(kVipExp, 30);
  EXPECT_EQ(tips, std::vector<std::string>{"VIP经验+30"});
  EXPECT_EQ(SentCount(kVip), 1u);
}

TEST_F(MainViewTest, TheVoucherButtonShowsByCountAndAnimatesInOnlyForTheFirstVoucher) {
  MainView* view = Show();
  EXPECT_FALSE(view->freeAdBtn->visible());

  // From no voucher to the first, the button is visible at once but starts transparent and fades
  // in within the second.
  Own({{kAdFree, 1}});
  EXPECT_TRUE(view->freeAdBtn->visible());
  EXPECT_TRUE(view->t1->playing());
  EXPECT_FLOAT_EQ(view->freeAdBtn->alpha(), 0);
  Seconds(1);
  EXPECT_FLOAT_EQ(view->freeAdBtn->alpha(), 1);

  Own({{kAdFree, 3}});
  EXPECT_FALSE(view->t1->playing()) << "more vouchers: the end state at once";
  EXPECT_FLOAT_EQ(view->freeAdBtn->alpha(), 1);

  // The popup text takes the count at the time of the tap, here 3.
  ASSERT_TRUE(Tap(view->freeAdBtn));
  TipConfirmView* tip = TipConfirmView::classView.get();
  ASSERT_TRUE(Popped(tip));
  EXPECT_EQ(tip->title->text(), "免广告\n可免去观看视频广告\n剩余" + StringExtension::Green("3") + "次");
  EXPECT_EQ(tip->view->size(), (engine::Vector2{400, 200}));
  EXPECT_EQ(tip->title->align(), ui::Align::Center);
  EXPECT_GT(tip->view->y(), view->freeAdBtn->LocalToRoot().y) << "below the button";

  Own({{kAdFree, 0}});
  EXPECT_FALSE(view->freeAdBtn->visible());
}

TEST_F(MainViewTest, TwoResizesHalfASecondApartGiveOneRelayoutASecondAfterTheSecond) {
  MainView* view = Show();
  ui::Root::inst().SetScreenSize(1080, 2400);
  Seconds(0.5f);
  ui::Root::inst().SetScreenSize(1080, 2600);
  // Now 1.25 s after the first resize and 0.75 s after the second. A delay that was not restarted
  // would have laid out at 1 s, so the old height shows that the second resize replaced the first.
  Seconds(0.75f);
  EXPECT_EQ(view->view->height(), 2160) << "the first resize's second has passed, but not the second's";
  Seconds(0.25f);
  EXPECT_EQ(view->view->height(), 2600);
  EXPECT_FALSE(view->changed);
}

// ---- the diamond advert ----

class DiamondAdvert : public MainViewTest {
 protected:
  void SetUp() override {
    MainViewTest::SetUp();
    view = Show();
    Step();
  }
  // A failed ASSERT leaves only this helper, not the test that called it.
  void Tapped() { ASSERT_TRUE(Tap(view->diaBtn)); }
  // Returns the popup only while it is showing, so null means that no advert is on screen even if
  // the object exists from earlier.
  static ADConfirmView* Advert() {
    ADConfirmView* popup = ADConfirmView::classView.get();
    return Popped(popup) ? popup : nullptr;
  }

  MainView* view = nullptr;
};

// The vouchers are there to show the order of the checks: the remaining adverts are looked at
// first, and at 0 a voucher is not used.
TEST_F(DiamondAdvert, NoAdvertsLeftOnlyTipsEvenWithVouchers) {
  Own({{kAdFree, 2}});
  role->main().adStoneNum = 0;
  Tapped();
  EXPECT_EQ(tips, std::vector<std::string>{"今日钻石广告已用完"});
  EXPECT_EQ(Advert(), nullptr);
  Step();
  EXPECT_EQ(SentCount(kAdStone), 0u);
}

TEST_F(DiamondAdvert, AVoucherThatMayBeUsedClaimsAtOnceAndAFailureCompensatesNothing) {
  Own({{kAdFree, 1}});
  role->main().adStoneNum = 2;
  Tapped();
  EXPECT_EQ(SentCount(kAdStone), 1u);
  Step();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "领取"), 1);

  // The first claim's answer took no voucher away, so this second tap goes the voucher way again,
  // now with a failure. No compensation screen may follow, unlike after a watched advert.
  transport->Queue(kAdStone, testsupport::OkAnswer(R"({"statusCode":4000,"message":"无"})"));
  Tapped();
  Step();
  EXPECT_FALSE(Showing(ComName::MakeUp));
  EXPECT_EQ(Advert(), nullptr);

  role->SetFreeAdSetting(false);
  Tapped();
  EXPECT_NE(Advert(), nullptr) << "vouchers the player does not allow: the advert";
}

TEST_F(DiamondAdvert, TheAdvertPopupLeadsThroughTheVoucherPollToTheClaimAndAFailedClaimCompensates) {
  role->main().adStoneNum = 3;
  Tapped();
  ADConfirmView* popup = Advert();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->tempDesc,
            "观看广告领\n" + StringExtension::BlueDia("50钻石") + "\n次数" + StringExtension::Green("3") + "/5");
  EXPECT_GT(popup->view->y(), view->diaBtn->LocalToRoot().y) << "under the button";
  EXPECT_EQ(SentCount(kAdStone), 0u);

  // Queued for the claim's path only. The voucher polls before it get the fallback answer, which
  // brings no voucher.
  transport->Queue(kAdStone, testsupport::OkAnswer(R"({"statusCode":4000,"message":"无"})"));
  ADConfirmView::callback(false);  // the popup reports, whatever the result
  // The three polls come first and the claim is sent even though none of them brought a voucher.
  // Its failure then opens the compensation screen, and the reward sound stays out.
  Seconds(3);
  EXPECT_EQ(SentCount(kVoucherPoll), 3u) << "the voucher never came";
  EXPECT_EQ(SentCount(kAdStone), 1u);
  EXPECT_TRUE(Showing(ComName::MakeUp));
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "领取"), 0);
}

}  // namespace

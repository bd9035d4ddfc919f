// The balloon reward and the compensation screen: when it opens, the voucher re-check with its
// attempts and outcomes, and the daily compensation.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/App.h"
#include "net/Result.h"
#include "platform/engine/application.h"
#include "screens/BallView.h"
#include "screens/MakeUpView.h"
#include "tests/screens/screen_fixture.h"
#include "view/ADConfirmView.h"
#include "view/LoadingView.h"
#include "view/ResourceItem.h"

namespace {

using screentest::Json;

// Replies are queued and requests counted by these exact strings, so the capital in the first path
// and the lower case in the others both matter.
constexpr const char* kReward = "/Role/getBalloonReward";
constexpr const char* kVoucherPoll = "/role/getAdFree";
constexpr const char* kMakeUp = "/role/makeUp";

// Also the base of the balloon tests, since a failed balloon claim can lead to the compensation
// screen.
class CompensationTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // A path with no queued reply gets this plain success. For the voucher poll that means an
    // attempt that found nothing, so a test without a voucher needs no setup.
    transport->SetFallback(testsupport::OkAnswer(R"({"statusCode":200})"));
  }
  void TearDown() override {
    // The global points at the App owned by this fixture, so it is cleared before the fixture and
    // its App are destroyed.
    App::Instance = nullptr;
    ScreenTest::TearDown();
  }
  void Channel(ChannelID channel) {
    // A later call replaces the App of the earlier one, and the next line points the global at the
    // new one.
    app = std::make_unique<App>(App::SceneValues{.channelID = channel});
    App::Instance = app.get();
  }
  static void Network(bool on) {
    engine::Application::SetReachability(on ? engine::Reachability::ViaLocalAreaNetwork
                                            : engine::Reachability::NotReachable);
  }
  static Result Failed(StatusCode code) {
    Result result;
    result.code = code;
    return result;
  }
  // NoResource opens the screen even with network. ASSERT_NE cannot stand in a function that
  // returns a value, so a missing view is recorded as a failure and null is still returned.
  MakeUpView* Open() {
    MakeUpView* view = MakeUpView::ShowView(Failed(StatusCode::NoResource));
    EXPECT_NE(view, nullptr);
    return view;
  }
  // Counts successful claims by the sound they play, from the sounds recorded so far in the test.
  int Claimed() const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), "领取")); }
  // The voucher arrives with this answer.
  void VoucherWith(int nth) {
    // Replies are used up in order: for nth = 3 the loop queues two without a voucher, for i = 1
    // and 2, and the next line adds the third, which carries it.
    for (int i = 1; i < nth; ++i) Reply(kVoucherPoll);
    Reply(kVoucherPoll, Json::array({Entry(GameEvent::itemsChange, Items({{kAdFree, 1}}))}));
  }

  // Stays null in the tests that do not call Channel.
  std::unique_ptr<App> app;
};

TEST_F(CompensationTest, TheScreenOpensOnlyWithoutNetworkOrWhenTheServerHadNoRewardAndNeverOnTwoChannels) {
  struct Case {
    const char* name;
    ChannelID channel;
    bool network;
    StatusCode code;
    bool shown;
  };
  // Gorvel gets the same network and code as the first row and still shows nothing, so the channel
  // decides before the code does. WeChat stays closed although its missing network would open the
  // screen on Drux, and SessionEnded stays closed although Drux has no network.
  const Case cases[] = {
      {"no reward", ChannelID::Kwintu, true, StatusCode::NoResource, true},
      {"another refusal with network", ChannelID::Velmik, true, StatusCode::UnknownError, false},
      {"no network", ChannelID::Drux, false, StatusCode::UnConnectNetwork, true},
      {"Gorvel", ChannelID::Gorvel, true, StatusCode::NoResource, false},
      {"WeChat without network", ChannelID::WeChat, false, StatusCode::NoResource, false},
      {"sent before a log-out", ChannelID::Drux, false, StatusCode::SessionEnded, false},
  };
  for (const Case& c : cases) {
    Channel(c.channel);
    Network(c.network);
    EXPECT_EQ(MakeUpView::ShowView(Failed(c.code)) != nullptr, c.shown) << c.name;
    EXPECT_EQ(Showing(ComName::MakeUp), c.shown) << c.name;
    // Without this a screen opened by one row would still be showing when the next row expects
    // none.
    UIManager::CloseView(ComName::MakeUp);
  }
}

TEST_F(CompensationTest, AVoucherArrivingWithTheThirdAttemptEndsTheRecheckThere) {
  MakeUpView* view = Open();
  EXPECT_EQ(Page(view->stepCtr), MakeUpView::kStart);
  // Queued before the tap, so that the attempts find their replies in order.
  VoucherWith(3);
  ASSERT_TRUE(Tap(view->select1Btn));
  EXPECT_EQ(Page(view->stepCtr), MakeUpView::kChecking);
  // Nine frames of 0.1 make 0.9 seconds, just short of the first attempt. Neither a request nor
  // the loading overlay may appear yet.
  Frames(9, 0.1f);
  EXPECT_EQ(SentCount(kVoucherPoll), 0u) << "a second's wait first";
  EXPECT_FALSE(Showing(ComName::Loading));
  // This brings the total to 1.1 seconds. Two frames pass the one-second mark clearly, where the
  // rounded sum of ten might fall just short of it.
  Frames(2, 0.1f);
  EXPECT_EQ(SentCount(kVoucherPoll), 1u);
  EXPECT_TRUE(Showing(ComName::Loading));
  // Three more seconds leave room for further attempts, so a count of exactly 3 shows that the
  // voucher ended them.
  Frames(30, 0.1f);
  EXPECT_EQ(SentCount(kVoucherPoll), 3u);
  EXPECT_EQ(Page(view->stepCtr), MakeUpView::kVoucher);
  EXPECT_FALSE(Showing(ComName::Loading));
}

TEST_F(CompensationTest, WithoutAVoucherTenAttemptsLeadToTheOfferWithTodaysCount) {
  // The role's count of 2 is what the offer button later shows as 2/3, in green because some
  // compensation is left.
  Change(GameEvent::roleChange, {{"makeUpNum", 2}});
  MakeUpView* view = Open();
  ASSERT_TRUE(Tap(view->select1Btn));  // the start page's re-check; "再试一次" shows on later pages
  // Twenty seconds are enough for all attempts. The exact count afterwards also shows that none
  // follows the last one.
  Frames(200, 0.1f);
  EXPECT_EQ(SentCount(kVoucherPoll), static_cast<size_t>(MakeUpView::kAttempts));
  EXPECT_EQ(Page(view->stepCtr), MakeUpView::kOffer);
  EXPECT_EQ(view->makeUpBtn->title(), "我需要补偿\n(" + StringExtension::Green("2") + "/3)");
  EXPECT_FALSE(Showing(ComName::Loading));

  ASSERT_TRUE(Tap(view->makeUpBtn));
  // The request leaves with the tap itself. The page changes after the next step, when the
  // fallback success has arrived.
  EXPECT_EQ(SentCount(kMakeUp), 1u);
  Step();
  EXPECT_EQ(Page(view->stepCtr), MakeUpView::kGranted);

  // Each showing starts over.
  UIManager::CloseView(ComName::MakeUp);
  // The result is not needed: the checks go on through the first pointer, because closing keeps
  // the view object and the next showing uses it again.
  Open();
  EXPECT_EQ(Page(view->stepCtr), MakeUpView::kStart);
}

TEST_F(CompensationTest, NoCompensationLeftShowsTheCountInRedAndRefuses) {
  MakeUpView* view = Open();
  Refuse(kVoucherPoll);  // a failed call ends the attempts
  ASSERT_TRUE(Tap(view->select1Btn));
  // Two seconds are far too short for all attempts, so reaching the offer after one request shows
  // that the refusal cut them off.
  Frames(20, 0.1f);
  EXPECT_EQ(SentCount(kVoucherPoll), 1u);
  EXPECT_EQ(Page(view->stepCtr), MakeUpView::kOffer);
  // No makeUpNum was set for this role, so the count is 0.
  EXPECT_EQ(view->makeUpBtn->title(), "我需要补偿\n(" + StringExtension::Red("0") + "/3)");
  // The refused poll can leave a tip of its own, which would upset the exact comparison below.
  tips.clear();
  ASSERT_TRUE(Tap(view->makeUpBtn));
  EXPECT_EQ(tips, std::vector<std::string>{"今日补偿已用完"});
  // Counting after a step also catches a request that would be sent late.
  Step();
  EXPECT_EQ(SentCount(kMakeUp), 0u);
}

TEST_F(CompensationTest, ANetworkThatGoesEndsTheRecheckOnTheNoNetworkPage) {
  MakeUpView* view = Open();
  ASSERT_TRUE(Tap(view->select1Btn));
  Frames(25, 0.1f);
  // How many attempts fit into 2.5 seconds does not matter here. The number is kept so that any
  // later request shows up as a difference.
  const size_t asked = SentCount(kVoucherPoll);
  EXPECT_GE(asked, 1u);
  Network(false);
  Frames(30, 0.1f);
  EXPECT_EQ(SentCount(kVoucherPoll), asked);
  EXPECT_EQ(Page(view->stepCtr), MakeUpView::kNoNetwork);
  EXPECT_FALSE(Showing(ComName::Loading));

  // Without network from the start: no ask at all.
  Reply(kVoucherPoll);
  ASSERT_TRUE(Tap(view->asyncBtn));
  Frames(20, 0.1f);
  // The count covers the whole test, so an unchanged number means that this re-check sent nothing,
  // although a reply was waiting.
  EXPECT_EQ(SentCount(kVoucherPoll), asked);
  EXPECT_EQ(Page(view->stepCtr), MakeUpView::kNoNetwork);
}

TEST_F(CompensationTest, LeavingClosesAndARecheckUnderWayStillEnds) {
  MakeUpView* view = Open();
  ASSERT_TRUE(Tap(view->select2Btn));
  EXPECT_FALSE(Showing(ComName::MakeUp));
  Open();
  ASSERT_TRUE(Tap(view->select1Btn));
  // Leaves within the first second, before the loading overlay covers the exit button.
  ASSERT_TRUE(Tap(view->exitBtn));
  EXPECT_FALSE(Showing(ComName::MakeUp));
  // The attempts do not depend on the view being open: they run to their full number and take
  // their overlay away at the end.
  Frames(200, 0.1f);
  EXPECT_EQ(SentCount(kVoucherPoll), static_cast<size_t>(MakeUpView::kAttempts));
  EXPECT_FALSE(Showing(ComName::Loading));
}

// The re-check covers the screen only after its first second: a player who leaves before that
// and comes back finds the page of the new showing, which waits for their own choice.
TEST_F(CompensationTest, AnEarlierShowingsRecheckLeavesTheNextShowingsPage) {
  Change(GameEvent::roleChange, {{"makeUpNum", 2}});
  MakeUpView* view = Open();
  ASSERT_TRUE(Touch(view->select1Btn));
  ASSERT_TRUE(Touch(view->exitBtn));
  // The same view object shows again while the first showing's re-check is still waiting to begin.
  Open();
  EXPECT_EQ(Page(view->stepCtr), MakeUpView::kStart);
  Frames(200, 0.1f);
  EXPECT_EQ(SentCount(kVoucherPoll), static_cast<size_t>(MakeUpView::kAttempts));
  // Without a voucher the attempts would end on the offer, so staying on the start page shows that
  // the old re-check did not touch this showing.
  EXPECT_EQ(Page(view->stepCtr), MakeUpView::kStart) << "the earlier re-check ended after the view showed again";
  EXPECT_FALSE(Showing(ComName::Loading));

  // This showing's own re-check leads to the offer as usual.
  ASSERT_TRUE(Tap(view->select1Btn));
  Frames(200, 0.1f);
  ASSERT_EQ(Page(view->stepCtr), MakeUpView::kOffer);
}

// ---- the balloon ----

class BalloonTest : public CompensationTest {
 protected:
  void SetUp() override {
    // The base has to run first, because it prepares the transport and the role that the balloon
    // screen uses.
    CompensationTest::SetUp();
    // Shipped balloon 1: 2000 gold, tenfold by advert.
    Change(GameEvent::roleChange, {{"ballonType", 1}, {"balloonNum", 4}});
    view = BallView::ShowView();
    // A fatal failure in SetUp skips the test body, so the tests use the view without checking it
    // again.
    ASSERT_NE(view, nullptr);
  }
  // Counts requests from 0. A body without the field gives a null value, which equals neither true
  // nor false, so a missing flag fails both kinds of check.
  Json SentAd(size_t nth) const { return Sent(kReward, nth).value("ad", Json()); }
  // The popup object outlives its showing, so its existence alone proves nothing. Null covers both
  // a popup not yet created and one that is hidden.
  static ADConfirmView* Advert() {
    ADConfirmView* popup = ADConfirmView::classView.get();
    return popup != nullptr && ui::Root::inst().IsPopupShowing(*popup->view) ? popup : nullptr;
  }

  BallView* view = nullptr;
};

TEST_F(BalloonTest, TheScreenShowsTheBalloonsRewardAndTheClaimsLeft) {
  EXPECT_EQ(view->times->text(), "今日还可领取次数:4");
  ASSERT_NE(view->resourceItem, nullptr);
  EXPECT_EQ(view->resourceItem->title->text(), "金币");
  EXPECT_EQ(view->resourceItem->num->text(), "x2000");
}

TEST_F(BalloonTest, TheSingleRewardClaimsAndCloses) {
  ASSERT_TRUE(Tap(view->getBtn));
  // The claim is sent during the tap. The sound and the closing wait for the answer in the next
  // step.
  EXPECT_EQ(SentAd(0), false);
  Step();
  EXPECT_EQ(Claimed(), 1);
  EXPECT_FALSE(Showing(ComName::Ball));
}

TEST_F(BalloonTest, AVoucherTakesTheTenfoldRewardAtOnceAndAFailureStaysOpenWithoutCompensation) {
  Own({{kAdFree, 1}});
  Refuse(kReward);
  ASSERT_TRUE(Tap(view->get10Btn));
  // An owned voucher replaces the advert: no popup opens and the claim goes out at once, still
  // marked as an advert claim.
  EXPECT_EQ(Advert(), nullptr);
  EXPECT_EQ(SentAd(0), true);
  Step();
  EXPECT_TRUE(Showing(ComName::Ball));
  EXPECT_FALSE(Showing(ComName::MakeUp));
  EXPECT_EQ(Claimed(), 0);
}

TEST_F(BalloonTest, TheAdvertLeadsThroughTheVoucherPollToTheTenfoldClaimWhichMayCompensate) {
  ASSERT_TRUE(Tap(view->get10Btn));
  ADConfirmView* popup = Advert();
  ASSERT_NE(popup, nullptr);
  // The popup names the multiplied amount: 2000 gold times ten is 20000.
  EXPECT_EQ(popup->tempDesc, "观看广告\n十倍领取\n" + StringExtension::Color("20000金币", "FFD700"));
  EXPECT_LT(popup->view->y(), view->get10Btn->LocalToRoot().y) << "above the button";
  EXPECT_EQ(SentCount(kReward), 0u);

  transport->Queue(kReward, testsupport::OkAnswer(R"({"statusCode":4000,"message":"无"})"));
  // Calls the popup's callback directly in place of a played advert. Both values, true here and
  // false further down, lead on to the claim.
  ADConfirmView::callback(true);
  Frames(20, 0.1f);
  // None of the three polls brings a voucher, and the tenfold claim is sent all the same.
  EXPECT_EQ(SentCount(kVoucherPoll), 3u);
  EXPECT_EQ(SentAd(0), true);
  EXPECT_TRUE(Showing(ComName::MakeUp));
  EXPECT_TRUE(Showing(ComName::Ball));

  // The player leaves the compensation screen and tries once more: the claim goes through.
  ASSERT_TRUE(Tap(UIManager::GetViewClass<MakeUpView>(ComName::MakeUp)->exitBtn));
  Step();
  ASSERT_FALSE(Showing(ComName::MakeUp));
  ASSERT_TRUE(Tap(view->get10Btn));
  ASSERT_NE(Advert(), nullptr);
  ADConfirmView::callback(false);
  Frames(20, 0.1f);
  // The count includes the refused first claim. The second finds no queued reply and gets the
  // fallback success.
  EXPECT_EQ(SentCount(kReward), 2u);
  EXPECT_EQ(Claimed(), 1);
  EXPECT_FALSE(Showing(ComName::Ball));
}

TEST_F(BalloonTest, AVoucherPollAnsweredAfterALogOutClaimsNothingForTheNextPlayer) {
  ASSERT_TRUE(Tap(view->get10Btn));
  ASSERT_NE(Advert(), nullptr);
  Reply(kVoucherPoll, Json::array(), 3);
  ADConfirmView::callback(true);
  Frames(1, 0.1f);
  // Unlike the compensation screen's re-check, this poll sends its first request without a
  // second's wait.
  ASSERT_EQ(SentCount(kVoucherPoll), 1u);
  GameModel::Init();  // logging out while the poll is on its way
  // The same two seconds brought three polls and a claim in the test above.
  Frames(20, 0.1f);
  EXPECT_EQ(SentCount(kVoucherPoll), 1u) << "the poll ends";
  EXPECT_EQ(SentCount(kReward), 0u) << "no claim in the previous player's name";
  EXPECT_FALSE(Showing(ComName::MakeUp));
  EXPECT_FALSE(Showing("组件-加载界面")) << "the poll's overlay is gone";
}

}  // namespace

// The rewarded-video manager: initialisation, load, show, reward reported on close, the
// 1800-second validity, the lock's time-out, the back-off after failed loads per channel,
// the advert weights and the banner and interstitial steps.
#include "account/AdSdkManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/TimeExtenstion.h"
#include "platform/engine/clock.h"
#include "tests/account/sdk_test_util.h"

namespace {

using sdktest::Lines;

// The advert service's init argument for the player "p1": the lower-case 16-character
// digest of "Torvessa:p1".
const std::string kInit = R"(init("37cd8499710a1db4"))";
// Preload and Play pass an empty scene name, yet the Java call carries "adReward": that is the
// name used when none is given.
const std::string kShow = R"(showVideo("adReward", "p1", "token"))";

class AdSdkManagerTest : public sdktest::SdkTest {
 protected:
  std::vector<bool> results;

  // A request without a callback, used to fetch a video ahead of time. The last argument is the
  // lock's time-out in seconds.
  void Preload() { ad().ShowVideo("", "p1", "token", nullptr, 30); }
  void Play() {
    ad().ShowVideo("", "p1", "token", [this](bool ok) { results.push_back(ok); }, 30);
  }
  // A loaded video, starting the SDK first when needed.
  void Load() {
    // Once the SDK has started, a request goes straight to loading, so the start events are sent
    // only the first time. Thirteen frames of 1/60 s make about 0.217 s, just past the 0.2 s wait.
    // The recorded calls are dropped at the end so that a test sees only what it causes itself.
    Preload();
    if (!ad().mIsInit) {
      AdEvent(1);             // InitSucc
      Frames(13, 1.0f / 60);  // the video module starts 0.2 s later
      AdEvent(11);            // InitVideoSucc
    }
    AdEvent(13);  // VideoLoading
    AdEvent(14);  // VideoLoaded
    java::Device::ClearCalls();
  }
};

}  // namespace

TEST_F(AdSdkManagerTest, APreloadInitialisesTheSdkAndItsVideoModuleThenLoads) {
  Preload();
  EXPECT_EQ(AdCalls(), (Lines{kInit}));
  EXPECT_TRUE(ad().mIsIniting);
  EXPECT_FALSE(ad().IsCanLoadVideo());

  AdEvent(1);
  EXPECT_TRUE(ad().mIsInit);
  EXPECT_TRUE(ad().mIsInitingVideo);
  // Six frames are 0.1 s, too early; the seven that follow bring the total to about 0.217 s.
  Frames(6, 1.0f / 60);
  EXPECT_EQ(AdCalls(), (Lines{kInit})) << "the video module waits 0.2 s";
  Frames(7, 1.0f / 60);
  EXPECT_EQ(AdCalls(), (Lines{kInit, "initVideo()"}));

  AdEvent(11);
  // The first request is carried through both starts, so the load begins without asking again.
  EXPECT_EQ(AdCalls(), (Lines{kInit, "initVideo()", kShow}));
  AdEvent(13);
  EXPECT_TRUE(ad().mIsPlayVideoLoading);
  AdEvent(14);
  EXPECT_FALSE(ad().mIsPlayVideoLoading);
  EXPECT_TRUE(ad().HasVideoLoaded());
  EXPECT_EQ(ad().loadAdTime, TimeExtenstion::GetNowTime(false));
  EXPECT_FALSE(ad().IsCanLoadVideo());
}

TEST_F(AdSdkManagerTest, RequestsWhileStartingOrLoadingAreIgnored) {
  bool called = false;
  Preload();
  ad().ShowVideo("", "p1", "token", [&](bool) { called = true; }, 30);  // initialising
  AdEvent(1);
  ad().ShowVideo("", "p1", "token", [&](bool) { called = true; }, 30);  // video module starting
  Frames(13, 1.0f / 60);
  AdEvent(11);
  AdEvent(13);
  ad().ShowVideo("", "p1", "token", [&](bool) { called = true; }, 30);  // loading
  // The list is the same as for a single request: the extra ones are neither sent nor queued.
  EXPECT_EQ(AdCalls(), (Lines{kInit, "initVideo()", kShow}));
  AdEvent(14);
  AdEvent(17);
  AdEvent(101);
  EXPECT_FALSE(called) << "an ignored request's callback never runs";
}

TEST_F(AdSdkManagerTest, TheRewardIsReportedOnceWhenTheVideoCloses) {
  Load();
  Play();
  // The same Java call loads a video and plays a loaded one; the manager's state decides which of
  // the two it means.
  EXPECT_EQ(AdCalls(), (Lines{kShow}));
  EXPECT_TRUE(ad().mVideoSceneName.empty()) << "playing a loaded video clears the scene name";
  AdEvent(17);  // VideoRewardSucc
  // The reward event is only remembered. The callback waits for the close, which leaves room for a
  // later failure event to withdraw the reward.
  EXPECT_TRUE(results.empty());
  AdEvent(101);  // VideoClose
  EXPECT_EQ(results, (std::vector<bool>{true}));
  EXPECT_FALSE(ad().HasVideoLoaded());
  EXPECT_FALSE(sdk().mIsTimeout) << "the close lifts the lock";
  AdEvent(101);
  EXPECT_EQ(results.size(), 1u) << "a second close reports nothing";

  Load();
  Play();
  AdEvent(17);
  AdEvent(18);  // VideoRewardFail takes the reward back
  AdEvent(101);
  Load();
  Play();
  AdEvent(101);  // closed without a reward
  EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
}

TEST_F(AdSdkManagerTest, ALoadedVideoIsValidFor1800Seconds) {
  Load();
  engine::Clock::Advance(1800 * 1000);
  // The limit is inclusive: at exactly 1800 s the video still counts, one second later it does
  // not.
  EXPECT_TRUE(ad().HasVideoLoaded());
  EXPECT_TRUE(AdCalls().empty());
  engine::Clock::Advance(1000);
  // Asking also applies the limit: an expired video is cleared in Java and a new load becomes
  // possible.
  EXPECT_FALSE(ad().HasVideoLoaded());
  EXPECT_EQ(AdCalls(), (Lines{"clearVideo()"}));
  EXPECT_TRUE(ad().IsCanLoadVideo());
}

TEST_F(AdSdkManagerTest, TheClearTimerDropsALoadedVideoAfter1800SecondsOfGameTime) {
  Load();
  Frames(1799, 1.0f);
  // Reads the field and not HasVideoLoaded(), which applies the clock's limit itself and would
  // hide whether the timer did the work.
  EXPECT_TRUE(ad().hasVideoLoaded);
  Frames(2, 1.0f);
  EXPECT_FALSE(ad().hasVideoLoaded);
  EXPECT_EQ(AdCalls(), (Lines{"clearVideo()"}));

  Load();
  Play();
  AdEvent(101);
  Frames(1801, 1.0f);
  EXPECT_EQ(AdCalls(), (Lines{kShow})) << "a close kills the timer";
}

TEST_F(AdSdkManagerTest, ALoadThatOutlivesItsLockIsIgnored) {
  bool timedOut = false;
  Preload();
  AdEvent(1);
  Frames(13, 1.0f / 60);
  AdEvent(11);
  // Lifts the first request's lock so that the next request can set its own, with the time-out
  // callback under test.
  sdk().HideUILock();
  ad().ShowVideo("", "p1", "token", nullptr, 30, [&] { timedOut = true; });
  AdEvent(13);
  Frames(29, 1.0f);
  EXPECT_TRUE(ad().mIsPlayVideoLoading);
  // 29 s plus 2 s passes the 30 s limit given to the request.
  Frames(2, 1.0f);
  EXPECT_TRUE(timedOut);
  EXPECT_FALSE(ad().mIsPlayVideoLoading) << "the time-out ends the load for the game";
  // The SDK may still finish after the time-out; its late event must not mark a video as loaded.
  AdEvent(14);
  EXPECT_FALSE(ad().HasVideoLoaded());
  EXPECT_TRUE(ad().IsCanLoadVideo());
}

TEST_F(AdSdkManagerTest, FailedStartsAndShowsReturnToTheStateBefore) {
  Preload();
  AdEvent(2);  // InitFail
  EXPECT_FALSE(ad().mIsIniting);
  EXPECT_FALSE(sdk().mIsTimeout);
  Preload();
  AdEvent(1);
  Frames(13, 1.0f / 60);
  AdEvent(12);  // InitVideoFail
  EXPECT_FALSE(ad().mIsInitingVideo);
  EXPECT_TRUE(ad().mVideoSceneName.empty());
  java::Device::ClearCalls();
  Preload();
  Frames(13, 1.0f / 60);
  // Only the video module is started again, because the SDK's own start had succeeded and is kept.
  EXPECT_EQ(AdCalls(), (Lines{"initVideo()"})) << "the next request starts the video module again";
  AdEvent(11);
  AdEvent(13);
  AdEvent(16);  // VideoShowFail
  EXPECT_FALSE(ad().mIsPlayVideoLoading);
  EXPECT_FALSE(sdk().mIsTimeout);
  EXPECT_TRUE(ad().IsCanLoadVideo());
}

TEST_F(AdSdkManagerTest, AShowFailureStartsTheBackOffOfItsChannelForItsCodes) {
  struct Case {
    ChannelID channel;
    int type, flag, code;
    // Empty means that the failure must not start a back-off.
    std::optional<int64_t> backOffMs;
  };
  // A code counts only on its own channels: 5004 backs off on Kwintu but not on Gorvel, and 40041
  // on Velmik but not on Kwintu. The last two rows repeat a code that does count under another
  // flag and another type, where it has no effect.
  const Case cases[] = {
      {ChannelID::Velmik, 3, 16, 40037, std::nullopt},   {ChannelID::Velmik, 3, 16, 40041, 300000},
      {ChannelID::Velmik, 3, 16, 20001, 300000},         {ChannelID::Gorvel, 3, 16, 5004, std::nullopt},
      {ChannelID::Gorvel, 3, 16, 162701102, 60000},      {ChannelID::Kwintu, 3, 16, 5004, 60000},
      {ChannelID::Drux, 3, 16, 109502, 60000},           {ChannelID::Kwintu, 3, 16, 40041, std::nullopt},
      {ChannelID::Kwintu, 3, 12, 5004, std::nullopt},    {ChannelID::Kwintu, 1, 16, 5004, std::nullopt},
  };
  for (const Case& c : cases) {
    UseChannel(c.channel);
    // Cleared for each case, so an unchanged 0 shows that no back-off was set.
    ad().errorAdTime = 0;
    Fail(c.type, c.flag, c.code);
    int64_t expected = c.backOffMs ? TimeExtenstion::GetNowTime(true) + *c.backOffMs : 0;
    EXPECT_EQ(ad().errorAdTime, expected) << static_cast<int>(c.channel) << " code " << c.code;
  }
  // The channel is still Kwintu from the last case, hence the 60000 ms.
  Fail(3, 16, 5004);
  EXPECT_EQ(ad().GetErrorAdTime(), TimeExtenstion::GetNowTime(true) + 60000);
  EXPECT_EQ(ad().errorAdTime, 0) << "taking the back-off resets it";
}

TEST_F(AdSdkManagerTest, TheWeightsRuleGivesTheFirstNetworkEverythingWhenNeitherHasAShare) {
  // Negative weights are first raised to 0, so {-3, 5} becomes 0 and 5; only when both end at 0
  // does the first become 1.
  const std::pair<std::pair<int, int>, const char*> cases[] = {
      {{0, 0}, "setAdNum(1, 0)"}, {{-3, 5}, "setAdNum(0, 5)"}, {{2, -1}, "setAdNum(2, 0)"},
      {{-1, -1}, "setAdNum(1, 0)"}, {{3, 5}, "setAdNum(3, 5)"},
  };
  for (auto& [weights, call] : cases) {
    java::Device::ClearCalls();
    ad().SetAdNum(weights.first, weights.second);
    EXPECT_EQ(AdCalls(), (Lines{call}));
  }
}

TEST_F(AdSdkManagerTest, TheDefaultAndroidLayerHasNoVideoAndBacksOff) {
  java::Device::UseDefaultAndroid();
  Preload();
  // Twenty frames are about 0.33 s, enough for the video module's delay. No events are sent by the
  // test: this layer answers the start calls itself and then fails the load.
  Frames(20, 1.0f / 60);
  EXPECT_TRUE(ad().mIsInit);
  EXPECT_TRUE(ad().mIsInitVideo);
  EXPECT_FALSE(ad().HasVideoLoaded());
  EXPECT_TRUE(ad().IsCanLoadVideo());
  EXPECT_EQ(ad().GetErrorAdTime(), TimeExtenstion::GetNowTime(true) + 60000);
}

TEST_F(AdSdkManagerTest, BannerAndInterstitialStepsInitialiseOnceThenShow) {
  ad().ShowBanner("adRewardBanner", "p1");
  AdEvent(1);
  AdEvent(21);  // InitBannerSucc
  AdEvent(23);  // BannerLoading
  ad().ShowBanner("adRewardBanner", "p1");
  AdEvent(24);  // BannerLoaded
  ad().ShowBanner("adRewardBanner", "p1");
  ad().CloseBanner();
  // Two showBanner calls for three requests: the request made while the banner was loading is
  // ignored.
  EXPECT_EQ(AdCalls(), (Lines{kInit, "initBanner()", R"(showBanner("adRewardBanner"))",
                              R"(showBanner("adRewardBanner"))", "closeBanner()"}));

  java::Device::ClearCalls();
  int closed = 0;
  ad().ShowPlaque("plaque", "p1", [&] { ++closed; });
  EXPECT_TRUE(sdk().mIsTimeout);
  AdEvent(31);  // InitPlaqueSucc
  AdEvent(34);  // PlaqueLoaded
  AdEvent(37);  // PlaqueClose
  AdEvent(36);  // PlaqueShowFail
  // The failure event after the close must not run the callback a second time.
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(sdk().mIsTimeout);
  // The SDK was started for the banner, so no init call appears, only the interstitial's own
  // start.
  EXPECT_EQ(AdCalls(), (Lines{"initPlaque()", R"(showPlaque("plaque"))", R"(showPlaque("plaque"))"}));
}

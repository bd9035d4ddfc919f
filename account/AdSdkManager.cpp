/*
 * Drives the Java advert object as a resumable state machine. A request stores its scene, user and
 * kind, then calls a step method that performs the first stage still outstanding: SDK
 * initialisation, initialisation of the advert kind, or the show call. The success events arriving
 * in OnEventMsg set the matching flag and call the step again, so one request moves forward event
 * by event. Flags set while a stage runs turn away overlapping video requests, and failures arrive
 * separately through OnFail, which sets the back-off time.
 */
#include "account/AdSdkManager.h"

#include <algorithm>
#include <span>
#include <utility>

#include "account/SdkManager.h"
#include "core/App.h"
#include "core/StringExtension.h"
#include "core/TimeExtenstion.h"
#include "platform/engine/text.h"

namespace {

// The fail codes of a video load or show that start a back-off, per channel.
struct BackOff {
  // A view of one of the constant arrays below, which live for the whole program, so returning a
  // BackOff by value is fine.
  std::span<const int32_t> codes;
  int64_t ms;
};
constexpr int32_t kVelmikCodes[] = {40036, 40041, 40042, 40043, 40044, 20001};
constexpr int32_t kGorvelCodes[] = {162701102};
constexpr int32_t kOtherCodes[] = {5004, 5005, 5009, 20001, 102006, 109502};

// The same code can count differently by channel: 20001 gives 300000 ms on Velmik and 60000 ms on
// the default channels, and is not listed for Gorvel.
BackOff BackOffOf(ChannelID channel) {
  switch (channel) {
    case ChannelID::Velmik:
      return {kVelmikCodes, 300000};
    case ChannelID::Gorvel:
      return {kGorvelCodes, 60000};
    default:
      return {kOtherCodes, 60000};
  }
}

ChannelID Channel() { return App::Instance != nullptr ? App::Instance->channelID : App().channelID; }
std::string AppName() { return App::Instance != nullptr ? App::Instance->AppName() : App().AppName(); }

// Seconds, to match loadAdTime; the back-off in OnFail uses GetNowTime(true), which is in
// milliseconds.
int64_t NowSeconds() { return TimeExtenstion::GetNowTime(false); }

}  // namespace

AdSdkManager::AdSdkManager(SdkManager& owner)
    : jo(java::Class(SdkManager::JavaClass).GetStatic<java::Object>("adSdkManager")),
      loadAdTime(NowSeconds()),
      owner_(owner) {
  owner_.SetFailEventCallBack([this](const FailInfo& info) { OnFail(info); });
}

AdSdkManager::~AdSdkManager() {
  // Both timers' handlers capture this, so they must not outlive the manager.
  TimerManager::Kill(clearTimer);
  TimerManager::Kill(initVideoTimer_);
}

void AdSdkManager::ShowVideo(const std::string& adSceneName, const std::string& userId, const std::string& extra,
                             std::function<void(bool)> adCallBack, float timeoutInterval,
                             std::function<void()> timeoutCallBack) {
  // Turned away before anything is stored, so the scene, user and callback of the running request
  // stay intact.
  if (mIsIniting || mIsInitingVideo || mIsPlayVideoLoading) return;
  mIsGetVideoReward = false;
  initType = 1;
  // The time-out clears the loading flag, which lets a new request in and makes OnVideoLoaded
  // ignore a late load.
  owner_.ShowUILock(timeoutInterval, [this, timeoutCallBack = std::move(timeoutCallBack)] {
    mIsPlayVideoLoading = false;
    if (timeoutCallBack) timeoutCallBack();
  });
  mVideoSceneName = adSceneName.empty() ? 激励视频 : adSceneName;
  mUserId = userId;
  mExtra = extra;
  mAdCallBack = std::move(adCallBack);
  ShowStep();
}

bool AdSdkManager::EnsureInit() {
  if (mIsInit) return true;
  // Set before the Java call, so an event that ends initialisation finds the flag already up and
  // can clear it.
  mIsIniting = true;
  // The argument is the lowercase hash of name, colon and user, for example "Game:42". Callers
  // must therefore store mUserId before calling a step.
  jo.Call("init", engine::AsciiLower(StringExtension::GetMD5_16(AppName() + ":" + mUserId)));
  return false;
}

// A first request passes through here three times: it starts init, then InitSucc brings it back to
// start initVideo, then InitVideoSucc brings it back to call showVideo.
void AdSdkManager::ShowStep() {
  if (!EnsureInit()) return;
  if (!mIsInitVideo) {
    // Raised before the 0.2 s delay, so ShowVideo also turns requests away while the timer is
    // still waiting. Killing the previous timer keeps a single initVideo call pending.
    mIsInitingVideo = true;
    TimerManager::Kill(initVideoTimer_);
    initVideoTimer_ = TimerManager::Delay(0.2f, [this] { jo.Call("initVideo"); });
    return;
  }
  jo.Call("showVideo", mVideoSceneName, mUserId, mExtra);
  if (hasVideoLoaded) mVideoSceneName.clear();
}

void AdSdkManager::BannerStep() {
  if (mIsBannerOnLoading || !EnsureInit()) return;
  if (!mIsInitBanner) {
    jo.Call("initBanner");
    return;
  }
  jo.Call("showBanner", mBannerSceneName);
}

void AdSdkManager::PlaqueStep() {
  if (!EnsureInit()) return;
  if (!mIsInitPlaque) {
    jo.Call("initPlaque");
    return;
  }
  jo.Call("showPlaque", mPlaqueSceneName);
}

bool AdSdkManager::HasVideoLoaded() {
  // An age of exactly 1800 s still counts, 1801 s does not. Past the limit the Java side is
  // cleared even when no video was loaded.
  if (NowSeconds() - loadAdTime <= kVideoValidSeconds) return hasVideoLoaded;
  hasVideoLoaded = false;
  ClearVideo();
  return false;
}

bool AdSdkManager::IsCanLoadVideo() const {
  return !mIsIniting && !mIsInitingVideo && !mIsPlayVideoLoading && !hasVideoLoaded;
}

// Reading consumes the value: a second call returns 0 until another listed failure sets it.
int64_t AdSdkManager::GetErrorAdTime() { return std::exchange(errorAdTime, 0); }

void AdSdkManager::SetAdNum(int32_t csj, int32_t ylh) {
  // For example (0, -2) becomes (1, 0), while (-3, 4) passes this test and is sent as (0, 4).
  if (csj <= 0 && ylh <= 0) {
    csj = 1;
    ylh = 0;
  }
  jo.Call("setAdNum", std::max(csj, 0), std::max(ylh, 0));
}

void AdSdkManager::ClearVideo() { jo.Call("clearVideo"); }

void AdSdkManager::ShowBanner(const std::string& adSceneName, const std::string& userId) {
  initType = 2;
  mBannerSceneName = adSceneName;
  mUserId = userId;
  BannerStep();
}

void AdSdkManager::CloseBanner() { jo.Call("closeBanner"); }

void AdSdkManager::ShowPlaque(const std::string& adSceneName, const std::string& userId, std::function<void()> cb) {
  // The lock lasts at most 15 s here and its time-out does nothing further; the plaque events
  // below release it earlier.
  owner_.ShowUILock(15, [] {});
  initType = 3;
  mPlaqueSceneName = adSceneName;
  mUserId = userId;
  mPlaqueCallBacl = std::move(cb);
  PlaqueStep();
}

void AdSdkManager::InitOAID() { jo.Call("initOAID"); }

void AdSdkManager::OnEventMsg(int32_t evetFlag, const std::string& /*extend*/) {
  switch (static_cast<AdEvent>(evetFlag)) {
    case AdEvent::InitSucc:
      mIsInit = true;
      mIsIniting = false;
      // initType holds the kind of the latest request, and that is the step resumed here.
      if (initType == 1) ShowStep();
      if (initType == 2) BannerStep();
      if (initType == 3) PlaqueStep();
      break;
    case AdEvent::InitFail:
      mIsIniting = false;
      owner_.HideUILock();
      break;
    case AdEvent::InitVideoSucc:
      mIsInitVideo = true;
      mIsInitingVideo = false;
      ShowStep();
      break;
    case AdEvent::InitVideoFail:
      mIsInitingVideo = false;
      owner_.HideUILock();
      mVideoSceneName.clear();
      break;
    case AdEvent::VideoLoading:
      mIsPlayVideoLoading = true;
      break;
    case AdEvent::VideoLoaded:
      OnVideoLoaded();
      break;
    case AdEvent::VideoShowFail:
      mIsPlayVideoLoading = false;
      owner_.HideUILock();
      mVideoSceneName.clear();
      break;
    case AdEvent::VideoRewardSucc:
      // Only noted here; the result is reported to the callback when the video closes.
      mIsGetVideoReward = true;
      break;
    case AdEvent::VideoRewardFail:
      mIsGetVideoReward = false;
      break;
    case AdEvent::VideoClose:
      OnVideoClose();
      break;
    case AdEvent::InitBannerSucc:
      mIsInitBanner = true;
      BannerStep();
      break;
    case AdEvent::BannerLoading:
      mIsBannerOnLoading = true;
      break;
    case AdEvent::BannerLoaded:
    case AdEvent::BannerShowFail:
      mIsBannerOnLoading = false;
      break;
    case AdEvent::InitPlaqueSucc:
      mIsInitPlaque = true;
      PlaqueStep();
      break;
    case AdEvent::InitPlaqueFail:
      owner_.HideUILock();
      break;
    case AdEvent::PlaqueLoaded:
      // Calls showPlaque again for the same stored scene now that the advert has loaded.
      PlaqueStep();
      break;
    case AdEvent::PlaqueShowFail:
    case AdEvent::PlaqueClose:
      owner_.HideUILock();
      // Emptied before it runs, so it runs once per request and may itself call ShowPlaque, which
      // stores a new callback.
      if (auto cb = std::exchange(mPlaqueCallBacl, nullptr)) cb();
      break;
    default:
      break;
  }
}

void AdSdkManager::OnVideoLoaded() {
  // A load that ends after its lock timed out is ignored.
  if (!mIsPlayVideoLoading) return;
  mIsPlayVideoLoading = false;
  hasVideoLoaded = true;
  loadAdTime = NowSeconds();
  TimerManager::Kill(clearTimer);
  // This timer drops the video without being asked, while HasVideoLoaded checks loadAdTime on
  // demand. The previous timer is killed first, or it would drop the new video early.
  clearTimer = TimerManager::Delay(static_cast<float>(kVideoValidSeconds), [this] {
    hasVideoLoaded = false;
    ClearVideo();
  });
  if (onLoadedAutoPlayVideo) ShowStep();
}

void AdSdkManager::OnVideoClose() {
  TimerManager::Kill(clearTimer);
  hasVideoLoaded = false;
  // Released before the callback, so a lock taken by a request made inside the callback is not
  // closed by this one.
  owner_.HideUILock();
  if (!mIsGetVideoReward) mVideoSceneName.clear();
  // Exchanging first leaves the member free for a callback that calls ShowVideo again. The reward
  // flag is passed by value, so the reset done by that new request does not alter it.
  if (auto cb = std::exchange(mAdCallBack, nullptr)) cb(mIsGetVideoReward);
}

void AdSdkManager::OnFail(const FailInfo& info) {
  if (info.eventType != static_cast<int32_t>(SdkEvent::AdEvent) ||
      info.eventFlag != static_cast<int32_t>(AdEvent::VideoShowFail))
    return;
  BackOff backOff = BackOffOf(Channel());
  // An unlisted code leaves errorAdTime as it was, so an earlier back-off that nobody has read yet
  // survives.
  if (std::find(backOff.codes.begin(), backOff.codes.end(), info.code) != backOff.codes.end())
    errorAdTime = TimeExtenstion::GetNowTime(true) + backOff.ms;
}

#pragma once
// The rewarded-video manager over the advert service of the maker's Android layer (the Java
// object in the static field "adSdkManager" of com.qarvo.sdks.SdkManager): initialisation,
// loading, showing and the reward report, the 1800-second validity of a loaded video and
// the back-off after failed loads. Banner and interstitial adverts are bridged too.
//
// The advert popup reads the state flags directly: a video is ready when HasVideoLoaded();
// a load is under way while mIsIniting, mIsInitingVideo, mIsPlayVideoLoading or
// hasVideoLoaded is set; errorAdTime is taken over (and reset to 0) by whoever turns it
// into a cool-down.
#include <cstdint>
#include <functional>
#include <string>

#include "core/TimerManager.h"
#include "platform/java/java.h"

class FailInfo;
class SdkManager;

class AdSdkManager {
 public:
  // The default rewarded-video scene and the banner scene.
  static inline const std::string 激励视频 = "adReward";
  static inline const std::string Banner = "adRewardBanner";
  // A loaded video is dropped after this many seconds.
  static constexpr int64_t kVideoValidSeconds = 1800;
  // When set, a video is shown as soon as it has loaded (nothing sets it).
  static inline bool onLoadedAutoPlayVideo = false;

  explicit AdSdkManager(SdkManager& owner);
  ~AdSdkManager();
  AdSdkManager(const AdSdkManager&) = delete;
  AdSdkManager& operator=(const AdSdkManager&) = delete;

  // A show request: with a callback it plays the loaded video and later reports whether the
  // reward was earned; without one it loads a video. Ignored (the callback never runs) while
  // the SDK or a video is still starting or loading. The time-out of the request's UI lock
  // ends a load in progress for the game.
  void ShowVideo(const std::string& adSceneName, const std::string& userId, const std::string& extra,
                 std::function<void(bool)> adCallBack, float timeoutInterval,
                 std::function<void()> timeoutCallBack = nullptr);
  // A loaded video that is at most 1800 s old; an older one is dropped here.
  bool HasVideoLoaded();
  bool IsCanLoadVideo() const;
  // The back-off end (server ms), then 0.
  int64_t GetErrorAdTime();
  // The two advert networks' shares: both 0 or less give (1, 0), else negatives become 0.
  void SetAdNum(int32_t csj, int32_t ylh);
  void ClearVideo();
  // An advert event of the Android layer.
  void OnEventMsg(int32_t evetFlag, const std::string& extend);

  void ShowBanner(const std::string& adSceneName, const std::string& userId);
  void CloseBanner();
  void ShowPlaque(const std::string& adSceneName, const std::string& userId, std::function<void()> cb);
  void InitOAID();

  java::Object jo;
  bool mIsInit = false;
  bool mIsIniting = false;
  bool mIsInitVideo = false;
  bool mIsInitingVideo = false;
  bool mIsPlayVideoLoading = false;
  bool hasVideoLoaded = false;
  int64_t loadAdTime = 0;   // server-corrected seconds
  int64_t errorAdTime = 0;  // server-corrected ms; 0: no back-off
  bool mIsGetVideoReward = false;
  std::string mVideoSceneName;
  std::string mUserId;
  std::string mExtra;
  int32_t initType = 0;  // what initialisation resumes: 1 video, 2 banner, 3 interstitial
  TimerRef clearTimer;

  bool mIsInitBanner = false;
  bool mIsInitPlaque = false;
  bool mIsBannerOnLoading = false;
  std::string mBannerSceneName;
  std::string mPlaqueSceneName;

 private:
  void ShowStep();
  void BannerStep();
  void PlaqueStep();
  // False after starting the SDK's initialisation.
  bool EnsureInit();
  void OnVideoLoaded();
  void OnVideoClose();
  void OnFail(const FailInfo& info);

  SdkManager& owner_;
  std::function<void(bool)> mAdCallBack;
  std::function<void()> mPlaqueCallBacl;
  TimerRef initVideoTimer_;
};

#pragma once
// The game side of the maker's Android layer (Java class com.qarvo.sdks.SdkManager): the
// persistent scene object "SdkManager" that receives the layer's messages "OnEventMsg" and
// "OnFailEventMsg", owns the advert, user and tool bridges, and runs the UI-lock clock.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "account/SdkMessages.h"
#include "platform/engine/scene.h"

class AdSdkManager;
class QarvoTools;
class UserSdkManager;

class SdkManager : public engine::Behaviour {
 public:
  static inline const std::string ObjectName = "SdkManager";
  static inline const std::string JavaClass = "com.qarvo.sdks.SdkManager";

  // The manager on the scene object "SdkManager", made (kept across scene loads) on first use.
  static SdkManager* Instance();
  static bool HasInstance();

  SdkManager();
  ~SdkManager() override;

  // The bridges, made on first use.
  QarvoTools& qarvoTools();
  UserSdkManager& userSdk();
  AdSdkManager& adSdk();

  // A message of the Android layer; members it lacks keep the previous message's values, one
  // that is not a JSON object is logged and ignored.
  void OnEventMsg(const std::string& json);
  void OnFailEventMsg(const std::string& json);

  // Starts the time-out clock of a request; the callback runs once when it expires.
  void ShowUILock(float timeoutInterval, std::function<void()> timeoutCallBack);
  // Stops the clock without running the time-out callback.
  void HideUILock();
  void SetUILock(std::function<void(float)> openCallBack, std::function<void()> closeCallBack);
  void SetFailEventCallBack(std::function<void(const FailInfo&)> callBack);
  void ResetTimeoutInterval(float interval);

  bool OnMessage(std::string_view method, const std::string& argument) override;
  void OnFrame() override;
  void OnTeardown() override;

  // The records reused for every message.
  MessageInfo mMessageInfo;
  FailInfo mFailInfo;

  float mTimeoutInterval = 0;
  float mTime = 0;
  bool mIsTimeout = false;

 private:
  void StopClock();

  std::unique_ptr<QarvoTools> mQarvoTools;
  std::unique_ptr<UserSdkManager> mUserSdk;
  std::unique_ptr<AdSdkManager> mAdSdk;

  std::function<void(float)> mOpenUICallBack;
  std::function<void()> mCloseUICallBack;
  std::function<void()> mTimeoutCallBack;
  std::function<void(const FailInfo&)> mFailEventCallBack;

  static inline SdkManager* instance_ = nullptr;
};

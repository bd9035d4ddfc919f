/*
 * Keeps a single manager on a named scene object and passes the Java layer's messages on.
 * OnMessage picks the handler by method name, and OnEventMsg then picks the user or advert bridge
 * by event type. Separately, ShowUILock starts a clock that OnFrame advances, until HideUILock
 * stops it or the time runs out.
 */
#include "account/SdkManager.h"

#include <utility>

#include "account/AdSdkManager.h"
#include "account/QarvoTools.h"
#include "account/UserSdkManager.h"
#include "platform/engine/engine.h"

SdkManager* SdkManager::Instance() {
  if (HasInstance()) return instance_;
  engine::SceneObject* object = engine::SceneObject::Find(ObjectName);
  if (object == nullptr) {
    object = engine::SceneObject::Create(ObjectName);
    object->DontDestroyOnLoad();
  }
  // A manager already on the object is reused, so a second one is not added.
  instance_ = object->GetBehaviour<SdkManager>();
  if (instance_ == nullptr) instance_ = object->AddBehaviour<SdkManager>();
  return instance_;
}

bool SdkManager::HasInstance() { return instance_ != nullptr && !instance_->destroyed(); }

SdkManager::SdkManager() = default;
// Defined here because the unique_ptr members need the complete bridge types to delete them.
SdkManager::~SdkManager() {
  if (instance_ == this) instance_ = nullptr;
}

void SdkManager::OnTeardown() {
  // Only the current manager clears the pointer, so an old one going away cannot erase its
  // successor.
  if (instance_ == this) instance_ = nullptr;
}

QarvoTools& SdkManager::qarvoTools() {
  if (!mQarvoTools) mQarvoTools = std::make_unique<QarvoTools>();
  return *mQarvoTools;
}

UserSdkManager& SdkManager::userSdk() {
  if (!mUserSdk) mUserSdk = std::make_unique<UserSdkManager>(*this);
  return *mUserSdk;
}

AdSdkManager& SdkManager::adSdk() {
  if (!mAdSdk) mAdSdk = std::make_unique<AdSdkManager>(*this);
  return *mAdSdk;
}

bool SdkManager::OnMessage(std::string_view method, const std::string& argument) {
  if (method == "OnEventMsg") {
    OnEventMsg(argument);
    return true;
  }
  if (method == "OnFailEventMsg") {
    OnFailEventMsg(argument);
    return true;
  }
  return false;
}

void SdkManager::OnEventMsg(const std::string& json) {
  if (!mMessageInfo.Overwrite(json)) return;
  switch (static_cast<SdkEvent>(mMessageInfo.eventType)) {
    case SdkEvent::UserEvent:
      userSdk().OnEventMsg(mMessageInfo.eventFlag, mMessageInfo.extend);
      break;
    case SdkEvent::AdEvent:
      adSdk().OnEventMsg(mMessageInfo.eventFlag, mMessageInfo.extend);
      break;
  }
}

void SdkManager::OnFailEventMsg(const std::string& json) {
  if (!mFailInfo.Overwrite(json)) return;
  // The copy keeps the function alive if it replaces the stored callback while it runs.
  if (auto callBack = mFailEventCallBack) callBack(mFailInfo);
}

void SdkManager::ShowUILock(float timeoutInterval, std::function<void()> timeoutCallBack) {
  // A second call replaces the earlier callback without running it and restarts the clock.
  mTimeoutCallBack = std::move(timeoutCallBack);
  mTimeoutInterval = timeoutInterval;
  if (auto open = mOpenUICallBack) open(0);
  mTime = 0;
  mIsTimeout = true;
}

void SdkManager::StopClock() {
  mIsTimeout = false;
  mTimeoutInterval = 0;
  mTime = 0;
}

void SdkManager::HideUILock() {
  StopClock();
  mTimeoutCallBack = nullptr;
  if (auto close = mCloseUICallBack) close();
}

void SdkManager::SetUILock(std::function<void(float)> openCallBack, std::function<void()> closeCallBack) {
  mOpenUICallBack = std::move(openCallBack);
  mCloseUICallBack = std::move(closeCallBack);
}

void SdkManager::SetFailEventCallBack(std::function<void(const FailInfo&)> callBack) {
  mFailEventCallBack = std::move(callBack);
}

void SdkManager::ResetTimeoutInterval(float interval) {
  mTimeoutInterval = interval;
  mTime = 0;
}

void SdkManager::OnFrame() {
  if (!mIsTimeout) return;
  mTime += engine::Time::deltaTime();
  // With an interval of 5 and frames of 2 seconds, the time goes 2, 4, 6 and the third frame
  // expires it.
  if (mTime < mTimeoutInterval) return;
  StopClock();
  if (auto close = mCloseUICallBack) close();
  // The callback is taken out before it runs, so it fires once and may itself call ShowUILock
  // without its new callback being cleared.
  auto timeout = std::exchange(mTimeoutCallBack, nullptr);
  if (timeout) timeout();
}

#pragma once
// The login service of the maker's Android layer (the Java object in the static field
// "userSdkManager" of com.qarvo.sdks.SdkManager), and the sign-in-with-Apple entry points,
// which this platform does not support.
#include <functional>
#include <memory>
#include <string>

#include "account/SdkMessages.h"
#include "platform/java/java.h"

class SdkManager;

class UserSdkManager {
 public:
  using LoginCallBack = std::function<void(const LoginRet&)>;

  explicit UserSdkManager(SdkManager& owner);

  bool logined() const { return logined_; }

  bool IsCurrentPlatformSupported() const { return false; }
  // Not supported here: the callback (isLogined, playerIdOrMsg) never runs.
  void LoginSignInWithAppleID(std::function<void(bool, const std::string&)> loginCallBack);
  void UpdateSignInWithAppleID() {}

  // The SDK login; the callback gets the login's data once. A time-out of the UI lock calls
  // timeoutCallBack; failure or cancel, and a success whose data cannot be read, only lift the
  // lock.
  void Login(LoginType type, LoginCallBack loginCallBack, float timeoutInterval,
             std::function<void()> timeoutCallBack = nullptr);
  void Logout(std::function<void()> logoutCallBack);
  void Exit();
  // A user event of the Android layer.
  void OnEventMsg(int32_t evetFlag, const std::string& extend);

  // The data of the current SDK login; empty before the first.
  const LoginRet* loginRet() const { return mLoginRet.get(); }

  java::Object jo;

 private:
  // Takes a successful login's data; false when it cannot be read.
  bool LoginSucc(const std::string& extend);

  SdkManager& owner_;
  bool logined_ = false;
  std::unique_ptr<LoginRet> mLoginRet;
  LoginCallBack mLoginCallBack;
  std::function<void()> mLogoutCallBack;
};

/*
 * Passes login, logout and exit requests to the Java object and turns its events back into
 * callbacks. Login and Logout only store a callback and start the call; the outcome comes later
 * through OnEventMsg, which updates logined_ and the stored login data.
 */
#include "account/UserSdkManager.h"

#include <utility>

#include "account/QarvoTools.h"
#include "account/SdkManager.h"

UserSdkManager::UserSdkManager(SdkManager& owner)
    : jo(java::Class(SdkManager::JavaClass).GetStatic<java::Object>("userSdkManager")), owner_(owner) {}

void UserSdkManager::LoginSignInWithAppleID(std::function<void(bool, const std::string&)> /*loginCallBack*/) {}

void UserSdkManager::Login(LoginType type, LoginCallBack loginCallBack, float timeoutInterval,
                           std::function<void()> timeoutCallBack) {
  if (logined_) {
    owner_.qarvoTools().ShowMsg("已登录!");
    return;
  }
  // The lock and the callback are in place before the Java call, so an event raised during it
  // finds both.
  owner_.ShowUILock(timeoutInterval, [timeoutCallBack = std::move(timeoutCallBack)] {
    if (timeoutCallBack) timeoutCallBack();
  });
  mLoginCallBack = std::move(loginCallBack);
  jo.Call("login", static_cast<int32_t>(type));
}

void UserSdkManager::Logout(std::function<void()> logoutCallBack) {
  if (!logined_) {
    owner_.qarvoTools().ShowMsg("未登录!");
    return;
  }
  mLogoutCallBack = std::move(logoutCallBack);
  jo.Call("logout");
}

void UserSdkManager::Exit() { jo.Call("exit"); }

bool UserSdkManager::LoginSucc(const std::string& extend) {
  // Works on a copy, so unreadable data leaves the stored login as it was.
  LoginRet ret = mLoginRet ? *mLoginRet : LoginRet();
  if (!ret.Overwrite(extend)) return false;
  if (!mLoginRet) mLoginRet = std::make_unique<LoginRet>();
  *mLoginRet = std::move(ret);
  // Emptied before the call, so it runs once and may store a new one; logined() is still false
  // inside it.
  if (auto cb = std::exchange(mLoginCallBack, nullptr)) cb(*mLoginRet);
  owner_.HideUILock();
  logined_ = true;
  return true;
}

void UserSdkManager::OnEventMsg(int32_t evetFlag, const std::string& extend) {
  switch (static_cast<UserEvent>(evetFlag)) {
    case UserEvent::LoginSucc:
      if (LoginSucc(extend)) break;
      [[fallthrough]];  // a login whose data cannot be read has failed
    case UserEvent::LoginFail:
    case UserEvent::LoginCancel:
      owner_.HideUILock();
      break;
    case UserEvent::LogoutSucc:
      // Cleared in place, so loginRet() stays non-null after a logout.
      if (mLoginRet) mLoginRet->Clear();
      logined_ = false;
      if (auto cb = std::exchange(mLogoutCallBack, nullptr)) cb();
      break;
    default:
      break;
  }
}

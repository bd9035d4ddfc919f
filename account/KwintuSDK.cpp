/*
 * Forwards login requests to the Kwintu Java class and brings each answer back to the main thread.
 * Login and Startup wrap the caller's callback in a one-shot proxy; a success stores the two ids
 * in the static fields and then runs the callback. Outside the ids and isInit nothing is
 * remembered between calls.
 */
#include "account/KwintuSDK.h"

#include <atomic>
#include <memory>
#include <utility>

#include "account/ChannelSdkSettings.h"
#include "core/EditorExtension.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/java/java.h"

namespace {

// Created at first use. The public methods return in the editor before reaching it, so the Java
// class is not looked up there.
const java::Class& Sdk() {
  static const java::Class sdk(KwintuSDK::JavaClass);
  return sdk;
}

// One request's callback object: onSuccess(unionid, openid) or onFailure(code, msg), once,
// handed to the main thread.
class KwintuCallbackProxy : public java::Proxy {
 public:
  explicit KwintuCallbackProxy(KwintuSDK::CallBack cb) : Proxy(KwintuSDK::CallbackInterface), cb_(std::move(cb)) {}

  java::Value Invoke(std::string_view method, const std::vector<java::Value>& args) override {
    // Filtered before the flag is touched, so a call to some other method does not use up the
    // single answer.
    if (method != "onSuccess" && method != "onFailure") return {};
    // exchange returns the old value: the first answer sees false and goes on, a second sees true
    // and is dropped. Being atomic, this holds even if two threads answer at once.
    if (answered_.exchange(true)) return {};
    // A failure is only logged; the callback runs on success alone.
    if (method == "onFailure") {
      engine::Engine::Post([code = java::ArgAt<int32_t>(args, 0)] {
        engine::Log::Warning("KwintuSDK: the request failed with code " + std::to_string(code));
      });
      return {};
    }
    engine::Engine::Post([cb = cb_, union_ = java::ArgAt<std::string>(args, 0), open = java::ArgAt<std::string>(args, 1)] {
      // The static ids are set before the callback, so code inside it can already read them.
      KwintuSDK::unionid = union_;
      KwintuSDK::openid = open;
      if (cb) cb(union_, open);
    });
    return {};
  }

 private:
  KwintuSDK::CallBack cb_;
  std::atomic<bool> answered_{false};
};

}  // namespace

void KwintuSDK::Init() {
  if (EditorExtension::isEditor) return;
  auto settings = ChannelSdkSettings::Get("kwintu", {"appId", "appKey"});
  if (!settings) return;
  Sdk().CallStatic("init", (*settings)[0], (*settings)[1]);
  // Stays false in the editor and when the settings are missing.
  isInit = true;
}

void KwintuSDK::Login(CallBack cb) {
  // In the editor the request ends here and the callback does not run.
  if (EditorExtension::isEditor) return;
  Sdk().CallStatic("login", std::make_shared<KwintuCallbackProxy>(std::move(cb)));
}

void KwintuSDK::Startup(bool useZupLogin, const std::string& openId, CallBack cb) {
  if (EditorExtension::isEditor) return;
  Sdk().CallStatic("startup", useZupLogin, openId, std::make_shared<KwintuCallbackProxy>(std::move(cb)));
}

void KwintuSDK::Logout() {
  // Cleared before the editor check, so logging out forgets the ids there too.
  openid.clear();
  unionid.clear();
  if (EditorExtension::isEditor) return;
  Sdk().CallStatic("logout");
}

void KwintuSDK::ResetForTests() {
  openid.clear();
  unionid.clear();
  isInit = false;
}

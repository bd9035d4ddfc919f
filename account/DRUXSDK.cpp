/*
 * Starts the Drux SDK on the first frame and turns its listener calls into main-thread work. The
 * listener only extracts the code and posts it; OnFcm then either records the user's id or ends
 * the game. The Java context must be fetched before InitSDK, because both the start call and the
 * listener use it.
 */
#include "account/DRUXSDK.h"

#include <memory>

#include "account/ChannelSdkSettings.h"
#include "core/App.h"
#include "core/EditorExtension.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace {

constexpr int32_t kHasUser = 100;
constexpr int32_t kEndGame = 2005;

// Codes other than these two are ignored.
void OnFcm(const java::Object& context, int32_t code) {
  if (code == kHasUser) {
    java::Object user = java::Class(DRUXSDK::FcmSDKClass).CallStatic<java::Object>("getUser");
    std::string id = context.Call<std::string>("getUserId", user);
    // An empty id leaves userId and isOk untouched, so isOk is never raised by an answer without
    // an id.
    if (id.empty()) {
      context.Call("showToast", "用户数据为空");
      return;
    }
    DRUXSDK::userId = std::move(id);
    DRUXSDK::isOk = true;
  } else if (code == kEndGame) {
    const java::Class launch(DRUXSDK::LaunchActivityClass);
    // Read before finish and exit are called, so the test below uses the object that was there
    // beforehand.
    java::Object launchActivity = launch.GetStatic<java::Object>("launchActivity");
    context.Call<java::Object>("getCurrentActivity").Call("finish");
    launch.CallStatic("exit");
    if (launchActivity) engine::Application::Quit();
  }
}

}  // namespace

void DRUXSDK::OnFirstFrame() {
  if (App::Instance == nullptr || App::Instance->channelID != ChannelID::Drux || EditorExtension::isEditor) return;
  druxContext = java::Class(GlueClass).GetStatic<java::Object>("context");
  InitSDK();
}

void DRUXSDK::InitSDK() {
  // The indexes below follow this order: 0 gameId, 1 defaultPassword, 2 contact. Without settings
  // the SDK is not started.
  auto settings = ChannelSdkSettings::Get("drux", {"gameId", "defaultPassword", "contact"});
  if (!settings) return;
  java::Object builder = java::Class("com.drux.union.fcm.UnionFcmParam$Builder").New();
  builder.Call("setGameId", (*settings)[0]);
  builder.Call("setDefaultPassword", (*settings)[1]);
  builder.Call("setContact", (*settings)[2]);
  builder.Call("setOrientation", 1);
  java::Object params = builder.Call<java::Object>("build");
  fcmSDKClass = java::Class(FcmSDKClass);
  fcmSDKClass.CallStatic("initSDK", druxContext.Call<java::Object>("getCurrentActivity"), params,
                         std::make_shared<UnionFcmListenerProxy>(druxContext));
  fcmSDKClass.CallStatic("setDebug", false);
}

java::Value DRUXSDK::UnionFcmListenerProxy::Invoke(std::string_view method, const std::vector<java::Value>& args) {
  if (method != "onFcm") return {};
  // The code is read here on the calling thread, and the context is copied into the task, so the
  // task does not depend on this proxy still existing.
  engine::Engine::Post([context = context_, code = java::ArgAt<int32_t>(args, 0)] { OnFcm(context, code); });
  return {};
}

// Both are static and would otherwise carry over from one test to the next.
void DRUXSDK::ResetForTests() {
  userId.clear();
  isOk = false;
}

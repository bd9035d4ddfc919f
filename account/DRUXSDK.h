#pragma once
// The Drux store's anti-addiction SDK (Java class com.drux.union.fcm.UnionFcmSDK), which also
// supplies the player's user id. A behaviour on the App scene object: on its first frame, on
// the Drux channel outside the editor, it starts the SDK with the settings of
// "channelSdk.drux" from the secrets settings. The SDK's listener is called on the SDK's
// thread; its work runs on the main thread, where userId and isOk are read.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/scene.h"
#include "platform/java/java.h"

class DRUXSDK : public engine::Behaviour {
 public:
  static inline const std::string FcmSDKClass = "com.drux.union.fcm.UnionFcmSDK";
  static inline const std::string ListenerInterface = "com.drux.union.fcm.UnionFcmListener";
  // The Drux glue of the app: its static field "context" gives the current activity, the
  // user record's id and toasts.
  static inline const std::string GlueClass = "com.qarvo.drux.DruxGlue";
  static inline const std::string LaunchActivityClass = "com.drux.fcm.sdk.LaunchActivity";

  // The anti-addiction SDK's user id, and whether a non-empty one arrived; main thread.
  static inline std::string userId;
  static inline bool isOk = false;

  java::Object druxContext;
  java::Class fcmSDKClass{FcmSDKClass};

  void OnFirstFrame() override;
  void InitSDK();

  static void ResetForTests();

  // The SDK's listener: onFcm(int code, String msg).
  class UnionFcmListenerProxy : public java::Proxy {
   public:
    explicit UnionFcmListenerProxy(java::Object context) : Proxy(ListenerInterface), context_(std::move(context)) {}
    java::Value Invoke(std::string_view method, const std::vector<java::Value>& args) override;

   private:
    java::Object context_;
  };
};

#pragma once
// The Kwintu store's login SDK (Java class com.kwintu.sdk.KwintuSDK), whose results come back
// through a callback object on the SDK's own thread and reach the game on the main thread.
// Its app id and key come from the secrets settings ("channelSdk.kwintu"). Inside the
// editor there is no SDK: nothing is called and no callback runs.
#include <functional>
#include <string>

class KwintuSDK {
 public:
  // (unionid, openid) of the channel account.
  using CallBack = std::function<void(const std::string&, const std::string&)>;

  static inline const std::string JavaClass = "com.kwintu.sdk.KwintuSDK";
  static inline const std::string CallbackInterface = "com.kwintu.sdk.KwintuCallback";

  // The ids of the last successful login or start-up; main thread.
  static inline std::string openid;
  static inline std::string unionid;
  static inline bool isInit = false;

  static void Init();
  // The store's login; cb after a successful one.
  static void Login(CallBack cb);
  // Starts the SDK for an account; cb once it has started.
  static void Startup(bool useZupLogin, const std::string& openId, CallBack cb);
  static void Logout();

  static void ResetForTests();
};

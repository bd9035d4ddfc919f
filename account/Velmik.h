#pragma once
// The publisher SDK of the Velmik channel: device ids, the age notice, the personal privacy
// window (which silences the game while it shows) and the floating ball.
#include <string>
#include <string_view>
#include <vector>

#include "account/ChannelDeviceSdk.h"
#include "platform/java/java.h"

inline constexpr char kVelmikJavaClass[] = "com.qarvo.velmik.Velmik";

class Velmik : public ChannelDeviceSdk<kVelmikJavaClass> {
 public:
  // The master volume saved while the privacy window shows; main thread only.
  static inline float tempVolume = 1;

  // The publisher's age notice; empty inside the editor or when it has none.
  static std::string FetchAgeLimitTips();
  static void OpenPersonalPrivacySettingWindow();
  static void CreateBall();

  static void ResetForTests() { tempVolume = 1; }
};

// The privacy window's callbacks, called on the SDK's thread: onShow saves the master volume
// and silences the game, onClose restores it, both in order on the main thread.
class PersonalWindowCallbackProxy : public java::Proxy {
 public:
  static inline const std::string Interface = "com.qarvo.velmik.PersonalWindowCallback";

  PersonalWindowCallbackProxy() : Proxy(Interface) {}
  java::Value Invoke(std::string_view method, const std::vector<java::Value>& args) override;
};

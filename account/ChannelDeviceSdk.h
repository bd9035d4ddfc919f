#pragma once
// The device ids that the publisher and platform SDKs keep in static String fields of their
// Java class. Inside the editor there is no SDK: the device id is the machine's and the
// others are empty.
#include <string>
#include <string_view>

#include "core/EditorExtension.h"
#include "platform/engine/application.h"
#include "platform/java/java.h"

template <const char* JavaName>
class ChannelDeviceSdk {
 public:
  static const java::Class& sdkClass() {
    static const java::Class sdk(JavaName);
    return sdk;
  }

  static std::string GetDeviceID() {
    if (EditorExtension::isEditor) return engine::Application::deviceUniqueIdentifier();
    return sdkClass().template GetStatic<std::string>("deviceID");
  }
  static std::string GetInstallID() { return Field("installID"); }
  static std::string GetSSID() { return Field("ssID"); }
  static std::string GetUUID() { return Field("uuID"); }

 private:
  static std::string Field(std::string_view name) {
    if (EditorExtension::isEditor) return {};
    return sdkClass().template GetStatic<std::string>(name);
  }
};

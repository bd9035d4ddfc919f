/*
 * Puts an App for one channel in place as App::Instance, then lets a test play the Android layer
 * by sending JSON text to the object named SdkManager. The helpers that send a message also step
 * one frame, so its effects can be checked as soon as they return. The managers are looked up
 * through SdkManager::Instance() on each use, so no stale pointer is kept.
 */
#pragma once
// Fixture for the SDK bridge tests: messages of the Android layer, the application object of
// a channel and the advert service's recorded calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/AdSdkManager.h"
#include "account/SdkManager.h"
#include "core/App.h"
#include "core/Loader.h"
#include "platform/java/java.h"
#include "tests/support/fixture.h"

namespace sdktest {

using Lines = std::vector<std::string>;

inline const std::string kAdSdk = "com.qarvo.sdks.SdkManager.adSdkManager";
inline const std::string kUserSdk = "com.qarvo.sdks.SdkManager.userSdkManager";
inline const std::string kTools = "com.qarvo.sdks.SdkManager.qarvoTools";

class SdkTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(Loader::Init());
    UseChannel(ChannelID::Kwintu);
  }
  void TearDown() override {
    // app_ is destroyed with the fixture, after TearDown, so the global pointer is cleared while
    // the App still exists.
    App::Instance = nullptr;
    EngineTest::TearDown();
  }

  void UseChannel(ChannelID channel) {
    // On a repeated call the new App is built before the old one is freed, and App::Instance must
    // then follow it.
    app_ = std::make_unique<App>(App::SceneValues{EnvType::FollowSetting, channel, 发包渠道::Kwintu});
    App::Instance = app_.get();
  }

  static SdkManager& sdk() { return *SdkManager::Instance(); }
  static AdSdkManager& ad() { return sdk().adSdk(); }

  // A message of the Android layer, delivered in the next frame.
  static void Event(int type, int flag, const std::string& extend = "") {
    // extend is sent even when empty; a test that needs a member to be absent writes its own JSON.
    java::Device::SendMessage("SdkManager", "OnEventMsg",
                              nlohmann::json{{"eventType", type}, {"eventFlag", flag}, {"extend", extend}}.dump());
    Frames(1);
  }
  static void AdEvent(int flag) { Event(3, flag); }
  static void Fail(int type, int flag, int code) {
    java::Device::SendMessage("SdkManager", "OnFailEventMsg",
                              nlohmann::json{{"eventType", type}, {"eventFlag", flag}, {"code", code}, {"message", "x"}}
                                  .dump());
    Frames(1);
  }
  static Lines AdCalls() { return java::Device::Calls(kAdSdk); }

 private:
  std::unique_ptr<App> app_;
};

}  // namespace sdktest

#pragma once
// The application object of the first scene: build values, product constants and the entry
// into start-up.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/async/task.h"
#include "platform/engine/scene.h"

enum class EnvType : int32_t { Localhost = 0, LAN = 1, Development = 2, Production = 3, FollowSetting = 4 };

enum class ChannelID : int32_t { Kwintu = 1, Drux = 2, Velmik = 3, Gorvel = 4, Jarnu = 5, WebGL = 100, WeChat = 101 };

// Release channel, sent by the update check.
enum class 发包渠道 : int32_t {
  Kwintu = 1,
  Drux = 2,
  Peskor = 3,
  Lummet = 4,
  Velmik = 5,
  Gorvel = 6,
  Jarnu = 7,
  WebGL = 100,
  WeChat = 101,
  AppStore = 999,
};

const char* EnvTypeName(EnvType e);
std::optional<EnvType> EnvTypeFromName(const std::string& name);
std::optional<ChannelID> ChannelIDFromName(const std::string& name);
std::optional<发包渠道> PublishChannelFromName(const std::string& name);

class App : public engine::Behaviour {
 public:
  // The scene values of the build.
  struct SceneValues {
    ::EnvType EnvType = ::EnvType::FollowSetting;
    ChannelID channelID = ChannelID::Kwintu;
    发包渠道 publishChannelID = 发包渠道::Kwintu;
  };

  App();
  explicit App(SceneValues values);

  static inline App* Instance = nullptr;
  static const std::string& bundleVersion();
  static int32_t bundleVersionCode() { return 11; }

  ::EnvType EnvType;
  ChannelID channelID;
  发包渠道 publishChannelID;

  std::string AppName() const { return "Torvessa"; }
  std::string PrivacyUrl() const;
  std::string QQGroup() const;
  std::string QQCode() const;
  std::string AgeTipText() const;

  static std::string GetEnv();

  // Where start-up got to: empty while running, else "ok" or the reason it stopped.
  const std::string& startupState() const { return startupState_; }
  bool startupFinished() const { return !startupState_.empty(); }
  bool startupFailed() const { return startupFinished() && startupState_ != "ok"; }

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnTeardown() override;

 private:
  async::Task<void> Init();
  // Start-up stops for this reason (kept for the start-up report, whatever the engine log does).
  void Stop(std::string reason);
  static std::string Threw(const std::string& what);
  std::string startupState_;
};

#pragma once
// The server addresses of the chosen environment, read from the settings file.
#include <map>
#include <memory>
#include <optional>
#include <string>

struct AppSetting {
  std::string UserCenter;
  std::string GameServer;
};

class AppSettings {
 public:
  static inline std::shared_ptr<AppSettings> Instance;

  static const std::string& userCenter() { return userCenter_; }
  static const std::string& gameServer() { return gameServer_; }
  static const std::string& gameServerIp() { return gameServerIp_; }

  int32_t Version = 0;
  std::string Env;
  std::map<std::string, AppSetting> Settings;

  // Loads and parses the settings file, then chooses the build's environment. Returns the
  // reason when the file is missing or malformed or names no usable environment.
  static std::optional<std::string> InitOrReset();
  // Chooses an environment; false when neither it nor the file's "Env" has an entry.
  static bool SetEnv(const std::string& env);
  static std::string GetIp(const std::string& url);
  // Parses a settings text; the reason on failure.
  static std::shared_ptr<AppSettings> Parse(const std::string& text, std::string* error);

  static int GetQualitySetting();
  // False when the preferences store could not write the level yet (it keeps it).
  static bool SetQualitySetting(int level);
  static void InitQualitySetting();
  static int GetLifeSetting();

  static void ResetForTests();

 private:
  static inline std::string userCenter_;
  static inline std::string gameServer_;
  static inline std::string gameServerIp_;
};

#include "core/AppSettings.h"

#include <nlohmann/json.hpp>
#include <regex>

#include "core/App.h"
#include "core/Loader.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/engine/prefs.h"

namespace {
constexpr const char* kQualityKey = "画质等级设置";
constexpr const char* kLifeKey = "生命值显示设置";
}  // namespace

std::shared_ptr<AppSettings> AppSettings::Parse(const std::string& text, std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<AppSettings> {
    if (error) *error = "settings file: " + why;
    return nullptr;
  };
  auto j = nlohmann::ordered_json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
  auto s = std::make_shared<AppSettings>();
  if (auto v = j.find("Version"); v != j.end()) {
    if (!v->is_number_integer()) return fail("\"Version\" is not an integer");
    s->Version = v->get<int32_t>();
  }
  auto env = j.find("Env");
  if (env == j.end() || !env->is_string()) return fail("\"Env\" is missing or not a string");
  s->Env = env->get<std::string>();
  auto settings = j.find("Settings");
  if (settings == j.end() || !settings->is_object()) return fail("\"Settings\" is missing or not an object");
  for (auto& [name, entry] : settings->items()) {
    if (!entry.is_object()) return fail("environment \"" + name + "\" is not an object");
    AppSetting setting;
    for (auto [member, field] : {std::pair{"UserCenter", &setting.UserCenter}, {"GameServer", &setting.GameServer}}) {
      auto m = entry.find(member);
      if (m == entry.end()) continue;
      if (!m->is_string()) return fail("\"" + name + "." + member + "\" is not a string");
      *field = m->get<std::string>();
    }
    s->Settings[name] = setting;
  }
  return s;
}

std::optional<std::string> AppSettings::InitOrReset() {
  std::string name = "AppSettings." + engine::Application::platformName();
  std::shared_ptr<engine::TextAsset> asset;
  if (Loader::HasResource(name)) asset = Loader::LoadAsset<engine::TextAsset>(name);
  if (!asset) asset = Loader::LoadAsset<engine::TextAsset>("AppSettings");
  if (!asset) return "settings file: neither \"" + name + "\" nor \"AppSettings\" could be loaded";
  std::string error;
  auto parsed = Parse(asset->text(), &error);
  if (!parsed) return error;
  Instance = parsed;
  if (!SetEnv(App::GetEnv())) return "settings file: \"Env\" names no entry of \"Settings\": " + Instance->Env;
  return std::nullopt;
}

bool AppSettings::SetEnv(const std::string& env) {
  if (!Instance) return false;
  auto it = Instance->Settings.find(env);
  if (it == Instance->Settings.end()) it = Instance->Settings.find(Instance->Env);
  if (it == Instance->Settings.end()) return false;
  userCenter_ = it->second.UserCenter;
  gameServer_ = it->second.GameServer;
  gameServerIp_ = GetIp(gameServer_);
  return true;
}

std::string AppSettings::GetIp(const std::string& url) {
  if (url.empty()) return {};
  static const std::regex pattern(R"([0-9]{1,3}[\s\S][0-9]{1,3}[\s\S][0-9]{1,3}[\s\S][0-9]{1,3})");
  std::smatch m;
  return std::regex_search(url, m, pattern) ? m.str() : std::string();
}

int AppSettings::GetQualitySetting() { return engine::Prefs::GetInt(kQualityKey, 1); }

void AppSettings::SetQualitySetting(int level) {
  engine::Prefs::SetInt(kQualityKey, level);
  engine::Engine::settings().qualityLevel = level;
}

void AppSettings::InitQualitySetting() {
  int level = GetQualitySetting();
  if (engine::Engine::settings().qualityLevel != level) engine::Engine::settings().qualityLevel = level;
}

int AppSettings::GetLifeSetting() { return engine::Prefs::GetInt(kLifeKey, 1); }

void AppSettings::ResetForTests() {
  Instance.reset();
  userCenter_.clear();
  gameServer_.clear();
  gameServerIp_.clear();
}

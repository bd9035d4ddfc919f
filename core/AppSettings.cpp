#include "core/AppSettings.h"

#include <nlohmann/json.hpp>
#include <string_view>

#include "core/App.h"
#include "core/Loader.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/json.h"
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
  auto j = engine::ParseJson<nlohmann::ordered_json>(text);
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
  // The file's own choice must name an entry, whichever environment the build asks for.
  if (!parsed->Settings.contains(parsed->Env))
    return "settings file: \"Env\" names no entry of \"Settings\": " + parsed->Env;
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

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The byte length of the character at s[i] when it is a single UTF-16 code unit, 0 when it
// needs two (a supplementary-plane character). A byte that starts no well-formed sequence
// counts as one character of its own.
size_t OneUnitAt(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  if (n == 1 || i + n > s.size()) return 1;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n == 4 ? 0 : n;
}

// Matches run `run` (0 to 3) of one to three digits at pos, each run followed by exactly one
// character before the next; longer runs are tried first. The end of the match goes to end.
bool DigitRuns(std::string_view s, size_t pos, int run, size_t& end) {
  size_t digits = 0;
  while (digits < 3 && pos + digits < s.size() && IsDigit(s[pos + digits])) ++digits;
  for (size_t len = digits; len >= 1; --len) {
    const size_t after = pos + len;
    if (run == 3) {
      end = after;
      return true;
    }
    if (after >= s.size()) continue;
    const size_t separator = OneUnitAt(s, after);
    if (separator != 0 && DigitRuns(s, after + separator, run + 1, end)) return true;
  }
  return false;
}

}  // namespace

std::string AppSettings::GetIp(const std::string& url) {
  // The first place where four runs of one to three digits follow each other, each two runs
  // apart by one character of any kind (a dotted address is the usual case).
  for (size_t start = 0; start < url.size(); ++start) {
    if (!IsDigit(url[start])) continue;
    size_t end = 0;
    if (DigitRuns(url, start, 0, end)) return url.substr(start, end - start);
  }
  return {};
}

int AppSettings::GetQualitySetting() { return engine::Prefs::GetInt(kQualityKey, 1); }

bool AppSettings::SetQualitySetting(int level) {
  engine::Engine::settings().qualityLevel = level;
  return engine::Prefs::SetInt(kQualityKey, level);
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

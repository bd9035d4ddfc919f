/*
 * Maps environment and channel names to enum values, supplies product texts, and drives start-up
 * from the application object. OnCreate publishes the object through Instance and applies the
 * engine settings; OnFirstFrame then spawns Init. Init reads the asset index, runs AppHotfix::Main
 * and checks that the login screen is up. The outcome ends in startupState_, which stays empty
 * until Init has finished, so the object must outlive that task.
 */
#include "core/App.h"

#include "account/Velmik.h"
#include "core/AppHotfix.h"
#include "core/Loader.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "view/ComName.h"
#include "view/UIManager.h"

namespace {

constexpr std::pair<EnvType, const char*> kEnvNames[] = {
    {EnvType::Localhost, "Localhost"},     {EnvType::LAN, "LAN"},
    {EnvType::Development, "Development"}, {EnvType::Production, "Production"},
    {EnvType::FollowSetting, "FollowSetting"},
};

// The two channel enums share names but not numbers: Velmik is 3 in ChannelID and 5 in 发包渠道. Look
// a name up in the table of the enum you need and never cast between them.
constexpr std::pair<ChannelID, const char*> kChannelNames[] = {
    {ChannelID::Kwintu, "Kwintu"}, {ChannelID::Drux, "Drux"},   {ChannelID::Velmik, "Velmik"},
    {ChannelID::Gorvel, "Gorvel"}, {ChannelID::Jarnu, "Jarnu"}, {ChannelID::WebGL, "WebGL"},
    {ChannelID::WeChat, "WeChat"},
};

constexpr std::pair<发包渠道, const char*> kPublishNames[] = {
    {发包渠道::Kwintu, "Kwintu"}, {发包渠道::Drux, "Drux"},     {发包渠道::Peskor, "Peskor"},
    {发包渠道::Lummet, "Lummet"}, {发包渠道::Velmik, "Velmik"}, {发包渠道::Gorvel, "Gorvel"},
    {发包渠道::Jarnu, "Jarnu"},   {发包渠道::WebGL, "WebGL"},   {发包渠道::WeChat, "WeChat"},
    {发包渠道::AppStore, "AppStore"},
};

// Matches the whole name, case included; an unknown name gives nullopt, leaving the fallback to
// the caller.
template <class E, size_t N>
std::optional<E> FromName(const std::pair<E, const char*> (&table)[N], const std::string& name) {
  for (auto& [value, n] : table)
    if (name == n) return value;
  return std::nullopt;
}

}  // namespace

// A value outside the table, such as one cast from an unknown number, gives an empty string and
// not null.
const char* EnvTypeName(EnvType e) {
  for (auto& [value, name] : kEnvNames)
    if (value == e) return name;
  return "";
}

std::optional<EnvType> EnvTypeFromName(const std::string& name) { return FromName(kEnvNames, name); }
std::optional<ChannelID> ChannelIDFromName(const std::string& name) { return FromName(kChannelNames, name); }
std::optional<发包渠道> PublishChannelFromName(const std::string& name) { return FromName(kPublishNames, name); }

App::App() : App(SceneValues{}) {}

App::App(SceneValues values)
    : EnvType(values.EnvType), channelID(values.channelID), publishChannelID(values.publishChannelID) {}

// The returned reference stays valid for the whole run. The numeric code in App.h is a separate
// constant, so a version change has to touch both.
const std::string& App::bundleVersion() {
  static const std::string version = "1.0.11";
  return version;
}

std::string App::PrivacyUrl() const { return "http://web.qarvo.example:3000/public/tvssa.html"; }
std::string App::QQGroup() const { return "731508264"; }
std::string App::QQCode() const { return "tV7q-Kx2_m9LrP4sWz8c-Jh3Nd6BfY0e"; }

// The Velmik text is fetched only outside the editor; when it comes back empty, the built-in text
// below serves as for the other channels.
std::string App::AgeTipText() const {
  if (channelID == ChannelID::Velmik && !engine::Application::isEditor()) {
    std::string tips = Velmik::FetchAgeLimitTips();
    if (!tips.empty()) return tips;
  }
  return "1）本游戏是一款放置类塔防游戏，适用于年满12周岁及以上的用户，建议未成年人在家长监护下使用游戏产品。\n"
         "        \n"
         "2）本游戏基于架空的故事背景和幻想世界观，剧情简单且积极向上，没有基于真实历史和现实事件的改编内容。"
         "游戏玩法基于一定难度的思维判断，游戏中没有基于文字和语音的陌生人社交系统。\n"
         "\n"
         "3）本游戏中有用户实名认证系统，认证为未成年人的用户将接受以下管理：\n"
         "游戏中无收费内容。未成年人用户仅可在周五、周六、周日和法定节假日的20至21时进入游戏。\n"
         "\n"
         "4）本游戏以策略塔防为核心玩法，有助于锻炼玩家独立思考和分析解决问题的能力，提升用户思维判断能力。";
}

// Before "::" only types and namespaces are looked up, so EnvType::FollowSetting finds the enum
// although App has a member of that name. When the settings file has no entry called
// FollowSetting, AppSettings::SetEnv falls back to the file's own "Env".
std::string App::GetEnv() { return Instance ? EnvTypeName(Instance->EnvType) : EnvTypeName(EnvType::FollowSetting); }

void App::OnCreate() {
  // Set before start-up runs, because AppHotfix::Init takes the channel from Instance and GetEnv
  // the environment.
  Instance = this;
  // The application object lives for the whole run: scene loads keep it.
  if (engine::SceneObject* object = sceneObject()) object->DontDestroyOnLoad();
  auto& s = engine::Engine::settings();
  s.analyticsEnabled = false;
  s.deviceStatsEnabled = false;
  s.analyticsInitializeOnStartup = false;
  s.performanceReportingEnabled = false;
  s.autorotateToLandscapeLeft = false;
  s.autorotateToLandscapeRight = false;
  s.autorotateToPortraitUpsideDown = false;
  s.autorotateToPortrait = true;
}

void App::OnTeardown() {
  // A newer App may have taken over Instance; tearing down the old one must not clear it.
  if (Instance == this) Instance = nullptr;
}

void App::OnFirstFrame() { async::Spawn(Init(), "App.Init"); }

// Each stage runs only if failure is still empty. Main loads the settings file through Loader, so
// the index has to be read first. Exceptions become text here, so a throwing step still leaves a
// reason in startupState_.
async::Task<void> App::Init() {
  std::optional<std::string> failure;
  try {
    if (!co_await Loader::InitAsync()) failure = "the asset index \"AssetsConfig\" could not be read";
  } catch (const std::exception& e) {
    failure = std::string("reading the asset index threw: ") + e.what();
  } catch (...) {
    failure = "reading the asset index threw an unknown exception";
  }
  if (!failure) {
    try {
      failure = AppHotfix::Main();
    } catch (const std::exception& e) {
      failure = Threw(e.what());
    } catch (...) {
      failure = Threw("an unknown exception");
    }
  }
  // Main can return without a failure and still leave no login view showing, so the screen itself
  // is checked.
  if (!failure && !UIManager::IsShowing(ComName::LoginZup))
    failure = std::string("the first screen \"") + ComName::LoginZup + "\" did not show";
  if (failure)
    Stop(*failure);
  else
    startupState_ = "ok";
}

// Step records a name before its work begins, so the last entry of the trace is the step that
// threw. "?" stands for a throw before the first step.
std::string App::Threw(const std::string& what) {
  const auto& trace = AppHotfix::trace();
  return "the start-up step \"" + (trace.empty() ? std::string("?") : trace.back()) + "\" threw: " + what;
}

// The reason must be neither empty nor "ok": startupState_ would then read as still running or as
// a success.
void App::Stop(std::string reason) {
  startupState_ = std::move(reason);
  engine::Log::Exception("App.Init", startupState_);
}

// The client executable: builds the engine, creates the first scene's application object and
// runs the frame loop headless, in real time or as fast as possible.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/App.h"
#include "core/AppHotfix.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "platform/engine/text.h"
#include "platform/java/java.h"
#include "platform/ui/ui.h"

namespace {

struct Options {
  std::string dataDir;
  std::optional<long> frames;
  std::optional<double> seconds;
  bool fast = false;
  bool uiTree = false;
  App::SceneValues scene;
};

void Usage() {
  std::puts(
      "usage: torvessa [options]\n"
      "  --data DIR        writable data folder (default: $XDG_DATA_HOME/torvessa or ~/.local/share/torvessa)\n"
      "  --frames N        run N frames, then exit\n"
      "  --seconds S       run S seconds of game time, then exit (default 2)\n"
      "  --fast            step with a fixed 1/60 s as fast as possible instead of in real time\n"
      "  --channel NAME    distribution channel: Kwintu Drux Velmik Gorvel Jarnu WebGL WeChat (default Kwintu)\n"
      "  --publish NAME    release channel (default Kwintu)\n"
      "  --env NAME        server environment: Localhost LAN Development Production FollowSetting (default)\n"
      "  --ui-tree         at exit, print the visible UI tree: kind, name, text, controller pages and\n"
      "                    sorting order of every shown object, indented by depth\n"
      "  --help            this text");
}

std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/torvessa";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/torvessa";
  return "data";
}


// Parses the flags; nothing after printing a message when they are wrong.
std::optional<Options> Parse(int argc, char** argv, int& exitCode) {
  Options o;
  o.dataDir = DefaultDataDir();
  auto bad = [&](const std::string& why) -> std::optional<Options> {
    std::fprintf(stderr, "torvessa: %s (see --help)\n", why.c_str());
    exitCode = 2;
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (a == "--help" || a == "-h") {
      Usage();
      exitCode = 0;
      return std::nullopt;
    } else if (a == "--fast") {
      o.fast = true;
    } else if (a == "--ui-tree") {
      o.uiTree = true;
    } else if (a == "--data") {
      auto v = value();
      if (!v || v->empty()) return bad("--data needs a folder");
      o.dataDir = *v;
    } else if (a == "--frames") {
      auto v = value();
      char* end = nullptr;
      long n = v ? std::strtol(v->c_str(), &end, 10) : -1;
      if (!v || *end || n < 0) return bad("--frames needs a whole number");
      o.frames = n;
    } else if (a == "--seconds") {
      auto v = value();
      char* end = nullptr;
      double s = v ? std::strtod(v->c_str(), &end) : -1;
      if (!v || *end || s < 0) return bad("--seconds needs a number of seconds");
      o.seconds = s;
    } else if (a == "--channel") {
      auto v = value();
      auto c = v ? ChannelIDFromName(*v) : std::nullopt;
      if (!c) return bad("unknown channel");
      o.scene.channelID = *c;
    } else if (a == "--publish") {
      auto v = value();
      auto c = v ? PublishChannelFromName(*v) : std::nullopt;
      if (!c) return bad("unknown release channel");
      o.scene.publishChannelID = *c;
    } else if (a == "--env") {
      auto v = value();
      auto e = v ? EnvTypeFromName(*v) : std::nullopt;
      if (!e) return bad("unknown environment");
      o.scene.envType = *e;
    } else {
      return bad("unknown option " + a);
    }
  }
  if (!o.frames && !o.seconds) o.seconds = 2;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  int exitCode = 0;
  auto options = Parse(argc, argv, exitCode);
  if (!options) return exitCode;

  std::error_code ec;
  std::filesystem::create_directories(options->dataDir, ec);
  if (ec) {
    std::fprintf(stderr, "torvessa: cannot create the data folder %s: %s\n", options->dataDir.c_str(),
                 ec.message().c_str());
    return 1;
  }
  engine::Application::SetDataPath(options->dataDir);
  std::string error;
  if (!engine::Prefs::Open(options->dataDir + "/prefs.db", &error)) {
    std::fprintf(stderr, "torvessa: %s\n", error.c_str());
    return 1;
  }
  engine::Resources::SetRoots(engine::SplitNonEmpty(TORVESSA_RESOURCE_DIRS, ':'));
  java::Device::UseDefaultAndroid();
  bool quit = false;
  engine::Application::OnQuit([&] { quit = true; });

  engine::SceneObject* appObject = engine::SceneObject::Create("App");
  App* app = appObject->AddBehaviour<App>(options->scene);

  using Clock = std::chrono::steady_clock;
  const float fixedDt = 1.0f / 60;
  auto last = Clock::now();
  long frame = 0;
  while (!quit) {
    if (options->frames && frame >= *options->frames) break;
    if (options->seconds && engine::Time::unscaledTime() >= *options->seconds) break;
    if (app->startupFailed()) break;
    float dt = fixedDt;
    if (!options->fast) {
      int rate = engine::Engine::settings().targetFrameRate > 0 ? engine::Engine::settings().targetFrameRate : 60;
      auto next = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
      std::this_thread::sleep_until(next);
      auto now = Clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    engine::Engine::Step(dt);
    ++frame;
  }

  std::printf("start-up:");
  for (const auto& step : AppHotfix::trace()) std::printf(" %s;", step.c_str());
  std::printf("\n");
  std::string state = app->startupFinished() ? app->startupState() : "still running";
  std::printf("start-up state: %s after %ld frames\n", state.c_str(), frame);
  if (options->uiTree) std::printf("ui tree:\n%s", ui::DumpTree().c_str());
  int code = app->startupFailed() ? 1 : 0;
  if (code) std::fprintf(stderr, "torvessa: start-up stopped: %s\n", state.c_str());
  engine::Engine::Reset();
  engine::Prefs::Close();
  return code;
}

// The client executable: builds the engine, creates the first scene's application object and
// runs the frame loop headless, in real time or as fast as possible; the drawing module is
// loaded only for screenshots and the window.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/drawing.h"
#include "app/player.h"
#include "core/App.h"
#include "core/AppHotfix.h"
#include "core/AppSettings.h"
#include "core/GameModel.h"
#include "data/UserModel.h"
#include "view/UIManager.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "platform/engine/text.h"
#include "platform/java/java.h"
#include "platform/render/display.h"
#include "platform/ui/ui.h"

namespace {

struct Options {
  std::string dataDir;
  // Unset means no limit, which differs from 0: with "--frames 0" the loop ends before its first
  // step.
  std::optional<long> frames;
  std::optional<double> seconds;
  bool fast = false;
  bool uiTree = false;
  bool uiTreeBoxes = false;     // with each object's place and size
  std::string settings;         // a settings file in place of the built-in one
  std::string screenshot;       // PNG of the screen at exit
  long screenshotEvery = 0;     // a PNG every N frames into screenshotDir
  std::string screenshotDir;
  bool window = false;          // a desktop window to play in
  std::string play;             // a player script file, or "default"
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
      "  --ui-tree-boxes   as --ui-tree, with each object's place and size in the 1080 x 2160 design\n"
      "                    space after its name (at=X,Y size=WxH)\n"
      "  --settings FILE   read the server addresses from FILE instead of the built-in settings file\n"
      "                    (the same JSON: \"Env\" and the \"Settings\" entries' GameServer and UserCenter)\n"
      "  --window          play in a desktop window (portrait, scaled to the display) until it is\n"
      "                    closed: the mouse is one finger, the wheel scrolls lists\n"
      "  --screenshot FILE write the screen as PNG to FILE at exit (no display needed)\n"
      "  --screenshot-every N DIR\n"
      "                    write the screen as PNG every N frames to DIR/frame-NNNNNN.png\n"
      "  --play SCRIPT     a scripted player presses the buttons; SCRIPT is a file or \"default\" (into the\n"
      "                    game on a first or later run, then the idle battle). The run ends with the\n"
      "                    script unless --frames or --seconds cuts it short; a failed script, or a run\n"
      "                    that ends before its script for another reason, exits 1\n"
      "  --help            this text");
}

// An empty variable counts as unset. With neither XDG_DATA_HOME nor HOME the folder is "data"
// under the working directory.
std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/torvessa";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/torvessa";
  return "data";
}


// Parses the flags; nothing after printing a message when they are wrong.
std::optional<Options> Parse(int argc, char** argv, int& exitCode) {
  Options o;
  o.dataDir = DefaultDataDir();
  // Returns the empty result itself, so a branch can report, set exit code 2 and leave in one
  // statement.
  auto bad = [&](const std::string& why) -> std::optional<Options> {
    std::fprintf(stderr, "torvessa: %s (see --help)\n", why.c_str());
    exitCode = 2;
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves i past it, whatever it looks like: "--settings --fast"
    // reads "--fast" as the file name.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (a == "--help" || a == "-h") {
      // Flags are read in order, so a wrong one before --help is reported instead of the help.
      Usage();
      exitCode = 0;
      return std::nullopt;
    } else if (a == "--fast") {
      o.fast = true;
    } else if (a == "--ui-tree") {
      o.uiTree = true;
    } else if (a == "--ui-tree-boxes") {
      o.uiTree = o.uiTreeBoxes = true;
    } else if (a == "--settings") {
      auto v = value();
      if (!v || v->empty()) return bad("--settings needs a file");
      o.settings = *v;
    } else if (a == "--window") {
      o.window = true;
    } else if (a == "--screenshot") {
      auto v = value();
      if (!v || v->empty()) return bad("--screenshot needs a file name");
      o.screenshot = *v;
    } else if (a == "--screenshot-every") {
      // Two separate calls, because the number must be taken before the folder.
      auto n = value();
      auto dir = value();
      char* end = nullptr;
      // strtol leaves end at the first character it did not read: "12x" stops at "x" and is
      // refused. Empty text also ends at a terminator, hence its own check, and a missing value is
      // tested first because end is then still null.
      long every = n ? std::strtol(n->c_str(), &end, 10) : 0;
      if (!n || n->empty() || *end || every <= 0 || !dir || dir->empty())
        return bad("--screenshot-every needs a number of frames above 0 and a folder");
      o.screenshotEvery = every;
      o.screenshotDir = *dir;
    } else if (a == "--play") {
      auto v = value();
      if (!v || v->empty()) return bad("--play needs a script file or \"default\"");
      o.play = *v;
    } else if (a == "--data") {
      auto v = value();
      if (!v || v->empty()) return bad("--data needs a folder");
      o.dataDir = *v;
    } else if (a == "--frames") {
      auto v = value();
      char* end = nullptr;
      // A missing value becomes -1, but the test below looks at v first, so end is not read while
      // null.
      long n = v ? std::strtol(v->c_str(), &end, 10) : -1;
      if (!v || v->empty() || *end || n < 0) return bad("--frames needs a whole number");
      o.frames = n;
    } else if (a == "--seconds") {
      auto v = value();
      char* end = nullptr;
      // Fractions and exponents are accepted: "0.5" is half a second and "1e3" a thousand.
      double s = v ? std::strtod(v->c_str(), &end) : -1;
      if (!v || v->empty() || *end || !(s >= 0)) return bad("--seconds needs a number of seconds");  // NaN too
      o.seconds = s;
    } else if (a == "--channel") {
      auto v = value();
      // A missing name and an unknown one both end up empty here and give the same message.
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
      o.scene.EnvType = *e;
    } else {
      return bad("unknown option " + a);
    }
  }
  // The two seconds apply only when nothing else ends the run: a window runs until it is closed, a
  // script until it is over.
  if (!o.frames && !o.seconds && !o.window && o.play.empty()) o.seconds = 2;
  return o;
}

// The account logged in, with its player id ("none" before a login).
std::string Account(const App& app) {
  // The user model is asked only after a start-up that ended well; before that the answer is
  // "none".
  if (!app.startupFinished() || app.startupState() != "ok") return "none";
  const UserModel* user = GameModel::Get<UserModel>();
  if (user == nullptr || user->account().empty()) return "none";
  const std::string id = user->GetUserId();
  // Account "kim" with player id 7 gives "kim (player 7)"; without an id it is just "kim".
  return user->account() + (id.empty() ? "" : " (player " + id + ")");
}

// The views shown, topmost first: "Main (over Fight, Menu)" ("none" when none is).
std::string Screen() {
  std::vector<std::string> shown;
  const auto& kids = ui::Root::inst().children();
  // Walked backwards because later children lie above earlier ones, which puts the topmost view
  // first.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    auto* view = dynamic_cast<ui::Component*>(it->get());
    if (view != nullptr && view->internalVisible() && UIManager::IsShowing(view)) shown.push_back(view->name());
  }
  if (shown.empty()) return "none";
  std::string out = shown[0];
  // For Main, Fight and Menu, i = 1 adds " (over Fight" and i = 2 adds ", Menu"; the bracket is
  // closed below only when there was more than one view.
  for (size_t i = 1; i < shown.size(); ++i) out += (i == 1 ? " (over " : ", ") + shown[i];
  return shown.size() > 1 ? out + ")" : out;
}

// Whether the settings file of --settings reads as one; prints why not.
bool CheckSettings(const std::string& file) {
  std::ifstream in(file);
  std::ostringstream text;
  // Inserting a stream buffer that yields no characters sets the fail bit, so an empty file is
  // refused here as well as one that cannot be opened.
  if (!in || !(text << in.rdbuf())) {
    std::fprintf(stderr, "torvessa: cannot read the settings file %s\n", file.c_str());
    return false;
  }
  std::string error;
  // Only a check: the result is dropped, and the engine reads the file again under the name
  // "AppSettings" that main gives it.
  if (!AppSettings::Parse(text.str(), &error)) {
    std::fprintf(stderr, "torvessa: %s: %s\n", file.c_str(), error.c_str());
    return false;
  }
  return true;
}

// The player of --play, or nothing after printing why it cannot play.
std::optional<app::Player> LoadPlayer(const std::string& play) {
  std::string script(app::Player::DefaultScript()), error;
  if (play != "default") {
    std::ifstream file(play);
    std::ostringstream text;
    // A file that did not open yields no characters either, so this one test covers a missing
    // script and an empty one.
    if (!(text << file.rdbuf())) {
      std::fprintf(stderr, "torvessa: cannot read the script %s\n", play.c_str());
      return std::nullopt;
    }
    script = text.str();
  }
  auto player = app::Player::Parse(script, &error);
  if (!player) std::fprintf(stderr, "torvessa: %s: %s\n", play.c_str(), error.c_str());
  return player;
}

}  // namespace

int main(int argc, char** argv) {
  int exitCode = 0;
  // Flags, script and settings are all checked before anything is written to disk. Mistakes in
  // them exit with 2, later failures with 1.
  auto options = Parse(argc, argv, exitCode);
  if (!options) return exitCode;
  std::optional<app::Player> player;
  if (!options->play.empty() && !(player = LoadPlayer(options->play))) return 2;
  if (!options->settings.empty() && !CheckSettings(options->settings)) return 2;

  // The data folder is private to the user; its parents are made as usual.
  std::error_code ec;
  std::filesystem::path dataDir = std::filesystem::path(options->dataDir).lexically_normal();
  // "/tmp/t/" has an empty file name, and its parent path is "/tmp/t" itself. Without this step
  // the next lines would create that folder as a parent, with the usual permissions, and mkdir
  // would merely find it there.
  if (!dataDir.has_filename() && dataDir.has_parent_path()) dataDir = dataDir.parent_path();  // "dir/"
  if (dataDir.has_parent_path() && !dataDir.parent_path().empty())
    std::filesystem::create_directories(dataDir.parent_path(), ec);
  // A folder that already exists is accepted with the permissions it has; 0700 applies to a new
  // one. An error in making the parents is not read from ec, since mkdir then fails and reports
  // it.
  if (::mkdir(dataDir.c_str(), 0700) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "torvessa: cannot create the data folder %s: %s\n", options->dataDir.c_str(),
                 std::strerror(errno));
    return 1;
  }
  engine::Application::SetDataPath(options->dataDir);
  std::string error;
  // From here on, each early return closes the preferences first.
  if (!engine::Prefs::Open(options->dataDir + "/prefs.db", &error)) {
    std::fprintf(stderr, "torvessa: %s\n", error.c_str());
    return 1;
  }
  engine::Resources::SetRoots(engine::SplitNonEmpty(TORVESSA_RESOURCE_DIRS, ':'));
  // Must come before the App object is created, whose start-up uses the settings.
  if (!options->settings.empty()) engine::Resources::UseFile("AppSettings", options->settings);
  java::Device::UseDefaultAndroid();
  // Installs the source only; the module is loaded at the first capture, if there is one.
  app::CaptureThroughDrawing();
  // Only a run that draws loads the drawing module; a window needs a display, asked before.
  const bool drawing = !options->screenshot.empty() || options->screenshotEvery > 0 || options->window;
  if (options->window) {
    const std::string why =
        render::NoDisplayReason(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("SDL_VIDEODRIVER"));
    if (!why.empty()) {
      std::fprintf(stderr, "torvessa: --window: %s\n", why.c_str());
      engine::Prefs::Close();
      return 1;
    }
  }
  // On failure error holds the reason, from either the loading or Ready, and the message below
  // prints it.
  app::Drawing* drawer = drawing ? app::LoadDrawing(&error) : nullptr;
  if (drawing && (!drawer || !drawer->Ready(&error))) {
    std::fprintf(stderr, "torvessa: cannot draw: %s\n", error.c_str());
    engine::Prefs::Close();
    return 1;
  }
  // Called only for the screenshot flags, each of which sets drawing, so drawer is not null here.
  auto shoot = [drawer](const std::string& path) {
    std::string why;
    if (!drawer->Screenshot(path, &why)) {
      std::fprintf(stderr, "torvessa: no screenshot %s: %s\n", path.c_str(), why.c_str());
      return false;
    }
    return true;
  };
  // A failed screenshot does not stop the run; it is remembered for the exit code.
  bool shotsFailed = false;
  std::unique_ptr<app::DesktopWindow> window;
  if (options->window) {
    window = drawer->OpenWindow(&error);
    if (!window) {
      std::fprintf(stderr, "torvessa: --window: %s\n", error.c_str());
      engine::Prefs::Close();
      return 1;
    }
  }
  bool quit = false;
  // Registered before the App object exists, so a quit during its creation is noticed too.
  engine::Application::OnQuit([&] { quit = true; });

  engine::SceneObject* appObject = engine::SceneObject::Create("App");
  App* app = appObject->AddBehaviour<App>(options->scene);

  using Clock = std::chrono::steady_clock;
  const float fixedDt = 1.0f / 60;
  auto last = Clock::now();
  long frame = 0;
  bool cut = false;  // --frames or --seconds ended the run
  bool closed = false;
  while (!quit) {
    // Tested before the step, so "--frames 3" steps exactly three times. Seconds are counted on
    // the engine's unscaled time: with --fast, two seconds take about 120 steps of 1/60.
    if ((options->frames && frame >= *options->frames) ||
        (options->seconds && engine::Time::unscaledTime() >= *options->seconds)) {
      cut = true;
      break;
    }
    if (app->startupFailed()) break;
    // Input is delivered before the step, so the frame about to run can react to it.
    if (window && !window->PumpEvents()) {
      closed = true;
      break;
    }
    float dt = fixedDt;
    if (!options->fast) {
      // Read anew each frame, so a rate changed by the game takes effect at once; zero or less
      // means 60.
      int rate = engine::Engine::settings().targetFrameRate > 0 ? engine::Engine::settings().targetFrameRate : 60;
      auto next = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
      // At a rate of 30 the next frame is due 33.3 ms after the last. If that moment has passed,
      // the call returns at once.
      std::this_thread::sleep_until(next);
      auto now = Clock::now();
      // The measured time and not the planned one: a frame that took 50 ms passes 0.05 on. As last
      // becomes now, a late frame is not followed by a burst of short ones.
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    engine::Engine::Step(dt);
    ++frame;
    if (window) window->Present();
    // The script starts only once start-up has finished. Its last step leaves the loop before the
    // periodic screenshot of that frame.
    if (player && app->startupFinished() && player->Step() != app::Player::State::Running) break;
    if (options->screenshotEvery > 0 && frame % options->screenshotEvery == 0) {
      char name[32];
      // Frame 120 gives "/frame-000120.png". The buffer also holds the longest positive 64-bit
      // number: 7 characters, 19 digits, 4 for the ending and the terminator make 31.
      std::snprintf(name, sizeof name, "/frame-%06ld.png", frame);
      // The operator does not short-circuit, so a picture is still tried after an earlier one
      // failed.
      shotsFailed |= !shoot(options->screenshotDir + name);
    }
  }
  // Taken whatever ended the loop, while the engine and its views still exist.
  if (!options->screenshot.empty()) shotsFailed |= !shoot(options->screenshot);

  std::printf("start-up:");
  for (const auto& step : AppHotfix::trace()) std::printf(" %s;", step.c_str());
  std::printf("\n");
  // The report holds whatever the engine log does: device builds switch the log off.
  std::string state = app->startupFinished() ? app->startupState() : "still running";
  std::printf("start-up state: %s after %ld frames\n", state.c_str(), frame);
  if (options->uiTree) std::printf("ui tree:\n%s", ui::DumpTree(options->uiTreeBoxes).c_str());
  bool playFailed = false;
  std::string script = "no script";
  if (player) {
    for (const auto& line : player->done()) std::printf("play: %s\n", line.c_str());
    // Done leaves playFailed false; Failed sets it. Running means that something other than the
    // script ended the loop.
    switch (player->state()) {
      case app::Player::State::Done: script = "script finished"; break;
      case app::Player::State::Failed:
        playFailed = true;
        script = "script failed";
        std::fprintf(stderr, "torvessa: play: %s\n", player->error().c_str());
        break;
      case app::Player::State::Running:
        // Only a cut that the flags asked for is a success.
        playFailed = !cut;
        script = cut ? "script cut short by --frames/--seconds" : "script not finished";
        // The causes are tested in turn; what remains after a cut, a closed window and a quit is a
        // start-up that failed.
        std::fprintf(stderr, "torvessa: play: the run ended before the script did (%s)\n",
                     cut           ? "--frames/--seconds"
                     : closed      ? "the window was closed"
                     : quit        ? "the client quit"
                                   : "start-up stopped");
        break;
    }
  }
  if (app->startupFailed())
    std::fprintf(stderr, "torvessa: start-up stopped: %s\n", state.c_str());
  else if (!app->startupFinished())
    std::fprintf(stderr, "torvessa: start-up did not reach the first screen within %ld frames\n", frame);
  // The last line of the run.
  std::fflush(stderr);
  // Account and Screen read live objects, so this line must be printed before the engine is reset.
  std::printf("run: account %s, screen %s, %s\n", Account(*app).c_str(), Screen().c_str(),
              script.c_str());
  // Zero needs all three: a start-up state of "ok", every requested screenshot written and no
  // failed script. A run cut off before start-up got that far therefore exits with 1.
  int code = app->startupState() == "ok" && !shotsFailed && !playFailed ? 0 : 1;
  // Order matters: app is not used after the reset, the window goes before the renderer it was
  // opened on, and the preferences stay open until the engine is done.
  engine::Engine::Reset();
  window.reset();
  // Asks for a module already loaded, which may also have come from a capture, and does not load
  // one just to release it.
  if (app::Drawing* loaded = app::LoadedDrawing()) loaded->Release();
  engine::Prefs::Close();
#ifdef TORVESSA_SANITIZED
  return code;  // the leak check wants every object released as usual
#else
  // Everything the run keeps is stored and closed: the process ends without tearing down its
  // tables and objects one by one, which the system does at once.
  std::fflush(nullptr);
  // _Exit runs no destructors or exit handlers and need not write out buffered output, so the
  // flush above has to come first or the report could be lost.
  std::_Exit(code);
#endif
}

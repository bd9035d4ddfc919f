// The client loads its drawing libraries only when it draws, a window without a display is
// refused at once, and a preferences store that cannot be opened ends the run: the built client
// run with chosen environments, and the display check.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/render/display.h"
#include "tests/support/fixture.h"

extern char** environ;

namespace {

struct Ran {
  int status = -1;  // exit status, or -1 when the client did not exit by itself
  std::string output;  // standard output and error
};

class ClientLibraries : public testsupport::EngineTest {
 protected:
  // Runs the client with this process's environment less the display variables and plus
  // `extra` ("NAME=value" entries). In a leak-checked build, what the display libraries keep
  // for the life of the process is theirs (as in the window tests), unless `extra` says otherwise.
  Ran Run(const std::vector<std::string>& arguments, const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "SDL_VIDEODRIVER" && name != "LD_DEBUG" &&
          name != "LSAN_OPTIONS")
        env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    if (std::none_of(extra.begin(), extra.end(), [](const std::string& e) { return e.rfind("LSAN_OPTIONS=", 0) == 0; }))
      env.push_back("LSAN_OPTIONS=suppressions=" + std::string(TORVESSA_SOURCE_DIR) + "/tests/render/lsan_display.supp");
    std::vector<std::string> args = {TORVESSA_APP_PATH, "--data", TempDir() + "/data"};
    args.insert(args.end(), arguments.begin(), arguments.end());

    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    int fds[2];
    Ran ran;
    if (pipe(fds) != 0) return ran;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;) ran.output.append(buffer, n);
    close(fds[0]);
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) ran.status = WEXITSTATUS(status);
    return ran;
  }
};

// The dynamic loader's lines naming a library of the display, the sound or SDL.
std::vector<std::string> DrawingLibraries(const std::string& loaderLog) {
  std::vector<std::string> found;
  size_t start = 0;
  while (start < loaderLog.size()) {
    size_t end = loaderLog.find('\n', start);
    if (end == std::string::npos) end = loaderLog.size();
    const std::string line = loaderLog.substr(start, end - start);
    start = end + 1;
    if (line.find("calling init:") == std::string::npos) continue;
    for (const char* lib : {"libSDL2", "libX11", "libxcb", "libwayland", "libasound", "libpulse", "libdecor",
                            "torvessa_drawing"})
      if (line.find(lib) != std::string::npos) found.push_back(line);
  }
  return found;
}

}  // namespace

TEST_F(ClientLibraries, AHeadlessRunLoadsNoDrawingLibraryAndAScreenshotLoadsThem) {
  Ran headless = Run({"--fast", "--frames", "2"}, {"LD_DEBUG=libs"});
  ASSERT_EQ(headless.status, 0) << headless.output;
  ASSERT_NE(headless.output.find("calling init:"), std::string::npos) << "no loader log: " << headless.output;
  const std::vector<std::string> loaded = DrawingLibraries(headless.output);
  EXPECT_TRUE(loaded.empty()) << loaded.front();

  Ran shot = Run({"--fast", "--frames", "2", "--screenshot", TempDir() + "/shot.png"}, {"LD_DEBUG=libs"});
  ASSERT_EQ(shot.status, 0) << shot.output;
  const std::vector<std::string> drawing = DrawingLibraries(shot.output);
  auto has = [&](const char* lib) {
    for (const std::string& line : drawing)
      if (line.find(lib) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("torvessa_drawing")) << shot.output;
  EXPECT_TRUE(has("libSDL2")) << shot.output;
}

TEST_F(ClientLibraries, AWindowWithoutADisplayIsRefusedAtOnceNamingTheVariables) {
  // Each would otherwise play in an invisible window for ten seconds and end with 0.
  const struct {
    const char* why;
    std::vector<std::string> env;
    const char* says;
  } cases[] = {
      {"no display variable", {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"empty display variables", {"DISPLAY=", "WAYLAND_DISPLAY="}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"SDL told to draw off screen", {"DISPLAY=:0", "SDL_VIDEODRIVER=offscreen"}, "\"offscreen\" video driver"},
      {"SDL told to use its dummy", {"DISPLAY=:0", "SDL_VIDEODRIVER=dummy"}, "\"dummy\" video driver"},
      {"a display that does not answer", {"DISPLAY=:31999"}, "DISPLAY"},
  };
  for (const auto& c : cases) {
    // SDL's display probing leaves allocations of libraries it has unloaded, which no
    // suppression can name; leaks of our own code are checked by the other runs.
    std::vector<std::string> env = c.env;
    env.push_back("LSAN_OPTIONS=detect_leaks=0");
    Ran ran = Run({"--window", "--frames", "600"}, env);
    EXPECT_EQ(ran.status, 1) << c.why << ": " << ran.output;
    EXPECT_NE(ran.output.find(c.says), std::string::npos) << c.why << ": " << ran.output;
    EXPECT_NE(ran.output.find("set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland)"), std::string::npos)
        << c.why << ": " << ran.output;
  }
}

TEST_F(ClientLibraries, AStoreThatCannotBeOpenedEndsTheRunWithItsErrorAndIsLeftAsItIs) {
  const std::string data = TempDir() + "/data";
  std::filesystem::create_directories(data);
  { std::ofstream(data + "/prefs.db", std::ios::binary) << "not a store"; }
  const Ran ran = Run({"--frames", "5", "--fast"}, {});
  EXPECT_EQ(ran.status, 1) << ran.output;
  EXPECT_NE(ran.output.find("torvessa: preferences store " + data + "/prefs.db: "), std::string::npos) << ran.output;
  EXPECT_EQ(ran.output.find("start-up state"), std::string::npos) << "before the first screen: " << ran.output;
  std::ifstream in(data + "/prefs.db", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a store");
}

TEST(NoDisplayReason, NamesWhatIsMissingAndLetsARealDriverThrough) {
  const struct {
    const char* display;
    const char* wayland;
    const char* driver;
    const char* says;  // "" when a window can be shown
  } cases[] = {
      {nullptr, nullptr, nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"", "", nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {":0", nullptr, nullptr, ""},
      {nullptr, "wayland-0", nullptr, ""},
      {":0", nullptr, "x11", ""},
      {nullptr, "wayland-0", "wayland", ""},
      {nullptr, nullptr, "kmsdrm", ""},  // a driver named on purpose draws without either variable
      {":0", nullptr, "offscreen", "its \"offscreen\" video driver, which shows nothing"},
      {":0", nullptr, "Dummy", "its \"dummy\" video driver"},
      {nullptr, nullptr, "dummy", "its \"dummy\" video driver"},
  };
  for (const auto& c : cases) {
    const std::string why = render::NoDisplayReason(c.display, c.wayland, c.driver);
    const std::string at = std::string(c.display ? c.display : "-") + " " + (c.wayland ? c.wayland : "-") + " " +
                           (c.driver ? c.driver : "-");
    if (*c.says == '\0') {
      EXPECT_EQ(why, "") << at;
    } else {
      EXPECT_NE(why.find(c.says), std::string::npos) << at << ": " << why;
      EXPECT_NE(why.find("set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland)"), std::string::npos) << at;
    }
  }
}

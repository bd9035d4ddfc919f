// The torvessa_server command: its ports from the settings file, its refusals, and a clean stop.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/fixture.h"

namespace {

// Each test runs the built server command as a separate process and judges it from outside. Run
// covers invocations that end by themselves; the serving test forks its own child because that one
// has to be signalled.
class ServerCommand : public testsupport::EngineTest {
 protected:
  // Runs the command with `args`; its exit status and what it wrote.
  static std::pair<int, std::string> Run(const std::string& args) {
    // Error text is folded into the same string, so a refusal's message can be searched like
    // normal output.
    const std::string command = TORVESSA_SERVER_PATH " " + args + " 2>&1";
    int status = -1;
    std::string out = testsupport::RunCommand(command, status);
    // A command that could not be run or was ended by a signal gives -1, which matches no exit
    // status expected here.
    return {status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
  }

  std::string Settings(const std::string& game, const std::string& user) {
    // The name is fixed within the test's folder, so a second call overwrites the file an earlier
    // call returned.
    const std::string path = TempDir() + "/AppSettings.json";
    std::ofstream(path) << R"({"Env":"Localhost","Settings":{"Localhost":{"UserCenter":")" << user
                        << R"(","GameServer":")" << game << R"("},"Other":{"UserCenter":"http://127.0.0.1:9101",)"
                        << R"("GameServer":"http://127.0.0.1:9100"}}})";
    return path;
  }
};

TEST_F(ServerCommand, PortsComeFromTheSettingsEntry) {
  const std::string settings = Settings("http://127.0.0.1:8080", "http://localhost:8081/");
  EXPECT_EQ(Run("--settings " + settings + " --print-ports"), std::make_pair(0, std::string("8080 8081\n")));
  // FollowSetting picks the entry named by the file's own Env, here Localhost, just as leaving
  // --env out does.
  EXPECT_EQ(Run("--settings " + settings + " --env FollowSetting --print-ports").second, "8080 8081\n");
  EXPECT_EQ(Run("--settings " + settings + " --env Other --print-ports").second, "9100 9101\n");

  const auto missing = Run("--settings " + settings + " --env Nowhere --print-ports");
  EXPECT_EQ(missing.first, 2);
  EXPECT_NE(missing.second.find("no entry \"Nowhere\""), std::string::npos) << missing.second;
  // This rewrites the file that settings names, so the runs that need the local entries have to
  // come before it.
  const auto remote = Run("--settings " + Settings("https://game.example", "http://127.0.0.1:1") + " --print-ports");
  EXPECT_EQ(remote.first, 2) << "the settings point at another machine";
  // Members of another kind than text are refused like missing ones, with the exit status 2.
  for (const char* text : {R"({"Env":5,"Settings":{}})", R"({"Env":"L","Settings":{"L":{"GameServer":8080}}})",
                           R"({"Env":"L","Settings":{"L":{"GameServer":"http://127.0.0.1:1","UserCenter":null}}})"}) {
    const std::string odd = TempDir() + "/OddSettings.json";
    std::ofstream(odd) << text;
    const auto refused = Run("--settings " + odd + " --print-ports");
    EXPECT_EQ(refused.first, 2) << text << "\n" << refused.second;
    EXPECT_NE(refused.second.find("torvessa_server: "), std::string::npos) << refused.second;
  }
  EXPECT_EQ(Run("--no-such-flag").first, 2);
  // The highest TCP port is 65535.
  EXPECT_EQ(Run("--game-port 70000").first, 2);
  EXPECT_EQ(Run("--help").first, 0);
}

TEST_F(ServerCommand, ItServesUntilItIsToldToStop) {
  namespace fs = std::filesystem;
  const std::string existing = TempDir() + "/existing";
  fs::create_directory(existing);
  // Replacing the mode sets exactly 0750, whatever the umask left on the new folder.
  fs::permissions(existing, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                  fs::perm_options::replace);
  struct Case {
    const char* what;
    std::string data;
    fs::perms mode;
  };
  const Case cases[] = {
      {"a folder it makes is the user's alone", TempDir() + "/made/data", fs::perms::owner_all},
      {"a folder that exists keeps its mode", existing, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec},
  };
  for (const Case& c : cases) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Port 0 lets the system choose free ports, so a server already running on this machine
      // cannot clash with the child.
      execl(TORVESSA_SERVER_PATH, TORVESSA_SERVER_PATH, "--data", c.data.c_str(), "--game-port", "0", "--user-port",
            "0", "--quiet", static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit leaves without running the exit handlers or flushing
      // the buffers copied from the test process, and 127 then fails the status check below.
      _exit(127);
    }
    // The store appears once it has started.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(c.data + "/server.db") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A failed expectation goes on, so the child is still signalled and reaped below.
    EXPECT_TRUE(fs::exists(c.data + "/server.db")) << c.what;
    EXPECT_EQ(fs::status(c.data).permissions() & fs::perms::all, c.mode) << c.what;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // SIGTERM's default action would end the process by signal and make this false; the command
    // has to catch it and exit by itself.
    EXPECT_TRUE(WIFEXITED(status)) << c.what;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.what;
  }
}

}  // namespace

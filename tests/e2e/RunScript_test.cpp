// scripts/run.sh as a person runs it: the local server started beside the built client, which
// plays the default session. The script's build step is left out (the suite runs on a finished
// build): it runs from a folder of its own whose build.sh does nothing and whose build/ is the
// suite's build folder.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/fixture.h"
#include "tests/support/flavour.h"

namespace {

namespace fs = std::filesystem;

// A socket listening on 127.0.0.1:port (0: a free one), or -1.
int Listen(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;  // closed connections of an earlier listener do not keep the port
  if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

int PortOf(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

bool Answers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return answers;
}

class RunScript : public testsupport::EngineTest {
 protected:
  // Runs run.sh with the arguments over a data folder of the test; what it printed, the exit
  // status in `status`.
  std::string Run(const std::string& arguments, int& status) {
    const fs::path root = fs::path(TempDir()) / "root";
    fs::create_directories(root / "scripts");
    if (!fs::exists(root / "build")) {
      fs::create_symlink(fs::path(TORVESSA_APP_PATH).parent_path(), root / "build");
      fs::create_symlink(fs::path(TORVESSA_SOURCE_DIR) / "scripts/run.sh", root / "scripts/run.sh");
      std::ofstream(root / "scripts/build.sh") << "#!/bin/sh\n";
      fs::permissions(root / "scripts/build.sh", fs::perms::owner_all);
    }
    const std::string command = "'" + (root / "scripts/run.sh").string() + "' --data '" + TempDir() + "/client' " +
                                arguments + " 2>&1 </dev/null";
    return testsupport::RunCommand(command, status);
  }

  static constexpr const char* kMainScreen = ", screen Main (over Fight, Menu), script finished\n";
};

TEST_F(RunScript, ATakenPortMovesTheLocalServerToFreePortsAndTheClientFollows) {
  // 8080 held here (or by something else already): the shipped settings' game server port.
  // Another run may be letting it go just now: it is then free again a moment later.
  int held = -1;
  bool taken = false;
  for (int attempt = 0; attempt < 100 && held < 0 && !taken; ++attempt) {
    if (attempt > 0) ::usleep(20'000);
    held = Listen(8080);
    taken = held < 0 && Answers(8080);
  }
  if (held < 0) {
    ASSERT_TRUE(taken) << "8080 can be neither held nor reached";
    if (Answers(8081)) GTEST_SKIP() << "8080 and 8081 both answer on this machine: a server runs there";
  }
  int status = -1;
  std::string out = Run("--fast", status);
  if (held >= 0) ::close(held);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("run.sh: 127.0.0.1:8080 is taken: local server on 127.0.0.1:"), std::string::npos) << out;
  // The channel's login; the editor flavour plays as a guest.
  EXPECT_NE(out.find(EditorExtension::isEditor ? "\nrun: account guest" : "\nrun: account kwintu-"), std::string::npos)
      << out;
  EXPECT_NE(out.find(kMainScreen), std::string::npos) << out;
  // The settings file made for the client goes with the run.
  for (const auto& entry : fs::directory_iterator(TempDir() + "/client-server"))
    EXPECT_EQ(entry.path().filename().string().rfind("client-settings", 0), std::string::npos) << entry.path();
}

TEST_F(RunScript, PortsChosenInASettingsFileAreTheLocalServersAndTheClients) {
  // Two ports free a moment ago.
  const int game = Listen(0), user = Listen(0);
  ASSERT_GE(game, 0);
  ASSERT_GE(user, 0);
  const int gamePort = PortOf(game), userPort = PortOf(user);
  ::close(game);
  ::close(user);
  const std::string settings = TempDir() + "/ports.json";
  std::ofstream(settings) << R"({"Env": "Mine", "Settings": {"Mine": {"GameServer": "http://127.0.0.1:)" << gamePort
                          << R"(", "UserCenter": "http://127.0.0.1:)" << userPort << R"("}}})";
  int status = -1;
  std::string out = Run("--settings '" + settings + "' --fast", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("run.sh: local server on 127.0.0.1:" + std::to_string(gamePort) + " and :" +
                     std::to_string(userPort) + " (log: "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(kMainScreen), std::string::npos) << out;
}

}  // namespace

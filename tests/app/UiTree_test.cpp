#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/renderer.h"

#include "tests/support/fixture.h"

namespace {

class ClientCommandLine : public testsupport::EngineTest {
 protected:
  // Runs the client and returns what it printed; exit status in `status`.
  std::string Run(const std::string& arguments, int& status) {
    std::string command = TORVESSA_APP_PATH;
    command.append(" --data '").append(TempDir()).append("' ").append(arguments).append(" 2>&1");
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 4096> buffer{};
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    status = pclose(pipe);
    return out;
  }
};

}  // namespace

TEST_F(ClientCommandLine, UiTreePrintsWhatTheClientShowsAtExit) {
  int status = -1;
  std::string out = Run("--fast --frames 30 --ui-tree", status);
  EXPECT_EQ(status, 0) << out;
  auto tree = out.find("ui tree:\n");
  ASSERT_NE(tree, std::string::npos) << out;
  std::string shown = out.substr(tree);
  EXPECT_NE(shown.find("\nroot \"UIRoot\"\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\n  component \"Version\" order=101\n    text \"versionText\" text=\"ver:1.0.11\""),
            std::string::npos)
      << shown;
}

TEST_F(ClientCommandLine, ARunThatEndsBeforeTheFirstScreenIsNoSuccess) {
  int status = -1;
  std::string out = Run("--fast --frames 0", status);
  EXPECT_NE(status, 0) << out;
  EXPECT_NE(out.find("start-up state: still running after 0 frames"), std::string::npos) << out;
  EXPECT_NE(out.find("torvessa: start-up did not reach the first screen within 0 frames"), std::string::npos) << out;
}

TEST_F(ClientCommandLine, HelpDocumentsTheUiTreeFlag) {
  int status = -1;
  std::string out = Run("--help", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("--ui-tree"), std::string::npos);
  EXPECT_EQ(Run("--frames 1", status).find("ui tree:"), std::string::npos) << "only when asked for";
}

TEST_F(ClientCommandLine, ScreenshotsArePngFilesOfTheScreenWithoutADisplay) {
  int status = -1;
  const std::string shot = TempDir() + "/shots/end.png", every = TempDir() + "/every";
  std::string out = Run("--fast --frames 30 --screenshot '" + shot + "' --screenshot-every 10 '" + every + "'", status);
  EXPECT_EQ(status, 0) << out;
  int w = 0, h = 0;
  std::vector<uint8_t> pixels;
  std::string error;
  ASSERT_TRUE(render::LoadPNG(shot, w, h, pixels, &error)) << error << out;
  EXPECT_EQ(w, 1080);
  EXPECT_EQ(h, 2160);
  size_t lit = 0;  // the version text in the upper left corner
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 300; ++x) lit += pixels[(static_cast<size_t>(y) * 1080 + static_cast<size_t>(x)) * 4] > 150;
  EXPECT_GT(lit, 50u);
  for (const char* name : {"/frame-000010.png", "/frame-000020.png", "/frame-000030.png"})
    EXPECT_TRUE(std::filesystem::exists(every + name)) << name;
  EXPECT_FALSE(std::filesystem::exists(every + "/frame-000015.png"));

  for (const char* bad : {"--screenshot", "--screenshot-every 0 dir", "--screenshot-every 5"}) {
    std::string refused = Run(bad, status);
    EXPECT_EQ(WEXITSTATUS(status), 2) << bad;
    EXPECT_NE(refused.find("--screenshot"), std::string::npos) << refused;
  }
}

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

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

TEST_F(ClientCommandLine, HelpDocumentsTheUiTreeFlag) {
  int status = -1;
  std::string out = Run("--help", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("--ui-tree"), std::string::npos);
  EXPECT_EQ(Run("--frames 1", status).find("ui tree:"), std::string::npos) << "only when asked for";
}

/*
 * Runs the built client as a separate process and judges it from outside, by its exit status, its
 * printed text and the files it writes. The fixture's Run builds a shell command with a temporary
 * data folder and hands back stdout and stderr as one string, with the status through a reference.
 * That status is the raw wait status: 0 means a clean exit, and other codes are read with
 * WEXITSTATUS. Refused arguments are expected to exit with 2, a start-up that stops with 1.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/render/renderer.h"

#include "tests/support/fixture.h"

namespace {

class ClientCommandLine : public testsupport::EngineTest {
 protected:
  // Runs the client and returns what it printed; exit status in `status`.
  std::string Run(const std::string& arguments, int& status) {
    // The arguments reach a shell unchanged, so callers quote their own paths, and '' passes an
    // empty argument instead of none.
    std::string command = TORVESSA_APP_PATH;
    command.append(" --data '").append(TempDir()).append("' ").append(arguments).append(" 2>&1");
    return testsupport::RunCommand(command, status);
  }
};

}  // namespace

TEST_F(ClientCommandLine, UiTreePrintsWhatTheClientShowsAtExit) {
  int status = -1;
  std::string out = Run("--fast --frames 30 --ui-tree", status);
  EXPECT_EQ(status, 0) << out;
  auto tree = out.find("ui tree:\n");
  ASSERT_NE(tree, std::string::npos) << out;
  // Cutting at the heading keeps earlier log lines from matching. The heading's own line break
  // serves as the leading "\n" of the root line. Depth shows as two spaces a level: the component
  // has two, its text four.
  std::string shown = out.substr(tree);
  EXPECT_NE(shown.find("\nroot \"UIRoot\"\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\n  component \"Version\" order=101\n    text \"versionText\" text=\"ver:1.0.11\""),
            std::string::npos)
      << shown;
}

TEST_F(ClientCommandLine, UiTreeBoxesGiveEachObjectsPlaceAndSize) {
  int status = -1;
  std::string out = Run("--fast --frames 30 --ui-tree-boxes", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\nroot \"UIRoot\" at=0,0 size=1080x2160\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n    text \"versionText\" at=20,2 size=400x34 text=\"ver:1.0.11\""), std::string::npos)
      << out;
  // Inside a moved parent the place is the root's.
  EXPECT_NE(out.find("\n      button \"loginBtn\" at=390,890 size=300x100 text=\"登录\""), std::string::npos) << out;
}

TEST_F(ClientCommandLine, TheLastLineNamesTheAccountTheScreenAndTheScriptsEnd) {
  int status = -1;
  std::string out = Run("--fast --frames 30", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\nrun: account none, screen LoginZup, no script\n"), std::string::npos) << out;

  // The script is still waiting when --frames ends the run, on purpose.
  const std::string waiting = TempDir() + "/waiting.txt";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // client starts. No object is called "nothing", so the script cannot finish by itself.
  std::ofstream(waiting) << "wait 60 nothing\n";
  out = Run("--fast --frames 30 --play '" + waiting + "'", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("run: account none, screen LoginZup, script cut short by --frames/--seconds\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("torvessa: play: the run ended before the script did (--frames/--seconds)"), std::string::npos)
      << out;

  // Start-up stops (the settings' "Env" names no entry): the run fails, the script unfinished.
  const std::string settings = TempDir() + "/nowhere.json";
  std::ofstream(settings) << R"({"Env": "A", "Settings": {"B": {}}})";
  out = Run("--fast --seconds 5 --play default --settings '" + settings + "'", status);
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  // The screen's name is left open here, since start-up stops before a particular one is certain.
  EXPECT_NE(out.find("run: account none, screen "), std::string::npos) << out;
  EXPECT_NE(out.find(", script not finished\n"), std::string::npos) << out;
  EXPECT_NE(out.find("torvessa: start-up stopped: settings file: \"Env\" names no entry"), std::string::npos) << out;
}

TEST_F(ClientCommandLine, ASettingsFileThatCannotBeReadIsRefusedBeforeTheRun) {
  int status = -1;
  const std::string broken = TempDir() + "/broken.json";
  std::ofstream(broken) << R"({"Env": 3})";
  // Three ways to fail: no file given, a file that does not exist, and valid JSON whose "Env" has
  // the wrong type. The missing "start-up" text in the output shows that the client gave up before
  // starting, hence code 2 and not 1.
  const struct {
    std::string arguments, message;
  } cases[] = {
      {"--settings", "--settings needs a file"},
      {"--settings '" + TempDir() + "/missing.json'", "cannot read the settings file"},
      {"--settings '" + broken + "'", "settings file: \"Env\" is missing or not a string"},
  };
  for (const auto& c : cases) {
    std::string out = Run("--frames 1 " + c.arguments, status);
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.arguments;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(out.find("start-up"), std::string::npos) << out;
  }
}

TEST_F(ClientCommandLine, ANumberFlagWithoutANumberIsRefused) {
  int status = -1;
  // "3x" begins with a number and still has to be refused, so the whole argument must be read. In
  // the last case the quoted empty argument keeps "dir" in second place, where the folder belongs.
  const struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"--frames ''", "--frames needs a whole number"},
      {"--frames 3x", "--frames needs a whole number"},
      {"--frames -1", "--frames needs a whole number"},
      {"--seconds ''", "--seconds needs a number of seconds"},
      {"--seconds nan", "--seconds needs a number of seconds"},  // would never end
      {"--seconds -2", "--seconds needs a number of seconds"},
      {"--screenshot-every '' dir", "--screenshot-every needs a number of frames above 0 and a folder"},
  };
  for (const auto& c : cases) {
    std::string out = Run(c.arguments, status);
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.arguments << "\n" << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.arguments << "\n" << out;
  }
}

TEST_F(ClientCommandLine, ARunThatEndsBeforeTheFirstScreenIsNoSuccess) {
  int status = -1;
  std::string out = Run("--fast --frames 0", status);
  EXPECT_NE(status, 0) << out;
  EXPECT_NE(out.find("start-up state: still running after 0 frames"), std::string::npos) << out;
  EXPECT_NE(out.find("torvessa: start-up did not reach the first screen within 0 frames"), std::string::npos) << out;
  // Output in the order it is written (as on a terminal): the run's line is still the last.
  // stdbuf preloads its library, which the sanitizer build accepts only when told to.
  int ordered = -1;
  // Into a pipe, stdout is normally held back in blocks while stderr goes out at once; line
  // buffering puts both in the order of writing.
  out = testsupport::RunCommand("ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" stdbuf -oL " TORVESSA_APP_PATH
                                " --data '" + TempDir() + "' --fast --frames 0 2>&1",
                                ordered);
  ASSERT_FALSE(out.empty());
  // The search starts before the closing line break. For "a\nrun: x\n" (9 characters) it begins at
  // 7 and finds the break at 1, so the last line starts at 2. With no earlier break the output is
  // a single line and is read from 0.
  const size_t last = out.rfind('\n', out.size() - 2);
  EXPECT_EQ(out.substr(last == std::string::npos ? 0 : last + 1, 5), "run: ") << out;
}

TEST_F(ClientCommandLine, HelpDocumentsTheUiTreeFlag) {
  int status = -1;
  std::string out = Run("--help", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("--ui-tree"), std::string::npos);
  // A run without the flag is the counter-check: the tree must not be printed by default.
  EXPECT_EQ(Run("--frames 1", status).find("ui tree:"), std::string::npos) << "only when asked for";
}

TEST_F(ClientCommandLine, ScreenshotsArePngFilesOfTheScreenWithoutADisplay) {
  int status = -1;
  // Neither folder is made by the test, so the client has to create both before it writes.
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

  // A missing file name, an interval of 0 and a missing folder must all be refused with a message
  // that names the flag.
  for (const char* bad : {"--screenshot", "--screenshot-every 0 dir", "--screenshot-every 5"}) {
    std::string refused = Run(bad, status);
    EXPECT_EQ(WEXITSTATUS(status), 2) << bad;
    EXPECT_NE(refused.find("--screenshot"), std::string::npos) << refused;
  }
}

/*
 * Brings the process-wide state of the engine, the UI and the game back to a known start around
 * each test, and offers a private folder and a way to run shell commands. EngineTest calls
 * ResetAll before and after the test body, so a test neither inherits state nor leaves it to the
 * next one. The folder is made on first request and remembered in tempDir_, which also tells
 * TearDown whether there is something to delete.
 */
#include "tests/support/fixture.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>

#include "account/AdSdkManager.h"
#include "account/DRUXSDK.h"
#include "account/KwintuSDK.h"
#include "account/Velmik.h"
#include "battle/CheckData.h"
#include "battle/FightBatteryInfoView.h"
#include "battle/FightChallengeView.h"
#include "battle/FightSelectHeroView.h"
#include "battle/FightSettlementView.h"
#include "core/App.h"
#include "core/AppHotfix.h"
#include "core/AppSettings.h"
#include "core/AudioManager.h"
#include "core/CaptureManager.h"
#include "core/DBManager.h"
#include "core/EventCenter.h"
#include "core/GameModel.h"
#include "core/Loader.h"
#include "core/LockManager.h"
#include "core/PoolerManager.h"
#include "core/TimeExtenstion.h"
#include "core/TimerManager.h"
#include "core/Utility.h"
#include "data/ConfigTables.h"
#include "data/RoleModel.h"
#include "net/BaseController.h"
#include "net/RoleController.h"
#include "platform/engine/application.h"
#include "platform/engine/clock.h"
#include "platform/engine/keystore.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "platform/engine/text.h"
#include "platform/java/java.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "screens/HeroGemHandleView.h"
#include "screens/LuckRankLookView.h"
#include "screens/NoticeView.h"
#include "view/ETManager.h"
#include "view/PopupView.h"
#include "view/RedPointView.h"
#include "view/UIAnimation.h"
#include "view/UIHolder.h"
#include "view/UIManager.h"

namespace testsupport {

// A manager with static state has to be listed here, or what one test leaves in it reaches the
// next test of the same process.
void ResetAll() {
  engine::Engine::Reset();
  ui::Reset();
  tween::Tweens::Reset();
  engine::Application::Reset();
  // Preferences and the key store are switched to memory, so tests do not share stored values
  // through the disk.
  engine::Prefs::UseMemory();
  engine::KeyStore::UseMemory();
  engine::Clock::SetFixed(kFixedUtcMs, kUtcPlus8Ms);
  // The directories come as one colon-separated text from the build, and empty parts are dropped.
  engine::Resources::SetRoots(engine::SplitNonEmpty(TORVESSA_RESOURCE_DIRS, ':'));
  java::Device::Reset();
  // Game managers: one line each.
  EventCenter::Reset();
  ETManager::ResetForTests();
  TimerManager::ResetForTests();
  LockManager::ResetForTests();
  AudioManager::ResetForTests();
  TimeExtenstion::Reset();
  Utility::Reset();
  App::Instance = nullptr;
  AppSettings::ResetForTests();
  AppHotfix::ResetForTests();
  UIManager::ResetForTests();
  BaseController::ResetForTests();
  RoleController::ResetForTests();
  GameModel::ResetForTests();
  Loader::Reset();
  PoolerManager::Reset();
  DBManager::Reset();
  KwintuSDK::ResetForTests();
  Velmik::ResetForTests();
  DRUXSDK::ResetForTests();
  AnchoredPopups::ResetForTests();
  ConfigTables::Reset();
  HeroGemHandleView::ResetForTests();
  BattleReportKey::Reset();
  FightSettlementView::ResetForTests();
  FightBatteryInfoView::ResetForTests();
  FightChallengeView::ResetForTests();
  FightSelectHeroView::ResetForTests();
  RedPointView::ResetForTests();
  UIAnimation::ResetForTests();
  UIHolder::ResetForTests();
  CaptureManager::ResetForTests();
  LuckRankLookView::ResetForTests();
  NoticeView::ResetForTests();
}

void EngineTest::SetUp() {
  engine::Log::SetEnabled(true);
  ResetAll();
}

void EngineTest::TearDown() {
  ResetAll();
  if (!tempDir_.empty()) {
    // With an error code remove_all reports a failure instead of throwing, so a file that cannot
    // be deleted does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(tempDir_, ec);
  }
}

const std::string& EngineTest::TempDir() {
  if (tempDir_.empty()) {
    // The random number keeps test processes that run side by side out of each other's folders.
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("torvessa-test-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    tempDir_ = dir.string();
  }
  return tempDir_;
}

std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  // Stays -1 when popen fails, which separates that case from a command that ran and failed.
  status = -1;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer{};
  while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  // This is a wait status and not the exit code: on Linux a command that exits with 3 gives 768,
  // which WEXITSTATUS turns back into 3.
  status = pclose(pipe);
  return out;
}

}  // namespace testsupport

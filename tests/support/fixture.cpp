#include "tests/support/fixture.h"

#include <filesystem>
#include <random>

#include "core/App.h"
#include "core/AppHotfix.h"
#include "core/AppSettings.h"
#include "core/AudioManager.h"
#include "core/EventCenter.h"
#include "core/LockManager.h"
#include "core/TimerManager.h"
#include "core/TimeExtenstion.h"
#include "core/Utility.h"
#include "net/BaseController.h"
#include "net/RoleController.h"
#include "core/GameModel.h"
#include "core/DBManager.h"
#include "core/Loader.h"
#include "core/PoolerManager.h"
#include "platform/engine/application.h"
#include "platform/engine/clock.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "view/UIManager.h"

namespace testsupport {

namespace {
std::vector<std::string> SplitRoots(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t colon = s.find(':', start);
    if (colon == std::string::npos) colon = s.size();
    if (colon > start) out.push_back(s.substr(start, colon - start));
    start = colon + 1;
  }
  return out;
}
}  // namespace

void ResetAll() {
  engine::Engine::Reset();
  engine::Application::Reset();
  engine::Prefs::UseMemory();
  engine::Clock::SetFixed(kFixedUtcMs, kUtcPlus8Ms);
  engine::Resources::SetRoots(SplitRoots(TORVESSA_RESOURCE_DIRS));
  // Game managers: one line each.
  EventCenter::Reset();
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
}

void EngineTest::SetUp() {
  engine::Log::SetEnabled(true);
  ResetAll();
}

void EngineTest::TearDown() {
  ResetAll();
  if (!tempDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(tempDir_, ec);
  }
}

const std::string& EngineTest::TempDir() {
  if (tempDir_.empty()) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("torvessa-test-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    tempDir_ = dir.string();
  }
  return tempDir_;
}

}  // namespace testsupport

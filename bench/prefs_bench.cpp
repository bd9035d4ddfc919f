// The preferences store at start-up: opening a store file with every index compared with its
// table, beside the same open with the quick check only, on a store of the client's size and on
// a large one. And the time one write attempt takes on the main thread while another
// connection holds the store's lock.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/side_by_side.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;

struct Folder {
  fs::path path = fs::temp_directory_path() / ("torvessa-prefs-bench-" + std::to_string(getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A store with the client's keys: audio, consent, saved accounts, four squads, and per turret
// a targeting choice, `turrets` of them.
std::string MakeStore(const Folder& folder, int turrets) {
  const std::string path = (folder.path / ("prefs-" + std::to_string(turrets) + ".db")).string();
  if (fs::exists(path)) return path;
  engine::Prefs::Open(path);
  for (const char* key : {"SetVolume", "SetMusicVolume", "SetEffectVolume"}) engine::Prefs::SetFloat(key, 0.8f);
  for (const char* key : {"SetGlobalMute", "SetMusicMute", "SetEffectMute", "隐私政策", "SKIP"})
    engine::Prefs::SetInt(key, 1);
  engine::Prefs::SetString("USERSDATA", std::string(600, 'u'));
  for (int squad = 1; squad <= 4; ++squad)
    engine::Prefs::SetString("SelectType-" + std::to_string(squad) + ":100001", "[101,102,103,104,105]");
  for (int id = 0; id < turrets; ++id) engine::Prefs::SetInt("100001:" + std::to_string(id) + ",炮台攻击方式", id % 3 + 1);
  engine::Prefs::Close();
  return path;
}

void BM_PrefsOpenIndexCheckBesideQuickCheck(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  Folder folder;
  const std::string path = MakeStore(folder, static_cast<int>(state.range(0)));
  Clock::duration quick{}, full{};
  for (auto _ : state) {
    for (bool check : {false, true}) {
      engine::Prefs::SetCheckIndexes(check);
      const auto t0 = Clock::now();
      const bool opened = engine::Prefs::Open(path);
      engine::Prefs::Close();
      (check ? full : quick) += Clock::now() - t0;
      if (!opened) {
        state.SkipWithError("the store does not open");
        return;
      }
    }
  }
  engine::Prefs::UseMemory();
  bench::ReportSideBySide<std::micro>(state, "quick_check", quick, "index_check", full);
}
BENCHMARK(BM_PrefsOpenIndexCheckBesideQuickCheck)->Arg(40)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Each iteration is one attempt of the frame loop at a change that waits for the lock.
void BM_PrefsWriteAttemptAgainstAHeldLock(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  Folder folder;
  const std::string path = MakeStore(folder, 40);
  engine::Prefs::UseMemory();
  engine::Prefs::Open(path);
  sqlite3* other = nullptr;
  sqlite3_open(path.c_str(), &other);
  if (sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK ||
      engine::Prefs::SetInt("SetMusicMute", 0)) {
    state.SkipWithError("the lock is not held");
  } else {
    for (auto _ : state) benchmark::DoNotOptimize(engine::Prefs::Save());
  }
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  engine::Prefs::UseMemory();
}
BENCHMARK(BM_PrefsWriteAttemptAgainstAHeldLock)->Unit(benchmark::kMillisecond);

}  // namespace

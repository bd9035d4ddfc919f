// Start-up of the client executable, headless, to its first screen next to an empty program
// linked to the libraries a headless run loads (no drawing module), in the same run: with the
// data folder of an earlier run, and with a data folder that does not exist yet (the preference
// store is created, durably). The client runs one frame (--frames 1 --fast) and must report the
// first screen shown in it.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/side_by_side.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using bench::Clock;

// Runs the program to its end; its standard output, or nothing when it failed.
bool Run(const std::vector<std::string>& args, std::string& out) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  out.clear();
  char buffer[4096];
  for (ssize_t n; spawned == 0 && (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  close(pipeFds[0]);
  if (spawned != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Programs {
  fs::path base = fs::temp_directory_path() / ("torvessa-startup-bench-" + std::to_string(getpid()));
  int runs = 0;
  std::string out;

  Programs() { fs::create_directories(base); }
  ~Programs() {
    std::error_code ec;
    fs::remove_all(base, ec);
  }

  bool Empty() { return Run({TORVESSA_EMPTY_APP_PATH}, out); }

  // The client with the data folder of earlier runs, or (fresh) with one that does not exist
  // yet; fresh folders are removed by CleanUp, outside the measured time.
  bool Client(bool fresh) {
    const fs::path data = fresh ? base / std::to_string(++runs) : base / "kept";
    return Run({TORVESSA_APP_PATH, "--data", data.string(), "--frames", "1", "--fast"}, out) &&
           out.find("start-up state: ok after 1 frames") != std::string::npos;
  }
  void CleanUp() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(base, ec))
      if (entry.path().filename() != "kept") fs::remove_all(entry.path(), ec);
  }
};

void BM_EmptyProgram(benchmark::State& state) {
  Programs programs;
  for (auto _ : state)
    if (!programs.Empty()) state.SkipWithError("the empty program failed");
}
BENCHMARK(BM_EmptyProgram)->Unit(benchmark::kMillisecond);

void BM_StartupToFirstScreen(benchmark::State& state) {
  Programs programs;
  const bool fresh = state.range(0) != 0;
  if (!fresh && !programs.Client(false)) state.SkipWithError("the first run failed");
  for (auto _ : state) {
    const auto start = Clock::now();
    const bool ok = programs.Client(fresh);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!ok) state.SkipWithError(("the client did not show its first screen in frame 1: " + programs.out).c_str());
    programs.CleanUp();
  }
}
BENCHMARK(BM_StartupToFirstScreen)->ArgName("fresh")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// Both interleaved in every iteration; "ratio" is client start-up over the empty program (of the
// means), "median_ratio" the same of the medians, which a run slowed by the shared machine or
// one slow disk sync moves less. Long enough for a few dozen pairs.
void BM_StartupOverEmptyRatio(benchmark::State& state) {
  Programs programs;
  const bool fresh = state.range(0) != 0;
  if (!fresh && !programs.Client(false)) state.SkipWithError("the first run failed");
  Clock::duration emptyTime{}, clientTime{};
  std::vector<double> empties, clients;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool a = programs.Empty();
    const auto t1 = Clock::now();
    const bool b = programs.Client(fresh);
    const auto t2 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    if (!a || !b) state.SkipWithError("a start-up failed");
    emptyTime += t1 - t0;
    clientTime += t2 - t1;
    empties.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    clients.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    programs.CleanUp();
  }
  bench::ReportSideBySide<std::milli>(state, "empty", emptyTime, "client", clientTime);
  const double emptyMedian = Median(empties), clientMedian = Median(clients);
  state.counters["median_ratio"] = emptyMedian > 0 ? clientMedian / emptyMedian : 0;
}
BENCHMARK(BM_StartupOverEmptyRatio)
    ->ArgName("fresh")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

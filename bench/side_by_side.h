#pragma once
// Two things timed side by side in every iteration of one benchmark: the mean time of each and
// the ratio of the measured one over its floor, as counters.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ratio>
#include <string>
#include <type_traits>

namespace bench {

using Clock = std::chrono::steady_clock;

// `Unit` is std::micro (counters "<name>_us") or std::milli ("<name>_ms").
template <class Unit>
void ReportSideBySide(benchmark::State& state, const std::string& floorName, Clock::duration floor,
                      const std::string& name, Clock::duration measured) {
  const std::string suffix = std::is_same_v<Unit, std::milli> ? "_ms" : "_us";
  const double f = std::chrono::duration<double, Unit>(floor).count();
  const double m = std::chrono::duration<double, Unit>(measured).count();
  const double n = static_cast<double>(state.iterations());
  state.counters[floorName + suffix] = n > 0 ? f / n : 0;
  state.counters[name + suffix] = n > 0 ? m / n : 0;
  state.counters["ratio"] = f > 0 ? m / f : 0;
}

}  // namespace bench

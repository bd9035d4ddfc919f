#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each for a bounded time from its seed corpus. Fails on the first finding; the input that
# found it is left in <build-dir>/findings/<target>/ (copy it to tests/fuzz/regressions/<target>/
# so that the regular suite replays it).
# Usage: fuzz.sh [seconds per target, default 30] [build-dir] [target...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
dir=${2:-$root/build-fuzz}
shift $(( $# > 2 ? 2 : $# )) || true
CC=clang-16 CXX=clang++-16 "$root/scripts/build.sh" "$dir" -DTORVESSA_FUZZ=ON -DTORVESSA_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVESSA_WERROR=ON
targets=("$@")
if ((${#targets[@]} == 0)); then
  mapfile -t targets < <(cd "$dir/tests/fuzz" && ls ./*_fuzz | sed 's|^\./||; s|_fuzz$||')
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for t in "${targets[@]}"; do
  work="$dir/corpus/$t"
  findings="$dir/findings/$t"
  mkdir -p "$work" "$findings"
  log="$dir/findings/$t.log"
  echo "== fuzzing $t for ${seconds}s (log: $log)"
  # New inputs go to a corpus in the build folder; the seeds in the tree stay as they are.
  if ! "$dir/tests/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$work" "$root/tests/fuzz/corpus/$t" > "$log" 2>&1; then
    tail -n 80 "$log"
    echo "== $t: a finding, left in $findings/" >&2
    exit 1
  fi
  grep '^stat::' "$log" | tr '\n' ' '
  echo
done

#!/usr/bin/env bash
# Configures and builds into a build folder.
# Usage: build.sh [--target NAME]... [build-dir] [extra cmake args...]
# With --target, only the named targets and what they need are built; without, every target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets=()
while [ "${1:-}" = --target ]; do
  [ -n "${2:-}" ] || { echo "build.sh: --target needs a target name" >&2; exit 2; }
  targets+=(--target "$2")
  shift 2
done
"$root/scripts/setup.sh"
dir=${1:-$root/build}
shift || true
cmake -S "$root" -B "$dir" -G Ninja "$@"
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"

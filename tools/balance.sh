#!/usr/bin/env bash
# Builds the balancer in Release and plays every level with 20 seeds through the autoplayer,
# writing docs/balance/balance.csv (one row per level) and docs/balance/difficulty.png.
# Extra arguments go to the balancer (e.g. --jobs 2, --levels 1-50, --runs runs.csv).
#
#   tools/balance.sh                 # all levels, all cores
#   BUILD=/tmp/bal tools/balance.sh  # another build folder
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${BUILD:-$root/build-bal}"
out="$root/docs/balance"

# GCC 12 at -O3 reports a false -Wrestrict inside std::string's operator+ (a known compiler
# bug); keep it a warning so that a Release build does not stop on it.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFIZZ_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-Wno-error=restrict" >/dev/null
cmake --build "$build" -j"$(nproc)" --target balancer
mkdir -p "$out"
"$build/tools/balancer" --csv "$out/balance.csv" --png "$out/difficulty.png" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through ctest.
#   ./test.sh              normal build in build/
#   ./test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-sanitize/
# Any further arguments go to ctest. After the suite, the normal run also builds the fuzz targets
# with clang in build-fuzz/ and runs each for a few seconds (ctest -L fuzz); FIZZ_FUZZ_SMOKE=0
# skips that. The normal suite includes the browser test (web_browser, label "web": the web build
# played in headless Chromium; skipped where the web toolchain cannot be installed, and with
# FIZZ_WEB_TEST=0; `-LE web` leaves it out).
set -euo pipefail
cd "$(dirname "$0")"
dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
sanitize=0
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=1
  dir=build-sanitize
  flags=(-DCMAKE_BUILD_TYPE=Debug -DFIZZ_SANITIZE=ON -DFIZZ_BENCH=OFF)
  shift
fi
./scripts/install_deps.sh
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
status=0
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "$@" || status=$?
# ctest keeps a skipped test's output in its log only: say why the browser test was skipped.
grep -h "^web test skipped:" "$dir"/Testing/Temporary/LastTest.log 2>/dev/null | sort -u || true

# Fuzz smoke: each fuzz target for a few seconds in a clang build of its own (also after a failed
# suite; the exit status is the suite's when that failed).
if [ "$sanitize" = 0 ] && [ "${FIZZ_FUZZ_SMOKE:-1}" != 0 ]; then
  if command -v clang++ >/dev/null; then
    CXX=clang++ cmake -S . -B build-fuzz -DFIZZ_FUZZ=ON -DFIZZ_BENCH=OFF -DFIZZ_FUZZ_SMOKE_SECONDS=5 >/dev/null
    cmake --build build-fuzz -j"$(nproc)" --target fuzz_all
    fuzz_status=0
    ctest --test-dir build-fuzz --output-on-failure -j"$(nproc)" -L fuzz || fuzz_status=$?
    if [ "$status" = 0 ]; then status=$fuzz_status; fi
  else
    echo "test.sh: clang++ not found, fuzz smoke skipped"
  fi
fi
exit "$status"

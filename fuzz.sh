#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + ASan + UBSan) in build-fuzz/ and runs each one.
#   ./fuzz.sh               every target for 60 s
#   ./fuzz.sh 600           every target for 600 s
#   ./fuzz.sh 300 fuzz_ccmap fuzz_template    only these targets
# New inputs gather in build-fuzz/fuzz/corpus/<target>/ (kept between runs); the seed corpus in
# fuzz/corpus/ is only read. A crashing input is written to fuzz/crashes/<target>-crash-<sha1>.
# Extra libFuzzer flags can be passed in FUZZ_FLAGS (e.g. FUZZ_FLAGS="-jobs=4 -workers=4").
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_ccmap fuzz_template fuzz_prefs fuzz_sdk_callbacks fuzz_record fuzz_script
                                     fuzz_level_record)
if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is not installed (./scripts/install_deps.sh installs it)" >&2
  exit 1
fi
CXX=clang++ cmake -S . -B build-fuzz -DFIZZ_FUZZ=ON -DFIZZ_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy UBSAN_OPTIONS=print_stacktrace=1
mkdir -p fuzz/crashes
status=0
for t in "${targets[@]}"; do
  work=build-fuzz/fuzz/corpus/$t
  mkdir -p "$work"
  dict=fuzz/dict/$t.dict
  [ -f "$dict" ] || dict=fuzz/dict/json.dict
  # Inputs long enough to nest deeper than the JSON depth limit, where that is the fault to find.
  max_len=
  case $t in fuzz_prefs | fuzz_record | fuzz_script) max_len=-max_len=131072 ;; esac
  echo "=== $t: ${seconds}s"
  if ! "build-fuzz/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 -dict="$dict" $max_len \
       -artifact_prefix="fuzz/crashes/$t-" ${FUZZ_FLAGS:-} "$work" "fuzz/corpus/$t" 2>"build-fuzz/fuzz/$t.log"; then
    status=1
    echo "$t: FOUND A FAULT; see build-fuzz/fuzz/$t.log and fuzz/crashes/"
    grep -m1 -E "ERROR|SUMMARY|fuzz_[a-z_]+:" "build-fuzz/fuzz/$t.log" || true
  else
    grep -E "^stat::number_of_executed_units|^stat::new_units_added" "build-fuzz/fuzz/$t.log" | tr '\n' ' '
    echo
  fi
done
exit $status

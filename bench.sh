#!/usr/bin/env bash
# Builds the benchmarks (Release) in build-bench/ and prints one table: metric | value | goal | met?
#   ./bench.sh          physics, render, start-up, memory while a level plays, balancer throughput
#   ./bench.sh --soak   the 200-level soak instead (one process, a few minutes)
# Each program's own output is kept in build-bench/bench-logs/. See bench/README.md.
set -euo pipefail
cd "$(dirname "$0")"
soak=0
if [ "${1:-}" = "--soak" ]; then soak=1; shift; fi

./scripts/install_deps.sh
# gcc 12 at -O3 reports false -Wrestrict overlaps inside std::string concatenation (GCC bug
# 105329); Release keeps every other warning an error.
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DFIZZ_BENCH=ON \
      -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG -Wno-restrict" >/dev/null
if [ "$soak" = 1 ]; then
  targets=(bench_soak)
else
  targets=(bench_physics bench_render bench_startup bench_memory balancer)
fi
cmake --build build-bench -j"$(nproc)" --target "${targets[@]}"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
logs=build-bench/bench-logs
mkdir -p "$logs"
rm -f "$logs"/*.log
order=()
# run NAME COMMAND...: keeps the output; a program that fails leaves a failed row.
run() {
  local name=$1
  shift
  order+=("$logs/$name.log")
  echo "running $name ..." >&2
  local code=0
  "$@" >"$logs/$name.log" 2>"$logs/$name.err" || code=$?
  if [ "$code" != 0 ] && ! grep -q '^METRIC|' "$logs/$name.log"; then
    echo "METRIC|$name|FAILED (exit $code, see $logs/$name.err)|-|no" >>"$logs/$name.log"
  fi
}

if [ "$soak" = 1 ]; then
  run soak build-bench/bench/bench_soak --levels 200
else
  run physics build-bench/bench/bench_physics --benchmark_min_time=0.5
  run render build-bench/bench/bench_render
  run startup build-bench/bench/bench_startup
  run memory build-bench/bench/bench_memory --level 1 --seconds 60
  run memory-window build-bench/bench/bench_memory --level 1 --seconds 25 --window
  # A real X window (an X server of its own) drawn by the software renderer.
  xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")
  run startup-x11 "${xvfb[@]}" build-bench/bench/bench_startup --x11
  run memory-x11 "${xvfb[@]}" build-bench/bench/bench_memory --level 1 --seconds 25 --x11
  # The balancer's own summary line: "wall time 9.1 s for 200 runs on 15 jobs (...)".
  jobs=$(nproc)
  run balancer build-bench/tools/balancer --levels 1-200 --seeds 1 --jobs "$jobs" --no-progress \
      --csv "$logs/balancer.csv" --png "$logs/balancer.png"
  awk -v jobs="$jobs" '/^wall time/ {
      rate = $6 / $3
      printf "METRIC|balancer: level runs per second (%d jobs)|%.1f|-|-\n", jobs, rate
      printf "METRIC|balancer: full sweep, 200 levels x 20 seeds (%d jobs)|%.0f s|-|-\n", jobs, 4000 / rate
    }' "$logs/balancer.log" >>"$logs/balancer.log"
fi

cat "${order[@]}" | grep -o 'METRIC|.*' | cut -d'|' -f2- | awk -F'|' '
  { rows[NR] = $0; for (i = 1; i <= 4; ++i) if (length($i) > w[i]) w[i] = length($i) }
  END {
    h[1] = "metric"; h[2] = "value"; h[3] = "goal"; h[4] = "met?"
    for (i = 1; i <= 4; ++i) if (length(h[i]) > w[i]) w[i] = length(h[i])
    printf "| %-*s | %-*s | %-*s | %-*s |\n", w[1], h[1], w[2], h[2], w[3], h[3], w[4], h[4]
    printf "|%s|%s|%s|%s|\n", dash(w[1] + 2), dash(w[2] + 2), dash(w[3] + 2), dash(w[4] + 2)
    for (r = 1; r <= NR; ++r) {
      split(rows[r], f, "|")
      printf "| %-*s | %-*s | %-*s | %-*s |\n", w[1], f[1], w[2], f[2], w[3], f[3], w[4], f[4]
    }
  }
  function dash(n,   s) { s = ""; while (n-- > 0) s = s "-"; return s }'

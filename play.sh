#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Arguments go to the game
# (see ./build/fizzlebrook --help), e.g. ./play.sh --level 1
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIZZ_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target fizzlebrook
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): running the game headless for 12 seconds, autoplaying level 1, screenshots in out/play/."
  exec ./build/fizzlebrook --headless --seconds 12 --demo --screenshot-dir out/play --screenshot-every 120 "$@"
fi
exec ./build/fizzlebrook "$@"

#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Arguments go to the game
# (see ./build/fizzlebrook --help), e.g. ./play.sh --level 1
#   ./play.sh --web [--port N]   build the browser version and serve it on 127.0.0.1 (default port
#                                8080); the page takes the game's options as URL parameters
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = "--web" ]; then
  shift
  port=8080
  while [ $# -gt 0 ]; do
    case "$1" in
      --port) port=${2:?--port needs a number}; shift 2 ;;
      --port=*) port=${1#--port=}; shift ;;
      *) echo "play.sh --web takes only --port N (game options go in the address: ?level=1&autoplay=1)" >&2; exit 2 ;;
    esac
  done
  case "$port" in ''|*[!0-9]*) echo "play.sh: --port expects a number" >&2; exit 2 ;; esac
  ./scripts/build_web.sh
  exec python3 scripts/serve_web.py --port "$port"
fi
./scripts/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIZZ_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target fizzlebrook
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): running the game headless for 12 seconds, autoplaying level 1, screenshots in out/play/."
  exec ./build/fizzlebrook --headless --seconds 12 --demo --screenshot-dir out/play --screenshot-every 120 "$@"
fi
exec ./build/fizzlebrook "$@"

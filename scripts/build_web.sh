#!/usr/bin/env bash
# Builds the browser version of the game into build-web/site/ (the page, fizzlebrook.js/.wasm/
# .data, the service worker, gzip copies for transfer and sizes.json):
#   scripts/build_web.sh            install what is missing, build the libraries once, build
# Exit status 0 on success, 2 when the web toolchain cannot be installed on this machine (the
# callers turn that into a clear skip), 1 when the build itself fails.
set -euo pipefail
trap 'echo "build_web: failed at line $LINENO" >&2; exit 1' ERR
cd "$(dirname "$0")/.."
./scripts/install_deps.sh >/dev/null || { echo "build_web: the native packages could not be installed" >&2; exit 2; }
./scripts/install_web_deps.sh || { echo "build_web: the web toolchain could not be installed" >&2; exit 2; }
command -v emcmake >/dev/null || { echo "build_web: emcmake not found after installing emscripten" >&2; exit 2; }
# Debian's node-acorn lives under /usr/share/nodejs; a node from elsewhere does not look there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
prefix=$(./scripts/build_web_deps.sh | tail -1)
jobs=${FIZZ_JOBS:-8}
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DFIZZ_WEB_PREFIX="$prefix" >/dev/null
cmake --build build-web -j"$jobs" --target fizzlebrook

#!/usr/bin/env bash
# Takes the README's screenshots from the current build: a headless run of the game driven by
# tools/scripts/readme_tour.json (main menu, chapter list, guide, a level in play, the success
# screen), and a level in a landscape window (tools/scripts/readme_landscape.json: the portrait
# view centred, the board's sky beside it), written to docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DFIZZ_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target fizzlebrook >/dev/null
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
./build/fizzlebrook --headless --no-audio --seed 1 --data-dir "$data" \
  --script tools/scripts/readme_tour.json --screenshot-dir docs/screenshots | grep -E "^Level|script:"
./build/fizzlebrook --headless --no-audio --seed 3 --data-dir "$data/landscape" --window 1280x720 --level 2 \
  --script tools/scripts/readme_landscape.json --screenshot-dir docs/screenshots | grep -E "script:"
ls docs/screenshots

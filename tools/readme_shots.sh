#!/usr/bin/env bash
# Takes the README's screenshots from the current build: a headless run of the game driven by
# tools/scripts/readme_tour.json (main menu, chapter list, level 1's lesson on the board, a level
# in play, the success screen), a level in a landscape window (tools/scripts/readme_landscape.json:
# the portrait view centred, the board's sky beside it), the idle hint and a long link on level 2,
# the defeat screen's second chance, written to docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DFIZZ_BENCH=OFF >/dev/null
cmake --build build -j8 --target fizzlebrook >/dev/null
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
./build/fizzlebrook --headless --no-audio --seed 1 --data-dir "$data" \
  --script tools/scripts/readme_tour.json --screenshot-dir docs/screenshots | grep -E "^Level|script:"
./build/fizzlebrook --headless --no-audio --seed 3 --data-dir "$data/landscape" --window 1280x720 --level 2 \
  --script tools/scripts/readme_landscape.json --screenshot-dir docs/screenshots | grep -E "script:"
./build/fizzlebrook --headless --no-audio --seed 3 --data-dir "$data/hint" --level 2 \
  --script tools/scripts/readme_hint.json --screenshot-dir docs/screenshots --dump-state "$data/hint.json" |
  grep -E "script:"
/usr/bin/python3 tools/readme_drag.py "$data/hint.json" tools/scripts/readme_hint.json "$data/drag.json"
./build/fizzlebrook --headless --no-audio --seed 3 --data-dir "$data/drag" --level 2 \
  --script "$data/drag.json" --screenshot-dir docs/screenshots | grep -E "script:"
# A lost level's second chance (level 180 with seed 1 is lost by the autoplayer).
./build/fizzlebrook --headless --no-audio --seed 1 --data-dir "$data/continue" --level 180 \
  --script tools/scripts/readme_continue.json --screenshot-dir docs/screenshots | grep -E "script:"
# A player who has won levels 1-4 (with 3, 2, 1 and 2 stars) and saw the list before winning 4.
mkdir -p "$data/unlock"
/usr/bin/python3 - "$data/unlock/prefs.json" <<'PY'
import json, sys
info = json.load(open("resources/Data/sceneInfo.json"))
user = {"id": 1, "name": "zephrin", "hasPlayedLevel": 4, "coin": 120, "gold": 3}
for level, share in ((1, 3.1), (2, 2.2), (3, 1.3), (4, 2.5)):
    user["level%dscore" % level] = int(info["level%d" % level]["score"] * share)
json.dump({"curUser": json.dumps(user), "levelListSeenOpen": 4}, open(sys.argv[1], "w"))
PY
./build/fizzlebrook --headless --no-audio --seed 3 --data-dir "$data/unlock" \
  --script tools/scripts/readme_unlock.json --screenshot-dir docs/screenshots | grep -E "script:"
ls docs/screenshots

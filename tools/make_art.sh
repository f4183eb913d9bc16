#!/usr/bin/env bash
# Draws every sprite of the game into resources/Atlas and resources/Texture,
# installs the fonts into resources/Fonts and writes a contact sheet to
# tools/art/preview.png.  Deterministic: same input, same output.
# Needs python3 with PIL, numpy, scipy and the fonts-cherrybomb and
# fonts-dejavu-core packages (installed here when run as root).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
res="$root/resources"
py=/usr/bin/python3
art="$here/art"

need=()
$py -c "import PIL, numpy, scipy" 2>/dev/null || need+=(python3-pil python3-numpy python3-scipy)
[ -f /usr/share/fonts/opentype/cherrybomb/CherryBomb-Regular.otf ] || need+=(fonts-cherrybomb)
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf ] || need+=(fonts-dejavu-core)
if ((${#need[@]})); then
  if [ "$(id -u)" = 0 ]; then apt-get install -y -qq "${need[@]}" >/dev/null
  else echo "missing packages: ${need[*]}" >&2; exit 1; fi
fi

cd "$art"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
run() {  # run jobs in parallel, fail if any fails
  local pids=() i=0 st=0
  for job in "$@"; do
    $py $job >"$logs/$i.log" 2>&1 & pids+=($!); i=$((i + 1))
  done
  for p in "${pids[@]}"; do wait "$p" || st=1; done
  cat "$logs"/*.log; rm -f "$logs"/*.log
  return $st
}

echo "drawing sprites"
run "balls.py" "fx.py" "ui.py game" "ui.py main" "ui.py shop" "ui.py end" \
    "bg.py board" "bg.py menu" "bg.py launch" "bg.py mask" "bg.py jar" "bg.py logo"
# these compose sprites made above
run "ui.py piles" "guides.py"

echo "fonts"
mkdir -p "$res/Fonts"
# Cherry Bomb One is an OpenType (CFF) font; FreeType reads it by content,
# so it ships unmodified under the name the text code loads.
install -m 644 /usr/share/fonts/opentype/cherrybomb/CherryBomb-Regular.otf "$res/Fonts/Game.ttf"
install -m 644 /usr/share/doc/fonts-cherrybomb/copyright "$res/Fonts/Game.LICENSE.txt"
install -m 644 /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$res/Fonts/Fallback.ttf"
install -m 644 /usr/share/doc/fonts-dejavu-core/copyright "$res/Fonts/Fallback.LICENSE.txt"

echo "contact sheet"
$py preview.py

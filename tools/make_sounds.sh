#!/usr/bin/env bash
# Renders every sound of the game into resources/Music/ (OGG Vorbis).
# Deterministic: same input, same output.  Needs python3 numpy/scipy and sox
# with the Vorbis format (apt: python3-numpy python3-scipy sox libsox-fmt-all).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
out="$root/resources/Music"
py=/usr/bin/python3
synth="$here/sounds/synth.py"

need=()
$py -c "import numpy, scipy" 2>/dev/null || need+=(python3-numpy python3-scipy)
command -v sox >/dev/null || need+=(sox)
sox -h 2>/dev/null | grep -qw vorbis || need+=(libsox-fmt-all)
if ((${#need[@]})); then
  if [ "$(id -u)" = 0 ]; then apt-get install -y -qq "${need[@]}" >/dev/null
  else echo "missing packages: ${need[*]}" >&2; exit 1; fi
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

echo "synthesising"
$py "$synth" "$work/raw"

# Effects: a touch of room on the tonal ones, then a common loudness
# (RMS of the loudest 300 ms, dBFS) with peaks kept under -1 dBFS.
declare -A room=( [combine]="20 40 30" [combine_mul]="30 40 40" [gradeUp]="35 40 50" [success]="35 45 60"
                  [defeat]="30 50 50" [bomb]="25 60 60" [wind]="" [click]="" [ball]=""
                  [refuse]="" [noMoves]="30 40 40" [star1]="25 40 40" [star2]="25 40 40" [star3]="25 40 40" )
declare -A loud=( [click]=-15 [ball]=-15 [combine]=-15 [combine_mul]=-14 [bomb]=-13 [gradeUp]=-15
                  [success]=-15 [defeat]=-16 [wind]=-17 [refuse]=-20 [noMoves]=-17
                  [star1]=-17 [star2]=-17 [star3]=-17 )
links=()
for k in 1 2 3 4 5 6 7 8; do room[link$k]="15 40 25"; loud[link$k]=-19; links+=("link$k"); done
for name in click ball combine combine_mul bomb gradeUp success defeat wind refuse noMoves star1 star2 star3 "${links[@]}"; do
  src="$work/raw/$name.wav"
  if [ -n "${room[$name]}" ]; then
    read -r rev hf size <<<"${room[$name]}"
    # reverb [reverberance HF-damping room-scale]; the tail is trimmed back by silence
    sox -R "$src" "$work/$name.rev0.wav" pad 0 0.8 reverb "$rev" "$hf" "$size" 100 8 0 reverse silence 1 0.005 -60d reverse; sox -R "$work/$name.rev0.wav" "$work/$name.rev.wav" fade 0 -0 0.04
    src="$work/$name.rev.wav"
  fi
  $py "$synth" level "$src" "$work/$name.wav" "${loud[$name]}" >/dev/null
  sox -R "$work/$name.wav" -C 5 "$out/$name.ogg"
done

# Music loops are already seamless (circular render); encode as they are.
for name in main game; do
  sox -R "$work/raw/$name.wav" -C 4 "$out/$name.ogg"
  sox -R "$out/$name.ogg" "$work/$name.dec.wav"
done
echo "checking"
$py "$synth" check-loop "$work/main.dec.wav" "$work/game.dec.wav"
for f in "$out"/*.ogg; do
  printf '  %-16s %6.2fs  peak %s  rms %s\n' "$(basename "$f")" "$(soxi -D "$f")" \
    "$(sox "$f" -n stat 2>&1 | awk '/Maximum amplitude/{a=$3} /Minimum amplitude/{b=-$3} END{print (a>b?a:b)}')" \
    "$(sox "$f" -n stat 2>&1 | awk '/RMS     amplitude/{print $3}')"
done

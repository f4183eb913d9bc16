#!/usr/bin/env bash
# The game in a real X window (Xvfb), played through the X server with xdotool: an instant click
# on PLAY opens the chapter list, Escape during a level opens the pause screen, and so does
# hiding the window (unmapped) during a level. Each is checked through the state dump written at
# exit. Skipped (exit 77) where Xvfb cannot start.
#   tests/e2e/real_window_test.sh path/to/fizzlebrook
set -euo pipefail
game=$1
skip() {
  echo "real window test skipped: $*"
  exit 77
}
command -v Xvfb >/dev/null || skip "Xvfb is not installed (scripts/install_deps.sh installs it)"
command -v xdotool >/dev/null || skip "xdotool is not installed (scripts/install_deps.sh installs it)"

tmp=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 50); do
  [ -s "$tmp/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
[ -s "$tmp/display" ] || skip "Xvfb could not start: $(tail -n 3 "$tmp/xvfb.log" | tr '\n' ' ')"
export DISPLAY=":$(head -n 1 "$tmp/display")"
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

py=/usr/bin/python3
[ -x "$py" ] || py=python3
# field FILE EXPR: a value of the state dump, EXPR in Python over `d`.
field() { "$py" -c "import json,sys; d=json.load(open(sys.argv[1])); print($2)" "$1"; }
fail() {
  echo "FAIL: $*"
  exit 1
}

# Where PLAY is: the same window size headless gives the same layout.
"$game" --headless --no-audio --window 540x960 --seconds 3 --data-dir "$tmp/d0" \
  --dump-state "$tmp/layout.json" >/dev/null 2>&1
read -r px py_ < <(field "$tmp/layout.json" \
  "' '.join(str(int(b['rect'][0] + b['rect'][2] / 2)) + ' ' + str(int(b['rect'][1] + b['rect'][3] / 2)) for s in d['screens'] for b in s['buttons'] if b['path'] == 'MainUI/BottomLayer/Buttons/Start')")
[ -n "${px:-}" ] || fail "PLAY is not in the headless dump"

# run SECONDS DUMP ARGS...: starts the game in a window and prints its window id.
start_game() {
  local seconds=$1 dump=$2
  shift 2
  "$game" --no-audio --window 540x960 --seconds "$seconds" --data-dir "$tmp/data-$seconds" \
    --dump-state "$dump" "$@" >"$tmp/game.log" 2>&1 &
  game_pid=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name Fizzlebrook | head -n 1) ||
    fail "no game window appeared: $(tail -n 5 "$tmp/game.log")"
}
finish_game() {
  wait "$game_pid" || fail "the game exited with $?: $(tail -n 5 "$tmp/game.log")"
}

# 1. An instant click (press and release at once) on PLAY once the menu is up.
start_game 12 "$tmp/click.json"
sleep 6
xdotool mousemove --window "$wid" "$px" "$py_" click 1
finish_game
open=$(field "$tmp/click.json" "' '.join(d['openScreens'])")
case " $open " in *" ChapterUI "*) ;; *) fail "an instant click on PLAY left the screens at: $open" ;; esac
echo "instant click on PLAY: $open"

# 2. Escape through the X server during a level: the pause screen.
start_game 14 "$tmp/escape.json" --level 2
sleep 9
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key Escape
finish_game
open=$(field "$tmp/escape.json" "' '.join(d['openScreens'])")
state=$(field "$tmp/escape.json" "d['gameState']")
case " $open " in *" PauseUI "*) ;; *) fail "Escape in a level left the screens at: $open ($state)" ;; esac
echo "Escape in a level: $open ($state)"

# 3. The window hidden during a level (unmapped, as a minimised window is) and shown again: the
# level waits on its pause screen and the sound is no longer suspended.
start_game 14 "$tmp/hidden.json" --level 2
sleep 9
xdotool windowunmap --sync "$wid"
sleep 1
xdotool windowmap --sync "$wid"
xdotool windowfocus --sync "$wid" 2>/dev/null || true  # no window manager hands the focus back
finish_game
open=$(field "$tmp/hidden.json" "' '.join(d['openScreens'])")
state=$(field "$tmp/hidden.json" "d['gameState']")
app=$(field "$tmp/hidden.json" "d['app']")
case " $open " in *" PauseUI "*) ;; *) fail "hiding the window in a level left the screens at: $open ($state)" ;; esac
[ "$(field "$tmp/hidden.json" "d['app']['audioSuspended']")" = False ] || fail "the sound stays suspended: $app"
echo "window hidden and shown in a level: $open ($state, $app)"
echo "real window test passed"

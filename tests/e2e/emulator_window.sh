#!/usr/bin/env bash
# emulator_window.sh: the demonstration program in a real GTK window under
# Xvfb: the window is found by its title and size, keys typed with xdotool
# arrive as reader keys, the left button as the pointer, a screenshot shows
# the four grey levels drawn, and the right-button menu's "Exit" ends it.
# Usage: emulator_window.sh <build folder>. Exit 77 skips (no Xvfb/xdotool).
set -u
. "$(dirname "$0")/xvfb_session.bash"
build=${1:?usage: emulator_window.sh <build folder>}
build=$(cd "$build" && pwd)
demo="$build/lorvex_demo"
[ -x "$demo" ] || { echo "FAIL: $demo was not built"; exit 1; }

# Without a display the program says so in one line and ends with status 1.
nodisplay=$(cd /tmp && env -u DISPLAY -u WAYLAND_DISPLAY "$demo" 2>&1 >/dev/null); status=$?
[ "$status" -eq 1 ] || { echo "FAIL: without a display the program ended with status $status"; exit 1; }
case "$nodisplay" in
  "lorvex_demo: no display: "*DISPLAY*) ;;
  *) echo "FAIL: without a display the program said: $nodisplay"; exit 1 ;;
esac

skip_without Xvfb xdotool
for tool in import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool (ImageMagick) is not installed"; exit 1; }
done

work=$(mktemp -d)
trap cleanup EXIT
fail_logs=("demo output=$work/out" "demo errors=$work/err")

start_xvfb || fail "Xvfb did not start"

(cd "$work" && exec "$demo" >"$work/out" 2>"$work/err") &
demo_pid=$!

# The window: title " Solvarinth", client area 600 x 800.
find_window || fail "no window titled ' Solvarinth'"
geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "600x800" ] || fail "window is $geometry, not 600x800"

# Wait for the first full update to have faded in: the demo's bands.
for _ in $(seq 50); do
  sleep 0.2
  import -window "$win" "$work/shot.png" 2>/dev/null || continue
  [ "$(pixel 300 450)" = "000000" ] && [ "$(pixel 300 750)" = "FFFFFF" ] && break
done

# Keys, typed into the focused window: Down, Enter, pad + and -, Insert,
# a letter (which gives nothing) and Escape; F4 is left out (it turns the
# screen).
focus_window
sleep 0.3
xdotool key --delay 150 Down Return KP_Add KP_Subtract Insert a Escape
expected="KEYPRESS 18
KEYUP 18 0
KEYPRESS 10
KEYUP 10 0
KEYPRESS 22
KEYUP 22 0
KEYPRESS 21
KEYUP 21 0
KEYPRESS 0
KEYUP 0 0
KEYPRESS 1
KEYUP 1 0"
for _ in $(seq 50); do
  got=$(grep '^KEY' "$work/out" | grep -v '^KEYREPEAT')
  [ "$got" = "$expected" ] && break
  sleep 0.1
done
[ "$got" = "$expected" ] || fail "keys arrived as:
$got
expected:
$expected"

# The screenshot, once the last fade has settled: the four grey levels of
# the bands in the lower half; Enter inverted the square at the centre of
# the upper half; Down moved the marker one step: (30, 50) is black and its
# old place (30, 25) white again. Nothing else but the four greys.
probes="300 450 000000|300 550 555555|300 650 AAAAAA|300 750 FFFFFF|500 100 FFFFFF|300 200 000000|30 50 000000|30 25 FFFFFF"
problem=
for _ in $(seq 30); do
  sleep 0.3
  import -window "$win" "$work/shot.png" 2>/dev/null || { problem="no screenshot"; continue; }
  problem=
  IFS='|' read -ra list <<< "$probes"
  for probe in "${list[@]}"; do
    set -- $probe
    got=$(pixel "$1" "$2")
    [ "$got" = "$3" ] || { problem="pixel ($1, $2) is #$got, not #$3"; break; }
  done
  if [ -z "$problem" ]; then
    colours=$(convert "$work/shot.png" -depth 8 -format %c histogram:info:- | grep -c '#')
    [ "$colours" -eq 4 ] || problem="the window shows $colours colours, not the four grey levels"
  fi
  [ -z "$problem" ] && break
done
[ -z "$problem" ] || fail "$problem"

# The left button is the touch pointer, in window pixels.
xdotool mousemove --window "$win" 100 300 click 1
for _ in $(seq 30); do grep -q '^POINTERUP ' "$work/out" && break; sleep 0.1; done
grep -q '^POINTERDOWN 100 300$' "$work/out" || fail "the left button gave no POINTERDOWN at (100, 300)"
grep -q '^POINTERUP 100 300$' "$work/out" || fail "the left button gave no POINTERUP at (100, 300)"

# The view turned with the screen: F4 turns the demo's screen to landscape,
# the menu's "View" > "Turned with the screen" makes the window 800 x 600,
# desktop Down is then the program's down (not the panel's, which the
# landscape screen would get as right) and the pointer lands where it
# points; "As the device holds it" brings the 600 x 800 window back.
pick_view() { # $1: the keys after "View" in the menu
  for _ in 1 2 3; do
    xdotool mousemove --window "$win" 300 300 click 3
    sleep 0.5
    xdotool key --delay 200 Up Up $1
    for _ in $(seq 20); do grep -q "^\[cmd=$2\]$" "$work/err" && return 0; sleep 0.1; done
  done
  return 1
}
xdotool key F4
sleep 1
pick_view "Right Down Return" 702 || fail "the menu's View > Turned with the screen was not picked"
for _ in $(seq 30); do
  geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
  [ "$geometry" = "800x600" ] && break
  sleep 0.1
done
[ "$geometry" = "800x600" ] || fail "the turned view's window is $geometry, not 800x600"
downs=$(grep -c '^KEYPRESS 18$' "$work/out")
xdotool key Down
for _ in $(seq 30); do [ "$(grep -c '^KEYPRESS 18$' "$work/out")" -gt "$downs" ] && break; sleep 0.1; done
[ "$(grep -c '^KEYPRESS 18$' "$work/out")" -gt "$downs" ] || fail "desktop Down in the turned view was not the program's down"
xdotool mousemove --window "$win" 700 100 click 1
for _ in $(seq 30); do grep -q '^POINTERUP 700 100$' "$work/out" && break; sleep 0.1; done
grep -q '^POINTERDOWN 700 100$' "$work/out" || fail "a click at (700, 100) of the turned view gave no POINTERDOWN there"
pick_view "Right Return" 701 || fail "the menu's View > As the device holds it was not picked"
for _ in $(seq 30); do
  geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
  [ "$geometry" = "600x800" ] && break
  sleep 0.1
done
[ "$geometry" = "600x800" ] || fail "back in the device's view the window is $geometry, not 600x800"

# The right-button menu: opened at the pointer; Up picks its last entry,
# "Exit", which ends the program. On a busy machine the menu may not be up
# yet when the keys come (they then reach the program as Up and OK, which
# change nothing checked from here on): the menu is opened again.
for _ in 1 2 3; do
  xdotool mousemove --window "$win" 300 300 click 3
  sleep 0.5
  xdotool key Up Return
  for _ in $(seq 20); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$demo_pid" 2>/dev/null || break
done
expect_clean_exit "$demo_pid" "the menu's Exit"
demo_pid=
grep -q '^\[cmd=901\]$' "$work/err" || fail "no [cmd=901] on standard error"
grep -q '^EXIT$' "$work/out" || fail "the program got no EXIT"
echo "PASS: window, keys, pointer, screenshot and menu"

#!/usr/bin/env bash
# keyboard_window.sh: the terminal in a real GTK window under Xvfb, with the
# shipped EN-RU-UA keyboard file: Enter opens the touch keyboard over the
# terminal, mouse clicks on its keys type "echo hello" and OK sends it to the
# shell; screenshots show the keyboard open and the screen after the command,
# and the terminal's log holds the command and its output.
# Usage: keyboard_window.sh <build folder>. Exit 77 skips (no Xvfb/xdotool).
set -u
. "$(dirname "$0")/xvfb_session.bash"
build=${1:?usage: keyboard_window.sh <build folder>}
build=$(cd "$build" && pwd)
program="$build/vantrel"
skip_without Xvfb xdotool import convert
[ -x "$program" ] || { echo "FAIL: $program was not built"; exit 1; }
global="$build/device-root/mnt/ext1/system/config/global.cfg"
[ -f "$build/device-root/ebrmain/language/keyboard/EN-RU-UA.kbd" ] || {
  echo "FAIL: the device root has no EN-RU-UA.kbd"; exit 1; }
shots="$build/e2e-screens"
mkdir -p "$shots"

work=$(mktemp -d)
trap cleanup EXIT
fail_logs=("log=$work/vantrel.log" "errors=$work/err")

# The first layout of the file (English) is the one typed with: a layout the
# user chose earlier is set aside for the run.
set_aside_layout

start_xvfb || fail "Xvfb did not start"

# Landscape, the terminal's usual start: screen point (x, y) is window
# point (599 - y, x).
printf 'Orientation: 1\n' >"$work/vantrel.ini"
(cd "$work" && exec "$program" >"$work/out" 2>"$work/err") &
program_pid=$!

find_window || fail "no window titled ' Solvarinth'"
focus_window


# Touch grid of the shipped file on the 800 x 600 screen: 12 units of 65
# pixels from x = 8, five rows of 40 pixels from y = 361.
click_key() { # column, row, width in units
  local sx=$((8 + 65 * $1 + 65 * $3 / 2)) sy=$((361 + 40 * $2 + 20))
  xdotool mousemove --window "$win" $((599 - sy)) "$sx" click 1
  sleep 0.15
}
grey_share() { # percent of #AAAAAA pixels in the touch grid of a screenshot
  local total grey
  convert "$1" -crop 200x796+39+0 +repage -depth 8 "$work/grid.txt"
  total=$(grep -c '#' "$work/grid.txt")
  grey=$(grep -ci '#AAAAAA' "$work/grid.txt")
  echo $((100 * grey / (total > 0 ? total : 1)))
}
dark_pixels() { # black pixels in the part of the screen above the keyboard
  convert "$1" -crop 290x800+300+0 +repage -depth 8 txt:- | grep -ci '#000000'
}

shot() { import -window "$win" "$work/now.png" 2>/dev/null; }

# The terminal has drawn the shell's first output: time to type.
for _ in $(seq 100); do
  shot && [ "$(dark_pixels "$work/now.png")" -gt 50 ] && break
  sleep 0.2
done
sleep 1
xdotool key Return
share=0
for _ in $(seq 50); do
  sleep 0.3
  shot || continue
  share=$(grey_share "$work/now.png")
  [ "$share" -ge 5 ] && break
done
[ "$share" -ge 5 ] || fail "no touch keyboard on the screen ($share% grey in its grid)"
sleep 0.5 # the last steps of the panel's fade
import -window "$win" "$shots/keyboard_open.png" || fail "no screenshot"
[ "$(dark_pixels "$shots/keyboard_open.png")" -gt 50 ] || fail "the terminal is not shown above the keyboard"

# "echo hello" on the lower-case English layout, then OK.
for key in "2 1 1" "4 3 1" "5 2 1" "8 1 1" "3 4 5" "5 2 1" "2 1 1" "8 2 1" "8 2 1" "8 1 1"; do
  click_key $key
done
click_key 10 4 2

for _ in $(seq 50); do
  sleep 0.3
  shot || continue
  share=$(grey_share "$work/now.png")
  [ "$share" -lt 2 ] && break
done
[ "$share" -lt 2 ] || fail "the keyboard is still on the screen ($share% grey in its grid)"
# The shell answers within one poll of the terminal (a second).
sleep 2.5
import -window "$win" "$shots/command_done.png" || fail "no screenshot"
[ "$(dark_pixels "$shots/command_done.png")" -gt 50 ] || fail "the screen after the command is empty"

# The back key (F3) ends the terminal.
xdotool key F3
expect_clean_exit "$program_pid" "the back key"
program_pid=
# The log, complete once the terminal has closed it: the command after the
# prompt, then the shell's output.
grep -qx 'hello' "$work/vantrel.log" || fail "the shell's output is not in the log"
grep -q '.echo hello$' "$work/vantrel.log" || fail "the command was not echoed after the prompt"
echo "PASS: keyboard over the terminal, typed command, output; screenshots in $shots"

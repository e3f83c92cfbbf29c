#!/usr/bin/env bash
# keys_keyboard_window.sh: the terminal in a GTK window under Xvfb with the
# touch panel switched off from the emulator's right-button menu: Enter then
# opens the keyboard worked with the reader's keys, and "echo hello" typed
# with the arrows and Enter reaches the shell. Screenshots are kept in
# <build>/e2e-screens/.
# Usage: keys_keyboard_window.sh <build folder>. Exit 77 skips (no Xvfb/xdotool).
set -u
. "$(dirname "$0")/xvfb_session.bash"
build=${1:?usage: keys_keyboard_window.sh <build folder>}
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

# The keys below spell the command on the English layout.
set_aside_layout

start_xvfb || fail "Xvfb did not start"

printf 'Orientation: 0\n' >"$work/vantrel.ini"
(cd "$work" && exec "$program" >"$work/out" 2>"$work/err") &
program_pid=$!

find_window || fail "no window titled ' Solvarinth'"
focus_window
shot() { import -window "$win" "$work/now.png" 2>/dev/null; }
dark_pixels() { # black pixels in the upper half, where the shell's output is
  convert "$1" -crop 600x380+0+0 +repage -depth 8 txt:- | grep -ci '#000000'
}
grey_share() { # percent of the lower third (above the help line) in the touch grid's #AAAAAA
  convert "$1" -crop 600x240+0+520 +repage -depth 8 "$work/low.txt"
  local total grey
  total=$(grep -c '#' "$work/low.txt")
  grey=$(grep -ci '#AAAAAA' "$work/low.txt")
  echo $((100 * grey / (total > 0 ? total : 1)))
}
for _ in $(seq 100); do
  shot && [ "$(dark_pixels "$work/now.png")" -gt 50 ] && break
  sleep 0.2
done
sleep 1

# The menu at the pointer: Up selects its last entry ("Exit"), Up again
# "Touch panel"; Right opens its submenu at "On", Down moves to "Off".
xdotool mousemove --window "$win" 300 300 click 3
sleep 0.5
xdotool key --delay 200 Up Up Up Right Down Return
for _ in $(seq 30); do grep -q '^\[cmd=602\]$' "$work/err" && break; sleep 0.1; done
grep -q '^\[cmd=602\]$' "$work/err" || fail "the menu's Touch panel > Off was not picked"
sleep 0.5

xdotool key Return
sleep 1.5
import -window "$win" "$shots/keys_keyboard_open.png" || fail "no screenshot"
[ "$(grey_share "$shots/keys_keyboard_open.png")" -lt 2 ] || fail "the touch keyboard opened"

# "echo hello" on the key-navigated form, each character from the idle
# area: Left, Enter or Right picks a block's middle key, Up or Down its
# row, Left or Right its column, Enter types it; Down, Enter is the space.
# Then Down, Down, Enter is the OK button.
e="Left Up Right Return"; c="Left Down Right Return"; h="Return Right Return"
o="Right Up Right Return"; l="Right Right Return"; space="Down Return"
xdotool key --delay 150 $e $c $h $o $space $h $e $l $l $o Down Down Return
# The shell's answer reaches the log within a few polls of the terminal.
for _ in $(seq 100); do grep -qx 'hello' "$work/vantrel.log" 2>/dev/null && break; sleep 0.1; done
sleep 0.5
import -window "$win" "$shots/keys_command_done.png" || fail "no screenshot"

xdotool key F3
expect_clean_exit "$program_pid" "the back key"
program_pid=
grep -qx 'hello' "$work/vantrel.log" || fail "the shell's output is not in the log"
grep -q '.echo hello$' "$work/vantrel.log" || fail "the command was not echoed after the prompt"
echo "PASS: touch panel off from the menu, the key keyboard, a typed command; screenshots in $shots"

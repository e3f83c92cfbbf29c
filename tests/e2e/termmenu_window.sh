#!/usr/bin/env bash
# termmenu_window.sh: the terminal's own menu in a real GTK window under
# Xvfb, with a real bash: F2 opens the menu, its recent commands put
# "sleep 100" on the touch keyboard and OK runs it; F2 and Return (the
# Interrupt entry) end the sleep, the shell lives on and its prompt is shown
# at the bottom again. Screenshots of the menu, of the running command and
# of the prompt after it are kept in the build folder.
# Usage: termmenu_window.sh <build folder>. Exit 77 skips (no Xvfb/xdotool).
set -u
. "$(dirname "$0")/xvfb_session.bash"
build=${1:?usage: termmenu_window.sh <build folder>}
build=$(cd "$build" && pwd)
program="$build/vantrel"
skip_without Xvfb xdotool import convert pgrep
[ -x "$program" ] || { echo "FAIL: $program was not built"; exit 1; }
global="$build/device-root/mnt/ext1/system/config/global.cfg"
shots="$build/e2e-screens"
mkdir -p "$shots"

work=$(mktemp -d)
trap cleanup EXIT
# A failure keeps the last screenshot.
on_fail() { [ -f "$work/shot.png" ] && cp "$work/shot.png" "$shots/termmenu_failed.png"; }
fail_logs=("log=$work/vantrel.log" "errors=$work/err")

# The keyboard's OK key is found on the English layout, the file's first.
set_aside_layout

# Landscape, the terminal's usual start: screen point (x, y) is window point
# (599 - y, x). The command to run waits in the history of an earlier start.
printf 'Orientation: 1\n' >"$work/vantrel.ini"
printf "PS1='vt\$ '\n" >"$work/.bashrc"
printf 'sleep 100\nls\n' >"$work/vantrel.history"

start_xvfb || fail "Xvfb did not start"
(cd "$work" && HOME="$work" exec "$program" >"$work/out" 2>"$work/err") &
program_pid=$!
find_window || fail "no window titled ' Solvarinth'"
focus_window

shot() { import -window "$win" "$work/shot.png" 2>/dev/null; }
# Black pixels in a window rectangle (w h x y) of the last shot.
black() { convert "$work/shot.png" -crop "$1x$2+$3+$4" +repage -depth 8 txt:- | grep -ci '#000000'; }
# Waits up to 10 s until a shot satisfies the test given as arguments.
until_shot() {
  for _ in $(seq 50); do
    sleep 0.2
    shot || continue
    "$@" && return 0
  done
  return 1
}
key() { xdotool key --delay 150 "$@"; sleep 0.3; }

# The text's bottom row (screen rows 561 to 580) is window columns 19 to 38;
# "vt$ " takes the first 40 screen columns, a command after it the next ones.
prompt_alone() { [ "$(black 20 40 19 2)" -gt 10 ] && [ "$(black 20 200 19 45)" -eq 0 ]; }
command_row() { [ "$(black 20 200 19 45)" -gt 10 ]; }
# The menu: black text in the middle of the screen.
menu_shown() { [ "$(black 200 200 200 300)" -gt 100 ]; }

until_shot prompt_alone || fail "no prompt at the bottom of the text area"
sleep 1
bash_pid=$(pgrep -P "$program_pid" | head -n1)
[ -n "$bash_pid" ] || fail "no shell below the terminal"

# F2 opens the terminal's menu in place of the device's.
key F2
until_shot menu_shown || fail "F2 showed no menu"
sleep 0.6
import -window "$win" "$shots/termmenu_menu.png" || fail "no screenshot"

# Down to Recent commands (Kill is greyed while nothing runs), its submenu,
# the newest command: the keyboard opens with it; its OK key runs it. The
# arrows turn with the screen: on this landscape the desktop's Left is down.
key Left Return Return
sleep 1.5
# Touch grid on the 800 x 600 screen: 12 units of 65 pixels from x = 8, five
# rows of 40 pixels from y = 361; OK is the last key of the bottom row.
sx=$((8 + 65 * 10 + 65)) sy=$((361 + 40 * 4 + 20))
xdotool mousemove --window "$win" $((599 - sy)) "$sx" click 1
ok=
for _ in $(seq 50); do
  pgrep -P "$bash_pid" -x sleep >/dev/null && ok=1 && break
  sleep 0.1
done
[ -n "$ok" ] || fail "the recalled command did not start"
until_shot command_row || fail "the command is not shown on the last row"
import -window "$win" "$shots/termmenu_running.png" || fail "no screenshot"

# F2, then Return chooses the first entry, Interrupt: the sleep ends and the
# prompt comes back within a poll of the shell.
key F2
until_shot menu_shown || fail "F2 showed no menu the second time"
key Return
ok=
for _ in $(seq 30); do
  pgrep -P "$bash_pid" -x sleep >/dev/null || { ok=1; break; }
  sleep 0.1
done
[ -n "$ok" ] || fail "the interrupt did not end the sleep"
until_shot prompt_alone || fail "no prompt after the interrupt"
sleep 0.6
import -window "$win" "$shots/termmenu_interrupted.png" || fail "no screenshot"
kill -0 "$bash_pid" 2>/dev/null || fail "the shell did not survive the interrupt"

key F3
expect_clean_exit "$program_pid" "the back key"
program_pid=
grep -q '^vt\$ sleep 100$' "$work/vantrel.log" || fail "the recalled command was not sent"
[ "$(tail -c 5 "$work/vantrel.log")" = 'vt$ ' ] || fail "the log does not end with the prompt"
[ "$(head -n1 "$work/vantrel.history")" = 'sleep 100' ] || fail "the history lost the command"
echo "PASS: menu on F2, recalled command run, interrupted from the menu, prompt back; screenshots in $shots"

#!/usr/bin/env bash
# terminal_window.sh: the terminal in a real GTK window under Xvfb, running a
# real bash: a screenshot shows the frame, the help line, the scroll bar and
# bash's prompt; bash's own start-up lines reach the log; the back key (F3)
# ends the program.
# Usage: terminal_window.sh <build folder>. Exit 77 skips (no Xvfb/xdotool).
set -u
. "$(dirname "$0")/xvfb_session.bash"
build=${1:?usage: terminal_window.sh <build folder>}
build=$(cd "$build" && pwd)
vantrel="$build/vantrel"
[ -x "$vantrel" ] || { echo "FAIL: $vantrel was not built"; exit 1; }

skip_without Xvfb xdotool import convert

work=$(mktemp -d)
trap cleanup EXIT
fail_logs=("output=$work/out" "errors=$work/err" "log=$work/vantrel.log")

# The terminal's folder: portrait, so the screenshot reads as the screen,
# and a home whose .bashrc gives a known prompt.
printf 'Orientation: 0\n' > "$work/vantrel.ini"
printf "PS1='vt\$ '\n" > "$work/.bashrc"

start_xvfb || fail "Xvfb did not start"

(cd "$work" && HOME="$work" exec "$vantrel" >"$work/out" 2>"$work/err") &
term_pid=$!

find_window || fail "no window titled ' Solvarinth'"

# Dark pixels in a rectangle (w h x y) of the screenshot.
ink() { convert "$work/shot.png" -crop "$1x$2+$3+$4" +repage -colorspace gray -threshold 50% \
          -format '%[fx:round(w*h*(1-mean))]' info:; }

# The prompt comes with the first poll of the shell; wait until the bottom
# row of the text area shows it and the panel has faded in.
ok=
for _ in $(seq 100); do
  sleep 0.2
  import -window "$win" "$work/shot.png" 2>/dev/null || continue
  [ "$(ink 80 40 2 730)" -gt 20 ] && [ "$(pixel 300 0)" = "AAAAAA" ] && ok=1 && break
done
[ -n "$ok" ] || fail "no prompt appeared at the bottom of the text area"
sleep 1
import -window "$win" "$work/shot.png" || fail "no screenshot"

# The frame, the scroll bar (all output fits: the whole track is the thumb)
# and the help line: a grey band at the bottom with the key names in black.
for probe in "300 0 AAAAAA" "0 400 AAAAAA" "300 799 AAAAAA" "599 400 000000" "588 400 000000" \
             "593 100 555555" "3 790 AAAAAA" "300 400 FFFFFF"; do
  set -- $probe
  got=$(pixel "$1" "$2")
  [ "$got" = "$3" ] || fail "pixel ($1, $2) is #$got, not #$3"
done
[ "$(ink 596 12 2 785)" -gt 300 ] || fail "the help line shows no text"
[ "$(ink 580 300 4 300)" -eq 0 ] || fail "text where the page should be empty"

# F3 is the back key: the terminal ends.
focus_window
sleep 0.3
xdotool key F3
expect_clean_exit "$term_pid" "the back key"
term_pid=
# A live bash: its own start-up lines came through the pipe into the log,
# which is complete once the terminal has ended.
grep -q 'no job control in this shell' "$work/vantrel.log" || fail "bash's start-up lines are not in the log"
echo "PASS: window with frame, help line, scroll bar and bash's prompt; back key ends it"

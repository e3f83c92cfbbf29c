#!/usr/bin/env bash
# player_window.sh: the terminal in a real GTK window under Xvfb: the music
# key (F1) opens the player panel over the shell's output with the sample
# tones of the device root as its list, the back key (F3) closes it and puts
# the output back, and the next F3 reaches the terminal, which ends.
# Screenshots of the open panel and of the screen after it are kept.
# Usage: player_window.sh <build folder>. Exit 77 skips (no Xvfb/xdotool).
set -u
. "$(dirname "$0")/xvfb_session.bash"
build=${1:?usage: player_window.sh <build folder>}
build=$(cd "$build" && pwd)
vantrel="$build/vantrel"
[ -x "$vantrel" ] || { echo "FAIL: $vantrel was not built"; exit 1; }
skip_without Xvfb xdotool import convert compare
music="$build/device-root/mnt/ext1/music"
[ "$(ls "$music"/*.wav 2>/dev/null | wc -l)" -eq 3 ] || { echo "FAIL: no sample tones in $music"; exit 1; }
shots="$build/e2e-screens"
mkdir -p "$shots"

work=$(mktemp -d)
trap cleanup EXIT
fail_logs=("errors=$work/err" "log=$work/vantrel.log")

# Portrait, so the screenshot reads as the screen; a known prompt.
printf 'Orientation: 0\n' > "$work/vantrel.ini"
printf "PS1='vt\$ '\n" > "$work/.bashrc"

start_xvfb || fail "Xvfb did not start"
(cd "$work" && HOME="$work" exec "$vantrel" >"$work/out" 2>"$work/err") &
term_pid=$!
find_window || fail "no window titled ' Solvarinth'"

# Dark pixels in a rectangle (w h x y) of a screenshot.
ink() { convert "$1" -crop "$2x$3+$4+$5" +repage -colorspace gray -threshold 50% \
          -format '%[fx:round(w*h*(1-mean))]' info:; }
shot() { import -window "$win" "$1" 2>/dev/null; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }
# stable FILE: a screenshot that two more, 0.4 s apart, show unchanged (the
# panel's fade has ended); fails after about 15 s.
stable() {
  shot "$1" || return 1
  for _ in $(seq 40); do
    sleep 0.4
    shot "$work/again.png" || continue
    same "$1" "$work/again.png" && return 0
    cp "$work/again.png" "$1"
  done
  return 1
}

# The prompt comes with the first poll of the shell: a settled screen (not
# the black flash of a full update) with text on the last rows.
ok=
for _ in $(seq 30); do
  stable "$work/before.png" || continue
  cp "$work/before.png" "$work/shot.png"
  [ "$(ink "$work/before.png" 80 40 2 730)" -gt 20 ] && [ "$(pixel 300 0)" = "AAAAAA" ] && ok=1 && break
  sleep 0.3
done
[ -n "$ok" ] || fail "the terminal showed no prompt"
focus_window
sleep 0.3

# The panel (596 x 340 at the bottom): the list from y = 464 in lines of 20
# pixels, the highlight bar from x = 24 to 575 on the first line.
xdotool key F1
ok=
for _ in $(seq 50); do
  sleep 0.3
  shot "$work/open.png" || continue
  [ "$(ink "$work/open.png" 60 16 500 466)" -ge 900 ] && ok=1 && break
done
[ -n "$ok" ] || fail "no player panel with a highlighted first line"
stable "$shots/player_open.png" || fail "the panel did not settle"
open="$shots/player_open.png"
# Three tracks: names on lines 0 to 2 (white on the bar, then black), none below.
[ "$(ink "$open" 100 16 30 486)" -gt 30 ] || fail "no second track in the list"
[ "$(ink "$open" 100 16 30 506)" -gt 30 ] || fail "no third track in the list"
[ "$(ink "$open" 400 200 30 526)" -eq 0 ] || fail "more than the three sample tones in the list"
# Over the output: the terminal's screen still shows above the panel.
convert "$work/before.png" -crop 600x450+0+0 +repage "$work/before_top.png"
convert "$open" -crop 600x450+0+0 +repage "$work/open_top.png"
above=$(compare -metric AE "$work/before_top.png" "$work/open_top.png" null: 2>&1)
[ "$above" = "0" ] || fail "the screen above the panel changed ($above pixels)"

# Back closes the panel and puts the terminal's screen back.
xdotool key F3
ok=
for _ in $(seq 50); do
  sleep 0.3
  shot "$work/after.png" || continue
  same "$work/before.png" "$work/after.png" && ok=1 && break
done
cp "$work/after.png" "$shots/player_closed.png"
[ -n "$ok" ] || fail "the screen under the panel was not restored (see $shots/player_closed.png)"

# The keys are the terminal's again: its back key ends it.
sleep 0.3
xdotool key F3
expect_clean_exit "$term_pid" "the back key after the player"
term_pid=
echo "PASS: F1 opened the player with the three sample tones over the terminal, F3 closed it, F3 ended the terminal; screenshots in $shots"

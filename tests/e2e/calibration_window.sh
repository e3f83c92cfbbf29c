#!/usr/bin/env bash
# calibration_window.sh: the touch calibration screen in a real GTK window
# under Xvfb (opened by the small program e2e_touch_calibration): five mouse
# clicks on its crosses, one after the other, calibrate the panel; the record
# written to both calibration files is the identity, since the mouse reports
# the very pixels it clicks. Screenshots of the first and the last cross are
# kept. The device root's calibration files are put back afterwards.
# Usage: calibration_window.sh <build folder>. Exit 77 skips (no Xvfb/xdotool).
set -u
. "$(dirname "$0")/xvfb_session.bash"
build=${1:?usage: calibration_window.sh <build folder>}
build=$(cd "$build" && pwd)
program="$build/tests/e2e_touch_calibration"
[ -x "$program" ] || { echo "FAIL: $program was not built"; exit 1; }
skip_without Xvfb xdotool import convert od
kept="$build/device-root/mnt/ext1/system/config/tsc.dat"
copy="$build/device-root/tmp/tsc.dat"
shots="$build/e2e-screens"
mkdir -p "$shots"

work=$(mktemp -d)
# The user's calibration files stay as they were.
for f in "$kept" "$copy"; do
  [ -f "$f" ] && cp "$f" "$work/$(basename "$(dirname "$f")").saved"
done
# Puts back the device root's calibration files as they were.
restore() {
  for f in "$kept" "$copy"; do
    saved="$work/$(basename "$(dirname "$f")").saved"
    if [ -f "$saved" ]; then cp "$saved" "$f"; else rm -f "$f"; fi
  done
}
trap cleanup EXIT
fail_logs=("output=$work/out" "errors=$work/err")
rm -f "$kept" "$copy"

start_xvfb || fail "Xvfb did not start"
"$program" >"$work/out" 2>"$work/err" &
program_pid=$!
find_window || fail "no window titled ' Solvarinth'"

shot() { import -window "$win" "$work/shot.png" 2>/dev/null; }
# A cross at (x, y): both bars black, their shared middle white again.
cross_at() {
  [ "$(pixel $(($1 - 10)) "$2")" = "000000" ] && [ "$(pixel $(($1 + 10)) "$2")" = "000000" ] &&
    [ "$(pixel "$1" $(($2 - 10)))" = "000000" ] && [ "$(pixel "$1" $(($2 + 10)))" = "000000" ] &&
    [ "$(pixel "$1" "$2")" = "FFFFFF" ]
}
wait_cross() { # x y: waits up to 10 s for the cross and the end of the fade
  for _ in $(seq 50); do
    sleep 0.2
    shot || continue
    cross_at "$1" "$2" && sleep 0.4 && shot && return 0
  done
  return 1
}

# The crosses of the 600 x 800 screen, in the order they are asked for.
crosses=("30 30" "570 30" "30 770" "570 770" "300 400")
i=0
for c in "${crosses[@]}"; do
  set -- $c
  wait_cross "$1" "$2" || fail "no cross at ($1, $2)"
  case $i in
    0) cp "$work/shot.png" "$shots/calibration_first.png" ;;
    4) cp "$work/shot.png" "$shots/calibration_last.png" ;;
  esac
  xdotool mousemove --window "$win" "$1" "$2" click 1
  i=$((i + 1))
done

expect_clean_exit "$program_pid" "the fifth click"
program_pid=
grep -qx 'touchpanel 2' "$work/out" || fail "the calibration was not loaded after the screen"
grep -qx 'xs5a=300.000000 xs5b=300.000000 ys5a=400.000000 ys5b=400.000000' "$work/out" ||
  fail "the centre cross was not predicted where it is"
# raw 0, c0..c5 = 0 10000 0 0 0 10000, two reserved words 0.
identity="0 0 10000 0 0 0 10000 0 0"
for f in "$kept" "$copy"; do
  [ -f "$f" ] || fail "$f was not written"
  got=$(od -An -v -t d4 --endian=little "$f" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
  [ "$got" = "$identity" ] || fail "$f holds $got, not the identity"
done
echo "PASS: five clicks on the crosses calibrated the panel (identity in both files); screenshots in $shots"

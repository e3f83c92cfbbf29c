#!/usr/bin/env bash
# input_waiting_window.sh: a watched descriptor that stays ready does not
# starve the GTK window (small program e2e_input_waiting): uncovered while a
# pipe it watches holds unread bytes, the window draws itself again, and
# then, no input coming, EventsWaiting says so at once, so that a program
# that reads only while no input waits (screen mode and its shell) reads.
# Usage: input_waiting_window.sh <build folder>. Exit 77 skips (no Xvfb/xdotool).
set -u
. "$(dirname "$0")/xvfb_session.bash"
build=${1:?usage: input_waiting_window.sh <build folder>}
build=$(cd "$build" && pwd)
program="$build/tests/e2e_input_waiting"
[ -x "$program" ] || { echo "FAIL: $program was not built"; exit 1; }
skip_without Xvfb xdotool import convert

work=$(mktemp -d)
trap cleanup EXIT
fail_logs=("output=$work/out" "errors=$work/err")

start_xvfb || fail "Xvfb did not start"
mkfifo "$work/in"
(cd "$work" && exec "$program" <"$work/in" >"$work/out" 2>"$work/err") &
program_pid=$!
exec 3>"$work/in"
for _ in $(seq 100); do grep -qx unread "$work/out" && break; sleep 0.1; done
grep -qx unread "$work/out" || fail "the program did not start"
find_window || fail "no window titled ' Solvarinth'"

# Uncovered (unmapped and mapped again: X keeps nothing of it), the window
# must draw its image again while the descriptor is ready.
xdotool windowunmap --sync "$win" && xdotool windowmap --sync "$win" || fail "could not uncover the window"
drawn=
for _ in $(seq 50); do
  sleep 0.1
  import -window "$win" "$work/shot.png" 2>/dev/null || continue
  [ "$(pixel 300 150)" = 000000 ] && [ "$(pixel 300 400)" = FFFFFF ] && { drawn=1; break; }
done
[ -n "$drawn" ] || fail "the uncovered window shows #$(pixel 300 150) and #$(pixel 300 400), not its image"

echo go >&3
exec 3>&-
expect_clean_exit "$program_pid" "the end of the test"
program_pid=
said=$(grep -v '^hwnd=' "$work/out" | tail -n1)
[[ $said =~ ^read\ after\ ([0-9]+)\ ms$ ]] || fail "the program said: $said"
[ "${BASH_REMATCH[1]}" -lt 1000 ] || fail "no input waited, yet the byte was read after ${BASH_REMATCH[1]} ms"
echo "PASS: the uncovered window drew itself while a descriptor was ready; $said"

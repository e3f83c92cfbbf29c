#!/usr/bin/env bash
# window_open_close.sh: the emulator window's first and last moments under
# Xvfb: the window is white from its first frame, before the program has
# drawn anything, and the title bar's close button takes the window away at
# once while the program ends cleanly behind it.
# Usage: window_open_close.sh <build folder>. Exit 77 skips (no Xvfb/xdotool).
set -u
. "$(dirname "$0")/xvfb_session.bash"
build=${1:?usage: window_open_close.sh <build folder>}
build=$(cd "$build" && pwd)
demo="$build/lorvex_demo"
[ -x "$demo" ] || { echo "FAIL: $demo was not built"; exit 1; }

skip_without Xvfb xdotool import convert python3

work=$(mktemp -d)
trap cleanup EXIT
output() { tr -d '\000' < "$work/out" 2>/dev/null; }
fail_logs=("demo output=$work/out" "demo errors=$work/err")

start_xvfb || fail "Xvfb did not start"

# The demo's standard output is a pipe that is already full, so the program
# stops at its first line, "hwnd=...", which it writes once its window is
# up: the window then shows its first frame and nothing the program drew.
mkfifo "$work/pipe"
exec 3<>"$work/pipe"
head -c 65536 /dev/zero >&3
(cd "$work" && exec "$demo" >"$work/pipe" 2>"$work/err") &
demo_pid=$!
find_window || fail "no window titled ' Solvarinth'"
sleep 0.5
import -window "$win" "$work/shot.png" 2>/dev/null || fail "no screenshot of the first frame"
colours=$(convert "$work/shot.png" -depth 8 -format %c histogram:info:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | sort -u | tr '\n' ' ')
[ "$colours" = "FFFFFF " ] || fail "the first frame shows $colours, not only white"

# Let the program go on: its bands fade in.
cat <&3 >"$work/out" &
drain_pid=$!
for _ in $(seq 50); do
  sleep 0.2
  import -window "$win" "$work/shot.png" 2>/dev/null || continue
  [ "$(pixel 300 450)" = "000000" ] && [ "$(pixel 300 750)" = "FFFFFF" ] && break
done
[ "$(pixel 300 450)" = "000000" ] || fail "the demo's bands never appeared"

# The close button. The pipe is made full again, so that the program stops
# once more where it writes "EXIT", after its exit hourglass: by then its
# window must have gone (it goes at the close button, not when the program
# has ended).
kill "$drain_pid" 2>/dev/null; wait "$drain_pid" 2>/dev/null; drain_pid=
dd if=/dev/zero bs=4096 count=16 oflag=nonblock >&3 2>/dev/null
dd if=/dev/zero bs=1 count=4096 oflag=nonblock >&3 2>/dev/null
close_window "$win" || fail "could not ask the window to close"
gone=
for _ in $(seq 100); do
  [ -z "$(xdotool search --name '^ Solvarinth$' 2>/dev/null)" ] && { gone=1; break; }
  sleep 0.05
done
kill -0 "$demo_pid" 2>/dev/null || fail "the program ended before writing its EXIT"
[ -n "$gone" ] || fail "the window stayed while the program was ending"
cat "$work/pipe" >>"$work/out" &
drain_pid=$!
expect_clean_exit "$demo_pid" "the close button"
demo_pid=
for _ in $(seq 20); do output | grep -q '^EXIT$' && break; sleep 0.1; done
output | grep -q '^EXIT$' || fail "the program got no EXIT"
echo "PASS: white first frame; the close button takes the window at once and the program ends cleanly"

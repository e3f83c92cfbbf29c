#!/usr/bin/env bash
# terminal_load_window.sh: the terminal in a real GTK window under Xvfb, under
# load: a shell whose input pipe is full while a command is typed (the back
# key still ends the terminal at once), the back key behind a burst of keys
# while the shell floods, a shell that prints two lines and ends (both
# reach the log), and one that closes its output and ends a while later
# (the terminal ends with it).
# Usage: terminal_load_window.sh <build folder>. Exit 77 skips (no Xvfb/xdotool).
set -u
. "$(dirname "$0")/xvfb_session.bash"
build=${1:?usage: terminal_load_window.sh <build folder>}
build=$(cd "$build" && pwd)
vantrel="$build/vantrel"
[ -x "$vantrel" ] || { echo "FAIL: $vantrel was not built"; exit 1; }
skip_without Xvfb xdotool import convert

work=$(mktemp -d)
case=
trap cleanup EXIT

start_xvfb || fail "Xvfb did not start"

# start CASE SHELL-SCRIPT [SETTINGS]: the terminal in its own folder, with a
# script as its shell; sets term_pid and win.
start() {
  case=$1
  fail_context=$case
  fail_logs=("errors=$work/$case/err" "log=$work/$case/vantrel.log")
  mkdir -p "$work/$case"
  printf '#!/bin/sh\n%s\n' "$2" >"$work/$case/shell.sh"
  chmod +x "$work/$case/shell.sh"
  printf 'Orientation: 1\nShell: ./shell.sh\n%s' "${3:-}" >"$work/$case/vantrel.ini"
  (cd "$work/$case" && exec "$vantrel" >"$work/$case/out" 2>"$work/$case/err") &
  term_pid=$!
  # A shell that ends at once ends the terminal with it, and may take the
  # window away before it is found.
  if find_window; then
    focus_window
  elif kill -0 "$term_pid" 2>/dev/null; then
    fail "no window titled ' Solvarinth'"
  fi
}
# Black pixels of the screen outside the keyboard's side.
dark_pixels() { convert "$work/shot.png" -crop 290x800+300+0 +repage -depth 8 txt:- | grep -ci '#000000'; }
wait_text() {
  for _ in $(seq 100); do
    import -window "$win" "$work/shot.png" 2>/dev/null && [ "$(dark_pixels)" -gt 50 ] && return 0
    sleep 0.2
  done
  fail "no output on the screen"
}
# A key of the touch keyboard (landscape): column, row, width in units.
click_key() {
  local sx=$((8 + 65 * $1 + 65 * $3 / 2)) sy=$((361 + 40 * $2 + 20))
  xdotool mousemove --window "$win" $((599 - sy)) "$sx" click 1
  sleep 0.15
}
# Waits for the program's clean end; took = the milliseconds it took after
# the call (fails after 5 s).
took=
await_end() {
  local t0 t1
  t0=$(date +%s%N)
  expect_clean_exit "$term_pid" "$1"
  t1=$(date +%s%N)
  term_pid=
  took=$(((t1 - t0) / 1000000))
}

# 1. The shell fills its own input pipe and never reads it: the typed command
# cannot be written, yet the terminal goes on and the back key ends it.
start deaf 'exec 3>/proc/$$/fd/0; head -c 65536 /dev/zero >&3; exec 3>&-; echo ready; exec sleep 1000'
wait_text
sleep 0.5
xdotool key Return
sleep 1.5
for key in "2 1 1" "4 3 1" "5 2 1"; do click_key $key; done
click_key 10 4 2 # OK
sleep 1.5
xdotool key F3
await_end "the back key with a full input pipe"
[ "$took" -lt 3000 ] || fail "the back key took $took ms"
grep -q 'not sent: ' "$work/deaf/vantrel.log" || fail "the command that never reached the shell is not reported"

# 2. The back key behind 30 arrow keys while the shell floods.
start flood 'exec yes' 'LogFile: /dev/null
BufferKB: 1024
'
wait_text
xdotool key --delay 1 $(for _ in $(seq 30); do printf 'Right '; done) F3
await_end "the back key behind 30 keys under a flood"
[ "$took" -lt 3000 ] || fail "the back key behind 30 keys took $took ms"

# 3. A shell that prints two lines and ends: both are in the log.
start last 'echo first line; echo second line >&2; exit 3'
await_end "the end of the shell"
grep -qx 'first line' "$work/last/vantrel.log" || fail "the shell's first line is not in the log"
grep -qx 'second line' "$work/last/vantrel.log" || fail "the shell's last line is not in the log"

# 4. A shell that closes its output, then ends 2 s later, while the loop
# sleeps with nothing left to watch: its end ends the terminal at once.
start late 'echo last words; exec >/dev/null 2>&1; sleep 2'
await_end "the end of a shell that closed its output before"
grep -qx 'last words' "$work/late/vantrel.log" || fail "the shell's last words are not in the log"

echo "PASS: full input pipe, back key behind keys under a flood, a shell's last words, a late end, in the window"

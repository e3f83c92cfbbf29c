#!/usr/bin/env bash
# window_signals.sh: SIGINT and SIGTERM sent at random moments to programs
# in GTK windows under Xvfb (fading their first screen in, or idle in the
# window system's wait) always end them: within a bound, with the status 127
# of the runtime's signal handler and their "EXIT" delivered. Several
# programs run side by side so that many signals land in a bounded time.
# Usage: window_signals.sh <build folder>. Exit 77 skips (no Xvfb).
set -u
. "$(dirname "$0")/xvfb_session.bash"
build=${1:?usage: window_signals.sh <build folder>}
build=$(cd "$build" && pwd)
demo="$build/lorvex_demo"
[ -x "$demo" ] || { echo "FAIL: $demo was not built"; exit 1; }
command -v Xvfb >/dev/null 2>&1 || { echo "SKIP: Xvfb is not installed"; exit 77; }

work=$(mktemp -d)
# Programs still running when the test stops end with their display.
trap cleanup EXIT

start_xvfb || fail "Xvfb did not start"

workers=6      # programs at a time
signals=120    # signals in all, unless the time runs out first
budget_s=40    # the time the runs may take
end_wait=60    # tenths of a second a program has to end after its signal

# One run: start the program, wait for its window ("hwnd=" on its output),
# wait a random 0 to 600 ms, send the signal, and wait for the end. Writes
# one line to the result file: status, whether EXIT came, the signal.
one_run() {
  local n=$1 dir="$work/run$1" sig pid status exit_seen
  mkdir -p "$dir"
  sig=$([ $((n % 2)) -eq 0 ] && echo INT || echo TERM)
  (cd "$dir" && exec "$demo" >"$dir/out" 2>"$dir/err") &
  pid=$!
  for _ in $(seq 100); do grep -q '^hwnd=' "$dir/out" 2>/dev/null && break; sleep 0.05; done
  sleep "0.$(printf '%03d' $((RANDOM % 600)))"
  kill -s "$sig" "$pid" 2>/dev/null
  for _ in $(seq "$end_wait"); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "hang - $sig" >>"$work/results"
    return
  fi
  wait "$pid"; status=$?
  exit_seen=$(grep -c '^EXIT$' "$dir/out")
  echo "$status $exit_seen $sig" >>"$work/results"
  rm -rf "$dir"
}

worker() {
  local w=$1 i=0 start=$SECONDS
  while [ $((w + i * workers)) -lt "$signals" ] && [ $((SECONDS - start)) -lt "$budget_s" ]; do
    one_run $((w + i * workers))
    i=$((i + 1))
  done
}

pids=()
for w in $(seq 0 $((workers - 1))); do worker "$w" & pids+=($!); done
wait "${pids[@]}"

total=$(wc -l <"$work/results")
hangs=$(grep -c '^hang' "$work/results")
clean=$(grep -c '^127 1 ' "$work/results")
# A signal that comes before the runtime has set up its handlers ends the
# program by the signal's default action (status 128 + its number).
early=$(grep -cE '^(130|143) 0 ' "$work/results")
other=$((total - hangs - clean - early))
echo "$total signals: $clean ended with EXIT and status 127, $early before the handlers, $hangs hung, $other otherwise"
[ "$hangs" -eq 0 ] || fail "$hangs of $total programs did not end after their signal"
[ "$other" -eq 0 ] || fail "unexpected ends: $(grep -vE '^(127 1|130 0|143 0|hang) ' "$work/results" | sort | uniq -c | tr '\n' ';')"
[ "$total" -ge 30 ] || fail "only $total signals were sent in the time"
[ $((clean * 2)) -ge "$total" ] || fail "only $clean of $total signals reached the runtime's handler"
echo "PASS: every signal ended its program"

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for a bounded time, starting from
# its seed corpus in fuzz/corpus/<name>/. Fails when any target crashes.
#   fuzz.sh            every fuzz_* program, about 20 seconds each
#   FUZZ_SECONDS=60 fuzz.sh config theme   longer, only the named targets
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-20}
# A fixed seed makes a run repeatable: a slower machine explores a prefix of
# what a faster one did with the same seed. FUZZ_SEED=0 lets libFuzzer choose.
seed=${FUZZ_SEED:-1}
dir=${FUZZ_BUILD_DIR:-"$top/build/fuzz"}
"$top/scripts/deps.sh"
CC=clang CXX=clang++ "$top/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVANTREL_FUZZ=ON -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF -DVANTREL_SANITIZE=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$dir"/fuzz/fuzz_*; do
    [ -x "$program" ] && targets+=("$(basename "$program" | sed 's/^fuzz_//')")
  done
fi
status=0
for name in "${targets[@]}"; do
  program="$dir/fuzz/fuzz_$name"
  # New inputs go to a scratch corpus; the seeds in the tree stay as they are.
  work="$dir/corpus/$name"
  artifacts="$dir/artifacts/$name"
  mkdir -p "$work" "$artifacts"
  seeds=()
  [ -d "$top/fuzz/corpus/$name" ] && seeds=("$top/fuzz/corpus/$name")
  echo "== fuzz_$name for ${seconds}s"
  if ! "$program" -seed="$seed" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "${seeds[@]}" \
      >"$dir/fuzz_$name.log" 2>&1; then
    echo "fuzz_$name FAILED; its log: $dir/fuzz_$name.log; the input: $artifacts/"
    tail -n 40 "$dir/fuzz_$name.log"
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$dir/fuzz_$name.log" || true
  fi
done
if [ $status -eq 0 ]; then echo "fuzzing: no crash"; fi
exit $status

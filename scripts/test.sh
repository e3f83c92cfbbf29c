#!/usr/bin/env bash
# Sets everything up and runs the whole test suite.
#   test.sh            normal build (warnings are errors), all tests
#   test.sh --sanitize the same under AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
dir="$top/build/test"
opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_WERROR=ON -DVANTREL_BENCH=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir="$top/build/sanitize"
  opts=(-DCMAKE_BUILD_TYPE=Debug -DVANTREL_WERROR=ON -DVANTREL_SANITIZE=ON -DVANTREL_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
"$top/scripts/build.sh" "$dir" "${opts[@]}"
jobs=$(nproc 2>/dev/null || echo 2)
cd "$dir"
log=$(mktemp)
status=0
ctest --output-on-failure -j "$jobs" --timeout 300 2>&1 | tee "$log" || status=$?
# One plain closing line: "N passed, N failed".
summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
if [ -n "$summary" ]; then
  failed=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
  total=$(echo "$summary" | sed -E 's/.* tests failed out of ([0-9]+).*/\1/')
  echo "$((total - failed)) passed, $failed failed"
fi
rm -f "$log"
exit $status

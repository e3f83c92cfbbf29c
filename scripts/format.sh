#!/usr/bin/env bash
# Formats the C and C++ sources with clang-format and the tree's .clang-format.
#   format.sh                 rewrites every source file that is not formatted
#   format.sh --check         changes nothing; names each file that is not
#                             formatted (with its line count) and exits 1 if any is
#   format.sh [--check] FILE  only the files named
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
if ! command -v clang-format >/dev/null; then
  echo "format.sh: clang-format is missing (scripts/deps.sh installs it)" >&2
  exit 2
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
fi
unformatted=0
lines=0
for f in "${files[@]}"; do
  if [ $check -eq 1 ]; then
    n=$(clang-format --style=file "$f" | diff "$f" - | grep -c '^<' || true)
    if [ "$n" -gt 0 ]; then
      echo "$f: $n line(s) not formatted"
      unformatted=$((unformatted + 1))
      lines=$((lines + n))
    fi
  else
    clang-format --style=file -i "$f"
  fi
done
if [ $check -eq 1 ] && [ $unformatted -gt 0 ]; then
  echo "$unformatted file(s), $lines line(s) not formatted; scripts/format.sh formats them"
  exit 1
fi
exit 0

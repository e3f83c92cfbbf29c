#!/usr/bin/env bash
# Names every global symbol of the runtime's static libraries that a program
# could clash with: each must carry the lx_ or hw_ prefix or be a function
# that lorvex.h declares. Exits 1 when one does not.
#   check_symbols.sh lorvex.h liblorvex.a [more libraries...]
set -euo pipefail
header=$1
shift
api=$(mktemp)
trap 'rm -f "$api"' EXIT
# Every name lorvex.h declares as a function.
grep -oE '\b[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\(' "$header" | sed -E 's/[[:space:]]*\($//' | sort -u >"$api"
status=0
for lib in "$@"; do
  # Defined global symbols, demangled; weak ones (template instances of the
  # C++ library, the personality reference) belong to the C++ runtime, and
  # names with two leading underscores to the compiler (the sanitizers').
  bad=$(nm -g --defined-only -C "$lib" | awk '$2 !~ /^[wWvVu]$/ && NF >= 3 { $1 = ""; $2 = ""; print }' |
    sed -E 's/^ +//; s/\(.*$//' | sort -u | grep -vE '^(lx_|hw_|__)' | grep -vxFf "$api" || true)
  if [ -n "$bad" ]; then
    echo "$(basename "$lib"): global symbols without the lx_ or hw_ prefix:"
    echo "$bad" | sed 's/^/  /'
    status=1
  fi
done
exit $status

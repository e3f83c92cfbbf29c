#!/usr/bin/env bash
# Shows that the API reference's build fails on an undocumented declaration:
# doxygen runs with the build's Doxyfile over copies of lorvex.h, as it is
# (which must pass) and with one undocumented declaration of each kind
# added (each must fail, naming it). Exits 1 when the gate lets one by.
#   check_api_reference.sh <build folder's Doxyfile> <lorvex.h> <lorvex_screens.h>
set -uo pipefail
doxyfile=$1 header=$2 screens=$3
work=$(mktemp -d)
trap "rm -rf \"$work\"" EXIT
status=0
# The cases: a name, the text put before the header's final #endif, and
# the name doxygen must report (empty: the build must pass).
run() {
  local name=$1 added=$2 expected=$3 dir="$work/$1"
  mkdir -p "$dir"
  { sed '$d' "$header"; printf '%b' "$added"; tail -n 1 "$header"; } >"$dir/lorvex.h"
  cp "$screens" "$dir/lorvex_screens.h"
  { cat "$doxyfile"
    echo "INPUT = \"$dir/lorvex.h\" \"$dir/lorvex_screens.h\""
    echo "STRIP_FROM_PATH = \"$dir\""
    echo "OUTPUT_DIRECTORY = \"$dir/out\""; } >"$dir/Doxyfile"
  (cd "$dir" && doxygen Doxyfile >"$dir/log" 2>&1)
  local result=$?
  if [ -z "$expected" ]; then
    [ $result -eq 0 ] || { echo "FAIL: the header as it is does not pass:"; cat "$dir/log"; status=1; }
  elif [ $result -eq 0 ]; then
    echo "FAIL: an undocumented $name passed the API reference's build"; status=1
  elif ! grep -q "$expected.*is not documented" "$dir/log"; then
    echo "FAIL: the undocumented $name was not named:"; cat "$dir/log"; status=1
  fi
}
run header "" ""
run function "\nint UndocumentedCall(int x);\n" UndocumentedCall
run macro "\n#define UNDOCUMENTED_MACRO 5\n" UNDOCUMENTED_MACRO
run typedef "\ntypedef int UndocumentedType;\n" UndocumentedType
run enum "\nenum {\n    UNDOCUMENTED_A = 1,\n    UNDOCUMENTED_B = 2,\n};\n" UndocumentedEnumAtLine
run "one-line enum" "\nenum { UNDOCUMENTED_C = 1 };\n" UndocumentedEnumAtLine
[ $status -eq 0 ] && echo "PASS: the API reference's build fails on each undocumented declaration"
exit $status

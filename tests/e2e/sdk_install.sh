#!/usr/bin/env bash
# sdk_install.sh: the SDK as a program developer meets it: installed to a
# temporary prefix and moved, the README's hello.c built against the moved
# prefix with the CMake package (C only) and with pkg-config, both run
# headless and finding the moved prefix's device root; lorvex.h in C99, C11
# and C++ and its clear refusal of C89; the flags the package gives; the
# headless runner comparing screenshots; a prefix moved after the build
# reported once, nothing made at its old place; the installed examples'
# headless tests; the template project copied out, built and tested.
# Usage: sdk_install.sh <build folder>. Exit 77 skips (no C compiler).
set -u
build=${1:?usage: sdk_install.sh <build folder>}
build=$(cd "$build" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
for tool in cc c++ pkg-config perl; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; for f in "$work"/*.log "$work"/out "$work"/err; do [ -s "$f" ] && { echo "--- $f:"; tail -n 20 "$f"; }; done; exit 1; }

# Installed to a prefix named relative to the current folder, as a newcomer
# may type it: the root written into the library is still absolute.
installed="$work/installed"
(cd "$work" && cmake --install "$build" --prefix installed) >"$work/install.log" 2>&1 || fail "cmake --install failed"
grep -qaF "LORVEX-DEVICE-ROOT:$installed/share/lorvex/device-root" "$installed/lib/liblorvex_emulator.a" ||
  fail "the library's device root is not the prefix's absolute one: $(grep -aoE 'LORVEX-DEVICE-ROOT:[^[:cntrl:]]*' "$installed/lib/liblorvex_emulator.a")"

# The install stands alone: no file of it names the build folder, and the
# device root is complete.
leaks=$(grep -rlaF -- "$build" "$installed")
[ -z "$leaks" ] || fail "installed files name the build folder: $leaks"
for f in share/lorvex/device-root/ebrmain/fonts/LiberationSerif.ttf share/lorvex/device-root/etc/device.cfg \
         share/lorvex/device-root/ebrmain/language/en.txt share/lorvex/device-root/mnt/ext1/system/config/global.cfg \
         include/lorvex.h include/lorvex_screens.h share/doc/lorvex/api/index.html share/doc/lorvex/api/lorvex_8h.html \
         share/lorvex/examples/CMakeLists.txt share/lorvex/template/CMakeLists.txt; do
  [ -s "$installed/$f" ] || fail "the install lacks $f"
done
for f in bin/lorvex_theme bin/lorvex_run share/lorvex/device-root/ebrmain/bin/lorvex_reader; do
  [ -x "$installed/$f" ] || fail "the install lacks the program $f"
done

# The prefix moves; programs are built against it where it is now.
prefix="$work/moved/sdk"
mkdir -p "$work/moved"
mv "$installed" "$prefix"
root="$prefix/share/lorvex/device-root"

mkdir -p "$work/hello"
awk '/^```c$/ { inside = 1; next } /^```$/ { if (inside) exit } inside' "$source_dir/README.md" >"$work/hello/hello.c"
grep -q 'LorvexMain' "$work/hello/hello.c" || fail "no C program found in README.md"
cmp -s "$work/hello/hello.c" "$source_dir/examples/hello/hello.c" || fail "examples/hello/hello.c is not the README's program"

# A C-only CMake project with the package alone; the package's checks are quiet.
cat >"$work/hello/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(hello C)
find_package(Lorvex REQUIRED)
add_executable(hello hello.c)
target_link_libraries(hello PRIVATE Lorvex::lorvex)
EOF
cmake -S "$work/hello" -B "$work/hello/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" \
  >"$work/cmake.log" 2>&1 || fail "configuring the C project failed"
if grep -E 'Checking for module|Found (PkgConfig|Freetype|JPEG|ZLIB|minizip|gtk)' "$work/cmake.log"; then
  fail "the CMake package's dependency checks are not quiet"
fi
cmake --build "$work/hello/build" >"$work/cmake-build.log" 2>&1 || fail "the C project did not build with the CMake package"
grep -q 'gtk-3.0' "$work/hello/build/CMakeFiles/hello.dir/flags.make" && fail "the CMake package gives GTK's include folders"

# And with pkg-config, whose cflags are lorvex.h's folder and the root alone.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
cflags=$(pkg-config --cflags lorvex) || fail "pkg-config knows no lorvex"
case "$cflags" in *gtk*|*glib*|*freetype*) fail "the .pc file gives other libraries' include folders: $cflags" ;; esac
cc -Wall -Wextra -Werror "$work/hello/hello.c" $(pkg-config --cflags --libs lorvex) -o "$work/hello/hello-pc" \
  >"$work/cc.log" 2>&1 || fail "hello.c did not build with pkg-config"

# lorvex.h: strict C99 and C11, and C++ (whose bitmaps' flexible pixel
# array -pedantic would refuse), without a warning; C89 gets one clear line.
echo '#include "lorvex.h"
int main(void) { return ScreenWidth() > 0 ? 0 : 1; }' >"$work/std.c"
for std in "cc -x c -std=c99 -pedantic" "cc -x c -std=c11 -pedantic" "c++ -x c++ -std=c++11" "c++ -x c++ -std=c++17"; do
  $std -Wall -Wextra -Werror -fsyntax-only $cflags "$work/std.c" >"$work/std.log" 2>&1 ||
    fail "lorvex.h does not compile with $std"
done
cc -std=c89 -pedantic -fsyntax-only $cflags "$work/std.c" >"$work/c89.log" 2>&1 && fail "lorvex.h compiled as C89"
head -n 3 "$work/c89.log" | grep -q 'lorvex.h needs C99 or later' || fail "C89 is not told what lorvex.h needs"

# Both programs run headless (the runner's variables) and open LiberationSerif
# from the moved prefix's root; nothing appears at the prefix's first place.
printf 'wait 500\nscreenshot greeting\nkey OK\nwait 500\nkey BACK\n' >"$work/hello.script"
for program in "$work/hello/build/hello" "$work/hello/hello-pc"; do
  rm -rf "$work/shots" && mkdir "$work/shots"
  (cd "$work" && LORVEX_TEST_SCRIPT="$work/hello.script" LORVEX_TEST_OUTPUT="$work/shots" \
    timeout 60 "$program" >"$work/out" 2>"$work/err") || fail "$(basename "$program") failed headless"
  grep -qx 'font Liberation Serif' "$work/out" || fail "$(basename "$program") did not open LiberationSerif from the moved root"
  grep -qx 'key 10' "$work/out" && grep -qx 'key 27' "$work/out" || fail "$(basename "$program") did not get OK and back"
  [ -s "$work/shots/greeting.pgm" ] && [ -s "$work/shots/updates.txt" ] || fail "$(basename "$program") wrote no screenshot or record"
  grep -q 'device root' "$work/err" && fail "$(basename "$program") found fault with the moved root"
  [ -e "$installed" ] && fail "$(basename "$program") made its prefix's first place again"
done

# The installed runner: the first run writes the references, the second
# matches them, a changed reference gives a difference picture.
run="$prefix/bin/lorvex_run"
"$run" --out "$work/run" --expect "$work/ref" "$work/hello.script" "$work/hello/hello-pc" >"$work/run1.log" 2>&1 &&
  fail "the runner passed without references"
[ -s "$work/ref/greeting.pgm" ] || fail "the runner wrote no reference"
"$run" --out "$work/run" --expect "$work/ref" "$work/hello.script" "$work/hello/hello-pc" >"$work/run2.log" 2>&1 ||
  fail "the runner's second run differs from the first"
grep -q '1 screenshot(s) match' "$work/run2.log" || fail "the runner did not compare"
perl -e 'open(my $f, "+<:raw", $ARGV[0]) or die; seek($f, -100, 2); print $f "\0" x 10; close($f)' "$work/ref/greeting.pgm"
"$run" --out "$work/run" --expect "$work/ref" "$work/hello.script" "$work/hello/hello-pc" >"$work/run3.log" 2>&1 &&
  fail "the runner passed a changed reference"
grep -q '10 pixel(s) differ' "$work/run3.log" || fail "the runner did not count the changed pixels"
[ -s "$work/run/greeting-diff.pgm" ] || fail "the runner wrote no difference picture"

# The installed examples build against the moved prefix and their headless
# tests match the pictures the source tree keeps.
cmake -S "$prefix/share/lorvex/examples" -B "$work/examples" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_FLAGS="-Werror" >"$work/examples.log" 2>&1 &&
  cmake --build "$work/examples" >>"$work/examples.log" 2>&1 || fail "the installed examples did not build"
ctest --test-dir "$work/examples" --output-on-failure >"$work/examples-test.log" 2>&1 ||
  fail "the installed examples' headless tests failed: $(cat "$work/examples-test.log")"

# The template project, copied out by sdk.sh: builds, and its test writes
# its first pictures, then matches them.
"$source_dir/scripts/sdk.sh" template "$work/mine" >"$work/template.log" 2>&1 || fail "sdk.sh template failed"
"$source_dir/scripts/sdk.sh" template "$work/mine" >>"$work/template.log" 2>&1 && fail "sdk.sh template wrote over a project"
cmake -S "$work/mine" -B "$work/mine/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="-Werror" \
  >>"$work/template.log" 2>&1 && cmake --build "$work/mine/build" >>"$work/template.log" 2>&1 ||
  fail "the template project did not build"
ctest --test-dir "$work/mine/build" >>"$work/template.log" 2>&1 && fail "the template's first test passed without pictures"
[ -s "$work/mine/tests/expected/counted.pgm" ] || fail "the template's first test wrote no pictures"
ctest --test-dir "$work/mine/build" --output-on-failure >>"$work/template.log" 2>&1 ||
  fail "the template's test does not match its own pictures"

# A prefix moved after the build: one line names the missing root, nothing
# is made there, and the program still ends.
mv "$prefix" "$work/again"
(cd "$work" && LORVEX_TEST_SCRIPT="$work/hello.script" LORVEX_TEST_OUTPUT="$work/shots" \
  timeout 60 "$work/hello/hello-pc" >"$work/out" 2>"$work/err")
[ "$(grep -c 'device root' "$work/err")" -eq 1 ] || fail "the missing root was not reported once"
grep -qF "the device root $root does not exist" "$work/err" || fail "the report does not name the missing root"
[ -e "$prefix" ] && fail "the program made the missing root again"
echo "PASS: installed and moved SDK, hello.c with the CMake package (C only) and pkg-config, run headless on the moved root, the runner's comparison, a missing root reported"

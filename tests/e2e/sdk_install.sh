#!/usr/bin/env bash
# sdk_install.sh: the SDK as a program developer meets it: installed to a
# temporary prefix, the README's hello.c built in a C-only CMake project and
# with pkg-config, both run in a window under Xvfb against the installed
# device root; nothing installed names the build folder.
# Usage: sdk_install.sh <build folder>. Exit 77 skips (no Xvfb/xdotool).
set -u
. "$(dirname "$0")/xvfb_session.bash"
build=${1:?usage: sdk_install.sh <build folder>}
build=$(cd "$build" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

skip_without Xvfb xdotool cc pkg-config perl

work=$(mktemp -d)
xvfb_pid= app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for f in "$work"/*.log "$work"/out "$work"/err; do [ -s "$f" ] && { echo "--- $f:"; tail -n 20 "$f"; }; done; exit 1; }

prefix="$work/sdk"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install failed"

# The install stands alone: no file of it names the build folder, and the
# device root is complete.
leaks=$(grep -rlaF -- "$build" "$prefix")
[ -z "$leaks" ] || fail "installed files name the build folder: $leaks"
root="$prefix/share/lorvex/device-root"
for f in ebrmain/fonts/LiberationSerif.ttf ebrmain/fonts/LiberationMono.ttf ebrmain/language/en.txt \
         ebrmain/language/keyboard/EN-RU-UA.kbd etc/device.cfg mnt/ext1/system/config/global.cfg \
         ebrmain/bin/lorvex_reader; do
  [ -s "$root/$f" ] || fail "the installed device root lacks $f"
done
[ -x "$root/ebrmain/bin/lorvex_reader" ] || fail "the installed book reader is not a program"

# The program of the README, word for word.
mkdir -p "$work/hello"
awk '/^```c$/ { inside = 1; next } /^```$/ { if (inside) exit } inside' "$source_dir/README.md" >"$work/hello/hello.c"
grep -q 'LorvexMain' "$work/hello/hello.c" || fail "no C program found in README.md"

# A C-only CMake project with the package alone.
cat >"$work/hello/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(hello C)
find_package(Lorvex REQUIRED)
add_executable(hello hello.c)
target_link_libraries(hello PRIVATE Lorvex::lorvex)
EOF
cmake -S "$work/hello" -B "$work/hello/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="-Wall -Werror" \
  >"$work/cmake.log" 2>&1 || fail "configuring the C project failed"
cmake --build "$work/hello/build" >"$work/cmake-build.log" 2>&1 || fail "the C project did not build with the CMake package"

# And with pkg-config.
flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs lorvex) || fail "pkg-config knows no lorvex"
cc -Wall -Werror "$work/hello/hello.c" $flags -o "$work/hello/hello-pc" >"$work/cc.log" 2>&1 ||
  fail "hello.c did not build with pkg-config"

# The programs look for the device root where it was installed.
for program in "$work/hello/build/hello" "$work/hello/hello-pc"; do
  grep -qaF -- "$root" "$program" || fail "$(basename "$program") does not name the installed device root"
done

start_xvfb || fail "Xvfb did not start"

# Each program opens its window, finds the installed fonts, gets OK and back
# as reader keys and ends cleanly.
for program in "$work/hello/build/hello" "$work/hello/hello-pc"; do
  : >"$work/out"
  (cd "$work" && exec "$program" >"$work/out" 2>"$work/err") &
  app_pid=$!
  find_window || fail "$(basename "$program"): no window"
  for _ in $(seq 50); do grep -q '^font ' "$work/out" && break; sleep 0.1; done
  grep -qx 'font Liberation Serif' "$work/out" || fail "$(basename "$program") did not open LiberationSerif from the installed root"
  focus_window
  sleep 0.3
  xdotool key --delay 150 Return F3
  expect_clean_exit "$app_pid" "the back key"
  app_pid=
  grep -qx 'key 10' "$work/out" || fail "$(basename "$program") got no KC_OK"
  grep -qx 'key 27' "$work/out" || fail "$(basename "$program") got no KC_BACK"
  for _ in $(seq 50); do xdotool search --name '^ Solvarinth$' >/dev/null 2>&1 || break; sleep 0.1; done
done
echo "PASS: installed SDK, hello.c with the CMake package (C only) and pkg-config, run on the installed root"

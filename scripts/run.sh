#!/usr/bin/env bash
# Sets up what running needs and starts the terminal in the emulator window;
# "run.sh gallery" starts the widget gallery instead. Only the program, the
# book reader it may start and the device root are built: no tests, no
# benchmarks.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=vantrel
case "${1:-}" in
  "") ;;
  gallery) program=lorvex_gallery ;;
  *) echo "usage: scripts/run.sh [gallery]" >&2; exit 2 ;;
esac
"$top/scripts/deps.sh" run
dir="$top/build/app"
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF \
  -DVANTREL_DOCS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)" --target "$program" lorvex_reader
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "$program needs a desktop display (DISPLAY is not set); start it from a desktop session or under Xvfb." >&2
  exit 1
fi
# The terminal keeps vantrel.ini and vantrel.log in the folder it starts in.
mkdir -p "$top/build/run"
cd "$top/build/run"
exec "$dir/$program"

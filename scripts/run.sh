#!/usr/bin/env bash
# Sets everything up and starts the terminal in the emulator window;
# "run.sh gallery" starts the widget gallery instead.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=vantrel
case "${1:-}" in
  "") ;;
  gallery) program=lorvex_gallery ;;
  *) echo "usage: scripts/run.sh [gallery]" >&2; exit 2 ;;
esac
"$top/scripts/deps.sh"
"$top/scripts/build.sh" "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "$program needs a desktop display (DISPLAY is not set); start it from a desktop session or under Xvfb." >&2
  exit 1
fi
# The terminal keeps vantrel.ini and vantrel.log in the folder it starts in.
mkdir -p "$top/build/run"
cd "$top/build/run"
exec "$top/build/$program"

#!/usr/bin/env bash
# Installs the Debian packages a job needs, only those that are missing
# (with sudo when not root):
#   deps.sh        everything: building, testing, measuring, fuzzing (CI)
#   deps.sh sdk    building and installing the SDK (scripts/sdk.sh)
#   deps.sh run    building and running the programs (scripts/run.sh)
set -euo pipefail
job=${1:-all}
# Building the runtime, its emulated reader and the programs.
build=(
  cmake g++ make pkg-config
  libfreetype-dev libjpeg62-turbo-dev zlib1g-dev libminizip-dev libgtk-3-dev libcairo2-dev
  fonts-liberation
  libvterm-dev # the terminal's screen mode: the VT engine that interprets escape sequences
  # the faces of the runtime's font fallback chain, laid into the device root
  fonts-dejavu-core fonts-noto-core fonts-droid-fallback fonts-symbola
  fonts-baekmuk # Korean: the syllables the Droid fallback face lacks
)
# The SDK's API reference, made from lorvex.h.
docs=(doxygen)
# Testing, measuring and fuzzing.
develop=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick bash coreutils
  clang libclang-rt-14-dev clang-format
  python3 # the window tests press the close button through Xlib with ctypes
  procps # pgrep: the menu's window test finds the shell and its command
  libjpeg-turbo-progs # djpeg, the reference of the JPEG benchmark
  libx11-dev libxtst-dev # the terminal benchmark types into st and xterm through XTest
  less # screen mode's tests run a real full-screen program
  stterm # the whole-program benchmark runs st beside the terminal
)
case "$job" in
  all) packages=("${build[@]}" "${docs[@]}" "${develop[@]}") ;;
  sdk) packages=("${build[@]}" "${docs[@]}") ;;
  run) packages=("${build[@]}") ;;
  *) echo "usage: scripts/deps.sh [all|sdk|run]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing
# (with sudo when not root).
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  libfreetype-dev libjpeg62-turbo-dev zlib1g-dev libminizip-dev libgtk-3-dev libcairo2-dev
  fonts-liberation
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick bash coreutils
  clang libclang-rt-14-dev clang-format
  python3 # the window tests press the close button through Xlib with ctypes
  procps # pgrep: the menu's window test finds the shell and its command
  libjpeg-turbo-progs # djpeg, the reference of the JPEG benchmark
  libvterm-dev # the terminal's screen mode: the VT engine that interprets escape sequences
  less # screen mode's tests run a real full-screen program
  stterm # the whole-program benchmark runs st beside the terminal
)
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

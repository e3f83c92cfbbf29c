#!/usr/bin/env bash
# Builds and installs the SDK (runtime, emulated device layer, lorvex.h, the
# CMake package, the pkg-config file, the API reference, the theme packer,
# the headless runner, the terminal and the emulated reader's device root),
# with only the packages that needs and without the tests and benchmarks;
# or copies the template project out to start a program of one's own:
#   sdk.sh PREFIX [build folder, default build/sdk]
#   sdk.sh template FOLDER
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = "template" ]; then
  dest=${2:?usage: sdk.sh template FOLDER}
  if [ -e "$dest" ] && [ -n "$(ls -A "$dest" 2>/dev/null)" ]; then
    echo "sdk.sh: $dest is not empty; the template goes into a new or empty folder" >&2
    exit 1
  fi
  mkdir -p "$dest"
  cp -R "$top/template/." "$dest/"
  echo "The template is in $dest: cmake -S $dest -B $dest/build -DCMAKE_PREFIX_PATH=PREFIX"
  exit 0
fi
prefix=${1:?usage: sdk.sh PREFIX [build folder] | sdk.sh template FOLDER}
dir=${2:-"$top/build/sdk"}
"$top/scripts/deps.sh" sdk
"$top/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF
cmake --install "$dir" --prefix "$prefix"

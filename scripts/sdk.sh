#!/usr/bin/env bash
# Builds and installs the SDK (runtime, emulated device layer, lorvex.h, the
# CMake package, the pkg-config file, the terminal and the emulated reader's
# device root) without the tests and benchmarks:
#   sdk.sh PREFIX [build folder, default build/sdk]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:?usage: sdk.sh PREFIX [build folder]}
dir=${2:-"$top/build/sdk"}
"$top/scripts/deps.sh"
"$top/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF
cmake --install "$dir" --prefix "$prefix"

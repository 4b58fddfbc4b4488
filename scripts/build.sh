#!/usr/bin/env bash
# Configures and builds every deliverable into build/stage (the program directory).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLQ_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw32.cmake" >/dev/null
fi
cmake --build "$build" -j"$(nproc)"

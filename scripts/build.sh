#!/usr/bin/env bash
# Configures and builds every deliverable into build/stage (the program directory).
# Uses the compiler cache when the machine has one (ccache, installed by setup.sh), its cache
# outside the clone, so that another clone on the same machine reuses it; CCACHE_DISABLE=1
# builds without it. A new build folder is configured without debug information (the suite
# needs none; TOLQ_DEBUG_INFO=ON keeps it).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLQ_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
# CI's build treats a warning as an error (TOLQ_WARNINGS_AS_ERRORS=ON or OFF sets it anywhere).
werror=${TOLQ_WARNINGS_AS_ERRORS:-$([ "${CI:-}" = true ] && echo ON || echo OFF)}
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw32.cmake" \
    -DTOLQ_DEBUG_INFO="${TOLQ_DEBUG_INFO:-OFF}" -DTOLQ_WARNINGS_AS_ERRORS="$werror" "${launcher[@]}" >/dev/null
fi
# Paths below the clone are hashed relative to it, so that clones in other folders share hits.
# Sources with the precompiled header are cached too.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top} CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
cmake --build "$build" -j"$(nproc)"

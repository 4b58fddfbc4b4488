#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Wine on a private display.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLQ_BUILD_DIR:-$top/build}
"$top/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure --timeout 300 -j"$(nproc)" "$@"

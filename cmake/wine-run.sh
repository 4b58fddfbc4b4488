#!/usr/bin/env bash
# Runs a Windows program under Wine on the build tree's private prefix and display.
# CTest uses this as the cross-compiling emulator; TOLQ_WINE_DIR names the state folder
# that "wine-env.sh start" prepared (prefix, display number).
set -eu
dir=${TOLQ_WINE_DIR:?TOLQ_WINE_DIR is not set}
export WINEPREFIX="$dir/prefix" WINEARCH=win32 WINEDEBUG=-all
DISPLAY=$(cat "$dir/display") || { echo "wine-run: no display; run wine-env.sh start first" >&2; exit 2; }
export DISPLAY
exec wine "$@"

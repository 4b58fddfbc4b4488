#!/usr/bin/env bash
# Runs a Windows program under Wine on the build tree's private prefix and display.
# CTest uses this as the cross-compiling emulator; TOLQ_WINE_DIR names the state folder
# that "wine-env.sh start" prepared (prefix, display number).
#
# The program's output goes through a file, shown when it ends: a Wine service the program
# happens to start (the desktop process, the crash debugger) inherits its output and may
# outlive it, and CTest would wait for such a process to close the output it reads.
set -eu
dir=${TOLQ_WINE_DIR:?TOLQ_WINE_DIR is not set}
export WINEPREFIX="$dir/prefix" WINEARCH=win32 WINEDEBUG=-all
# The German locale: ANSI code page 1252 and German common dialogs (as in wine-env.sh).
export LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8
DISPLAY=$(cat "$dir/display") || { echo "wine-run: no display; run wine-env.sh start first" >&2; exit 2; }
export DISPLAY
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'cat "$out"; rm -f "$out"' EXIT
trap 'exit 143' TERM INT
rc=0
wine "$@" >"$out" 2>&1 </dev/null || rc=$?
exit $rc

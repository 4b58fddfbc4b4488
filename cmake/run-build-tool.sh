#!/usr/bin/env bash
# Runs a Windows console program of the build under Wine, on a private prefix and display
# of its own (DIR), which is started for the run and stopped afterwards.
#   run-build-tool.sh DIR PROGRAM [ARGS...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mkdir -p "$1" && cd "$1" && pwd); shift
"$here/wine-env.sh" start "$dir" >/dev/null
rc=0
TOLQ_WINE_DIR=$dir "$here/wine-run.sh" "$@" || rc=$?
"$here/wine-env.sh" stop "$dir" >/dev/null
exit $rc

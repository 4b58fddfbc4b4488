#!/usr/bin/env bash
# Runs the register placing tool under Wine on the build tools' own prefix and display
# (DIR), with the staged COM servers registered there first, as on a user's machine. The
# registered prefix is kept as DIR/snapshot (before the tool runs), where the tests start from.
# The snapshot restarts the prefix's wineserver: DESKTOP_READY (tolq_desktop_ready) waits for
# the prefix's desktop before the tool makes its windows, however long that takes under load.
#   make-registers.sh DIR STAGE DESKTOP_READY PROGRAM [ARGS...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mkdir -p "$1" && cd "$1" && pwd); stage=$2; desktop_ready=$3; shift 3
"$here/wine-env.sh" start "$dir" >/dev/null
rc=0
{ "$here/wine-env.sh" register "$dir" "$stage" && "$here/wine-env.sh" snapshot "$dir" &&
  TOLQ_WINE_DIR=$dir "$here/wine-run.sh" "$desktop_ready" &&
  TOLQ_WINE_DIR=$dir "$here/wine-run.sh" "$@"; } || rc=$?
"$here/wine-env.sh" stop "$dir" >/dev/null
exit $rc

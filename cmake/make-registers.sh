#!/usr/bin/env bash
# Runs the register placing tool under Wine on the build tools' own prefix and display
# (DIR), with the staged COM servers registered there first, as on a user's machine. The
# registered prefix is kept as DIR/snapshot (before the tool runs), where the tests start from.
#   make-registers.sh DIR STAGE PROGRAM [ARGS...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mkdir -p "$1" && cd "$1" && pwd); stage=$2; shift 2
"$here/wine-env.sh" start "$dir" >/dev/null
rc=0
{ "$here/wine-env.sh" register "$dir" "$stage" && "$here/wine-env.sh" snapshot "$dir" &&
  TOLQ_WINE_DIR=$dir "$here/wine-run.sh" "$@"; } || rc=$?
"$here/wine-env.sh" stop "$dir" >/dev/null
exit $rc

#!/usr/bin/env bash
# A program on a display and in a prefix of its own, killed as CTest kills a program at its
# time-out (SIGKILL to it and to every process below it), leaves nothing behind that a later
# program could meet: no Xvfb, no wineserver, no Wine process and no folder.
#   own-prefix-cleanup.sh WINE_DIR PROGRAM
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
wine_dir=$(cd "$1" && pwd); program=$2
marker=$(mktemp -u "${TMPDIR:-/tmp}/tolq-hang.XXXXXX")
fail() { echo "own-prefix-cleanup: $*" >&2; exit 1; }

# Waits up to $1 seconds for the condition "$2" (a shell expression).
wait_for() {
  local seconds=$1; shift
  for _ in $(seq $((seconds * 5))); do eval "$1" && return 0; sleep 0.2; done
  return 1
}

TOLQ_WINE_DIR=$wine_dir TOLQ_OWN_DISPLAY=1 setsid "$here/wine-run.sh" "$program" "Z:$marker" >/dev/null 2>&1 &
runner=$!
wait_for 180 '[ -f "$marker" ]' || fail "the program did not start within 180 s"
rm -f "$marker"

own=
for folder in "$wine_dir"/own/*/; do
  [ "$(cat "$folder/owner" 2>/dev/null)" = "$runner" ] && own=${folder%/}
done
[ -n "$own" ] || fail "no folder of its own names the runner $runner"
xvfb=$(cat "$own/xvfb.pid")
server_dir=/tmp/.wine-$(id -u)/server-$(printf %x "$(stat -c %d "$own/prefix")")-$(printf %x "$(stat -c %i "$own/prefix")")
kill -0 "$xvfb" 2>/dev/null || fail "its Xvfb does not run"

# Processes that belong to the prefix: its wineserver (working in the server folder) and the
# Wine processes (with the prefix in their environment).
prefix_processes() {
  local p
  for p in $(pgrep -f 'wine|\.exe'); do
    if [ "$(readlink "/proc/$p/cwd" 2>/dev/null)" = "$server_dir" ] ||
       { tr '\0' '\n' <"/proc/$p/environ" | grep -qx "WINEPREFIX=$own/prefix"; } 2>/dev/null; then
      echo "$p"
    fi
  done
}
[ -n "$(prefix_processes)" ] || fail "no process of the prefix found while the program runs"

kill_tree() {
  local child
  kill -STOP "$1" 2>/dev/null || true
  for child in $(pgrep -P "$1"); do kill_tree "$child"; done
  kill -KILL "$1" 2>/dev/null || true
}
kill_tree "$runner"
{ wait "$runner"; } 2>/dev/null || true

wait_for 60 '[ ! -d "$own" ] && ! kill -0 "$xvfb" 2>/dev/null && [ -z "$(prefix_processes)" ]' || {
  [ -d "$own" ] && echo "left: the folder $own" >&2
  kill -0 "$xvfb" 2>/dev/null && echo "left: Xvfb $xvfb" >&2
  echo "left: processes $(prefix_processes)" >&2
  fail "the killed program left things behind"
}
echo "own-prefix-cleanup: the killed program left nothing behind"

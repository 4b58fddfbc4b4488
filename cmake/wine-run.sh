#!/usr/bin/env bash
# Runs a Windows program under Wine on the build tree's private prefix and display.
# CTest uses this as the cross-compiling emulator; TOLQ_WINE_DIR names the state folder
# that "wine-env.sh start" prepared (prefix, display number).
#
# With TOLQ_OWN_DISPLAY=1 the program gets a prefix and a display of its own instead (a copy
# of the registered prefix, see wine-env.sh own), which are ended and removed when it ends,
# however it ends: at its exit here, by the time-out below, or by a watcher outside the
# process tree if this script is killed.
# The program and the processes it starts see that folder as TOLQ_WINE_DIR.
#
# The program's output goes through a file, shown when it ends: a Wine service the program
# happens to start (the desktop process, the crash debugger) inherits its output and may
# outlive it, and CTest would wait for such a process to close the output it reads.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dir=${TOLQ_WINE_DIR:?TOLQ_WINE_DIR is not set}
own=
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
finish() {
  cat "$out"; rm -f "$out"
  if [ -n "$own" ]; then "$here/wine-env.sh" own-stop "$own"; fi
}
trap finish EXIT
trap 'exit 143' TERM INT

if [ "${TOLQ_OWN_DISPLAY:-0}" = 1 ]; then
  name=$(basename "$1"); name=${name%.exe}
  own=$("$here/wine-env.sh" own "$dir" "$name" $$) || exit 2
  setsid -f "$here/wine-env.sh" watch $$ "$own" >/dev/null 2>&1 </dev/null
  dir=$own
  export TOLQ_WINE_DIR=$own
fi

export WINEPREFIX="$dir/prefix" WINEARCH=win32 WINEDEBUG=-all
# The German locale: ANSI code page 1252 and German common dialogs (as in wine-env.sh).
export LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8
DISPLAY=$(cat "$dir/display") || { echo "wine-run: no display; run wine-env.sh start first" >&2; exit 2; }
export DISPLAY
rc=0
# A test program records its result before it ends (testing/framework/TestMain.cpp): under
# emulation and load Wine's server may kill a process with SIGKILL when its teardown after
# main() takes longer than the server waits for it. Such a kill, before the time-out below,
# does not change how the tests ended.
result=$(mktemp "${TMPDIR:-/tmp}/wine-result.XXXXXX")
rm -f "$result"
export TOLQ_RESULT_FILE="Z:$result"
# A prefix of its own has a desktop still to start: waited for before the program makes its
# first window (TOLQ_DESKTOP_READY names tolq_desktop_ready, see cmake/tools/DesktopReady.cpp).
# The waiting program stays, keeping the desktop, until own-stop ends the prefix's wineserver.
# On a heavily loaded machine the desktop process now and then never names its display driver;
# the prefix's wineserver is then ended, which ends every process of the prefix, and the
# desktop is started once more before the program is given up. TOLQ_DESKTOP_WAIT is the wait
# of one try, in seconds.
desktop_wait=${TOLQ_DESKTOP_WAIT:-150}
start_desktop() {
  local ready="$own/desktop.ready" waited=$SECONDS
  rm -f "$ready"
  wine "$TOLQ_DESKTOP_READY" "$desktop_wait" "$(printf 'Z:%s' "${ready//\//\\}")" >>"$own/desktop.log" 2>&1 </dev/null &
  keeper=$!
  while [ ! -e "$ready" ] && kill -0 "$keeper" 2>/dev/null && [ $((SECONDS - waited)) -lt $((desktop_wait + 60)) ]; do
    sleep 0.2
  done
  [ -e "$ready" ] && return 0
  kill "$keeper" 2>/dev/null || true
  wait "$keeper" || rc=$?
  return 1
}
if [ -n "$own" ] && [ -n "${TOLQ_DESKTOP_READY:-}" ]; then
  if ! start_desktop; then
    echo "wine-run: the desktop of the program's own prefix did not start; its wineserver is restarted" >>"$own/desktop.log"
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    wineserver -p >/dev/null 2>&1 || true
    rc=0
    if ! start_desktop; then
      cat "$own/desktop.log" >>"$out"
      echo "wine-run: the desktop of the program's own prefix did not start, twice" >>"$out"
      exit $(( rc ? rc : 1 ))
    fi
  fi
fi
# A test program ends itself after TOLQ_TEST_WATCHDOG seconds from its main(), naming the
# test it was in; if it has not ended somewhat later (the start of a process before main()
# takes seconds under load), it is ended here, while there is time to show its output before
# CTest's time-out (which kills this script and loses the output). The time this script
# spent before the program (a prefix and desktop of its own take long under load) counts
# against both.
limit=()
if [ -n "${TOLQ_TEST_WATCHDOG:-}" ]; then
  spent=$SECONDS
  if [ "$spent" -ge 30 ]; then
    echo "wine-run: the program started ${spent} s after this script (prefix, display, desktop)" >>"$out"
  fi
  TOLQ_TEST_WATCHDOG=$(( TOLQ_TEST_WATCHDOG - spent > 30 ? TOLQ_TEST_WATCHDOG - spent : 30 ))
  export TOLQ_TEST_WATCHDOG
  limit=(timeout -k 3 $((TOLQ_TEST_WATCHDOG + 25)))
fi
started=$(date +%s)
"${limit[@]}" wine "$@" >>"$out" 2>&1 </dev/null || rc=$?
if [ "$rc" = 124 ] && [ ${#limit[@]} -gt 0 ]; then
  echo "wine-run: ended after ${limit[3]} s, before the test's time-out" >>"$out"
fi
recorded=$(tr -d '\r\n' 2>/dev/null <"$result" || true)  # written in text mode: CR LF
rm -f "$result"
# A caller that judges a step by what the program recorded (not by Wine's exit status) names
# a file for it in TOLQ_KEEP_RESULT.
if [ -n "${TOLQ_KEEP_RESULT:-}" ] && [ -n "$recorded" ]; then
  printf '%s\n' "$recorded" >"$TOLQ_KEEP_RESULT"
fi
if [ "$rc" = 137 ] && [[ "$recorded" =~ ^[0-9]+$ ]] &&
   { [ ${#limit[@]} -eq 0 ] || [ $(( $(date +%s) - started )) -lt "${limit[3]}" ]; }; then
  echo "wine-run: killed while it ended, after its tests had ended with $recorded" >>"$out"
  rc=$recorded
fi
exit $rc

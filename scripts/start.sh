#!/usr/bin/env bash
# Installs what is missing, builds, registers the program directory in the build tree's
# Wine prefix and starts the development environment. Without a display of its own the
# program runs on the private Xvfb, and a screenshot is written after a few seconds.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLQ_BUILD_DIR:-$top/build}
program=${TOLQ_PROGRAM:-Tolqide.exe}
"$top/scripts/build.sh"
winedir=$build/wine
"$top/cmake/wine-env.sh" start "$winedir"
"$top/cmake/wine-env.sh" register "$winedir" "$build/stage"
if [ ! -f "$build/stage/$program" ]; then
  echo "start: $program is not part of this build yet" >&2
  exit 1
fi
export TOLQ_WINE_DIR=$winedir
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  # The German locale, as under the private display (cmake/wine-run.sh).
  exec env WINEPREFIX="$winedir/prefix" WINEARCH=win32 WINEDEBUG=-all LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 \
    wine "$build/stage/$program" "$@"
fi
cd "$build/stage"
"$top/cmake/wine-run.sh" "$build/stage/$program" "$@" &
running=$!
if [ -n "${TOLQ_VNC:-}" ]; then
  # The private display for a person without a desktop: a VNC server on localhost only, for as
  # long as the program runs.
  x11vnc -display "$(cat "$winedir/display")" -localhost -rfbport 5900 -nopw -forever -shared -quiet &
  vnc=$!
  echo "start: the program's display is served on localhost:5900 (VNC) until the program ends"
  wait "$running" || true
  kill "$vnc" 2>/dev/null || true
  "$top/cmake/wine-env.sh" stop "$winedir"
  exit 0
fi
sleep "${TOLQ_SCREENSHOT_DELAY:-15}"
shot=$build/screenshot.png
import -display "$(cat "$winedir/display")" -window root "$shot"
echo "start: screenshot $shot"
"$top/cmake/wine-env.sh" stop "$winedir"

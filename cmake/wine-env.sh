#!/usr/bin/env bash
# Private Wine environment of a build tree: one Xvfb display and one 32-bit prefix.
#   wine-env.sh start    DIR          start Xvfb (if not running) and create the prefix
#   wine-env.sh register DIR STAGE    register the staged COM servers, the run-time key and
#                                     the palette's standard registers
#   wine-env.sh stop     DIR          stop the wineserver and Xvfb
# The prefix is created under the display, before any other wine command, so that the
# wineserver it starts can open windows.
set -eu
cmd=$1; mkdir -p "$2"; dir=$(cd "$2" && pwd)
mkdir -p "$dir"
export WINEPREFIX="$dir/prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes its ANSI code page and the language of its own dialogs from the locale: the
# German one gives code page 1252 and German common dialogs (scripts/setup.sh makes it).
export LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8

# Wine's own output, and that of the services it leaves running, goes to a log: a process
# that keeps the caller's stdout open would make CTest wait for it.
log="$dir/wine.log"
winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

xvfb_alive() { [ -f "$dir/xvfb.pid" ] && kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null; }

start() {
  if ! xvfb_alive; then
    rm -f "$dir/display"
    exec 3> "$dir/displayfd"
    # The frame buffer is kept as an image file in DIR (Xvfb_screen0), so that tests can
    # take pictures of the whole display, with the windows of every process.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -fbdir "$dir" -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
    echo $! > "$dir/xvfb.pid"
    exec 3>&-
    for _ in $(seq 100); do [ -s "$dir/displayfd" ] && break; sleep 0.1; done
    [ -s "$dir/displayfd" ] || { echo "wine-env: Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
    echo ":$(head -n1 "$dir/displayfd")" > "$dir/display"
  fi
  export DISPLAY=$(cat "$dir/display")
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # On a heavily loaded machine a first boot is now and then killed before it ends; a
    # second boot of the same prefix finishes what the first began.
    wineboot -i >>"$log" 2>&1 || { sleep 2; wineboot -i >>"$log" 2>&1; }
  fi
  # Keep the wineserver alive between test programs: one start instead of one per test.
  wineserver -p >>"$log" 2>&1 || true
  # A program that crashes ends at once instead of waiting in Wine's debugger.
  wine reg delete "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug" /v Debugger /f \
    >>"$log" 2>&1 || true
  echo "wine-env: display $DISPLAY, prefix $WINEPREFIX"
}

register() {
  local stage=$1
  export DISPLAY=$(cat "$dir/display")
  while IFS= read -r dll; do
    [ -n "$dll" ] || continue
    wine regsvr32 /s "$(winpath "$dll")" >>"$log" 2>&1 || { echo "wine-env: regsvr32 failed for $dll" >&2; exit 1; }
  done < "$stage/register.lst"
  wine reg add "HKLM\\SOFTWARE\\Brantwick\\Tolq RTL\\Version 1.0" /v ModanDir /d "$(winpath "$stage")" /f \
    >>"$log" 2>&1
  standard_registers "$stage/standard-registers.lst"
}

# The standard registers: their count under the machine's settings key, their paths
# "Register<n>" in the user's settings section "Desktop".
standard_registers() {
  [ -f "$1" ] || return 0
  local root file n=0
  { IFS= read -r root
    while IFS= read -r file; do
      [ -n "$file" ] || continue
      n=$((n + 1))
      wine reg add "HKCU\\$root\\Desktop" /v "Register$n" /d "$(winpath "$file")" /f >>"$log" 2>&1 </dev/null
    done; } < "$1"
  wine reg add "HKLM\\$root\\Desktop" /v Register /t REG_DWORD /d "$n" /f >>"$log" 2>&1
}

stop() {
  if [ -f "$dir/display" ]; then DISPLAY=$(cat "$dir/display") wineserver -k 2>/dev/null || true; fi
  if xvfb_alive; then kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true; fi
  rm -f "$dir/xvfb.pid" "$dir/display"
}

case "$cmd" in
  start) start ;;
  register) register "$3" ;;
  stop) stop ;;
  *) echo "usage: wine-env.sh start|register|stop DIR [STAGE]" >&2; exit 2 ;;
esac

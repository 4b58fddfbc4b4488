#!/usr/bin/env bash
# Private Wine environments of a build tree: one Xvfb display and one 32-bit prefix in DIR,
# shared by the test programs, and a display and prefix of its own for a program that needs
# the screen, the keyboard focus or a registry to itself.
#   wine-env.sh start    DIR [FROM]   start Xvfb (if not running) and create the prefix; with
#                                     FROM, a registered prefix kept by "snapshot", the
#                                     prefix is a fresh copy of it and FROM is the snapshot
#   wine-env.sh register DIR STAGE    register the staged COM servers, the run-time key, the
#                                     programs' install keys and the palette's standard
#                                     registers (the lists of STAGE name its files relative
#                                     to it: a moved folder registers its own files)
#   wine-env.sh register-plan STAGE   print what "register" hands over: the servers' paths,
#                                     then the registry file it imports
#   wine-env.sh snapshot DIR          keep the prefix as it stands as DIR/snapshot, the
#                                     origin of every prefix of its own
#   wine-env.sh stop     DIR          stop the wineserver and Xvfb; end what programs with a
#                                     display of their own left behind (and say so: exit 1)
#   wine-env.sh own      DIR NAME PID make DIR/own/NAME.XXXX with a copy of the snapshot and
#                                     a display of its own for process PID; prints the folder
#   wine-env.sh own-stop OWN          end the wineserver and display of OWN and remove it
#   wine-env.sh watch    PID OWN      wait until process PID is gone, then own-stop OWN
# The prefix is created under the display, before any other wine command, so that the
# wineserver it starts can open windows.
set -eu
cmd=$1
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes its ANSI code page and the language of its own dialogs from the locale: the
# German one gives code page 1252 and German common dialogs (scripts/setup.sh makes it).
export LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8

winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

xvfb_alive() { [ -f "$1/xvfb.pid" ] && kill -0 "$(cat "$1/xvfb.pid")" 2>/dev/null; }

# Starts Xvfb for the folder $1 (display number in $1/display). The frame buffer is kept as
# an image file in the folder (Xvfb_screen0), so that tests can take pictures of the whole
# display, with the windows of every process.
start_xvfb() {
  local folder=$1
  rm -f "$folder/display" "$folder/displayfd"
  exec 3> "$folder/displayfd"
  setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -fbdir "$folder" -nolisten tcp -noreset \
    >"$folder/xvfb.log" 2>&1 </dev/null &
  echo $! > "$folder/xvfb.pid"
  exec 3>&-
  for _ in $(seq 300); do [ -s "$folder/displayfd" ] && break; sleep 0.1; done
  [ -s "$folder/displayfd" ] || { echo "wine-env: Xvfb did not start" >&2; cat "$folder/xvfb.log" >&2; return 1; }
  echo ":$(head -n1 "$folder/displayfd")" > "$folder/display"
}

# The wineserver of prefix $1 ends; its registry is written back before it goes.
end_wineserver() {
  WINEPREFIX=$1 wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX=$1 wineserver -w >/dev/null 2>&1 || true
}

start() {
  local dir=$1 from=${2:-}
  export WINEPREFIX="$dir/prefix"
  # Wine's own output, and that of the services it leaves running, goes to a log: a process
  # that keeps the caller's stdout open would make CTest wait for it.
  local log="$dir/wine.log"
  xvfb_alive "$dir" || start_xvfb "$dir"
  export DISPLAY=$(cat "$dir/display")
  if [ -n "$from" ] && [ -f "$from/system.reg" ]; then
    [ -d "$WINEPREFIX" ] && end_wineserver "$WINEPREFIX"
    rm -rf "$WINEPREFIX" "$dir/snapshot"
    cp -a "$from" "$WINEPREFIX"
    ln -s "$from" "$dir/snapshot"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # On a heavily loaded machine a first boot is now and then killed before it ends; a
    # second boot of the same prefix finishes what the first began.
    wineboot -i >>"$log" 2>&1 || { sleep 2; wineboot -i >>"$log" 2>&1; }
  fi
  # Keep the wineserver alive between test programs: one start instead of one per test.
  wineserver -p >>"$log" 2>&1 || true
  # Settings of the prefix, in one registry import (each Wine process start costs seconds
  # under the emulator):
  # - a program that crashes ends at once instead of waiting in Wine's debugger;
  # - Wine's plug-and-play bus drivers (HID and USB devices, which nothing here uses) stay
  #   unloaded: their device process polls for devices and takes a tenth of a core for as
  #   long as the prefix's wineserver lives, in every prefix at once;
  # - Wine's menu builder (desktop menu entries of the host) does not run at each start.
  local settings="$dir/prefix-settings.reg"
  cat > "$settings" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Debugger"=-

[HKEY_CURRENT_USER\Software\Wine\DllOverrides]
"winebus.sys"=""
"wineusb.sys"=""
"winehid.sys"=""
"winemenubuilder.exe"=""
REG
  wine regedit /S "$(winpath "$settings")" >>"$log" 2>&1 || true
  echo "wine-env: display $DISPLAY, prefix $WINEPREFIX"
}

# Every server in one regsvr32 run and every value in one registry import: each Wine process
# start costs seconds under the emulator. A failed run is repeated server by server, to name
# the one that failed.
register() {
  local dir=$1 stage=$2
  export WINEPREFIX="$dir/prefix" DISPLAY=$(cat "$dir/display")
  local log="$dir/wine.log" dll
  local servers=()
  while IFS= read -r dll; do
    servers+=("$dll")
  done < <(register_servers "$stage")
  if [ ${#servers[@]} -gt 0 ] && ! wine regsvr32 /s "${servers[@]}" >>"$log" 2>&1; then
    for dll in "${servers[@]}"; do
      wine regsvr32 /s "$dll" >>"$log" 2>&1 || { echo "wine-env: regsvr32 failed for $dll" >&2; exit 1; }
    done
  fi
  local values="$dir/register.reg"
  register_values "$stage" > "$values"
  wine regedit /S "$(winpath "$values")" >>"$log" 2>&1 || { echo "wine-env: the registry import failed" >&2; exit 1; }
}

# The lists of the program folder name its files relative to it, so that a copied or moved
# folder registers its own files; a line with an absolute path (older lists) stays as it is.
staged() { case $2 in /*) printf '%s' "$2" ;; *) printf '%s/%s' "$1" "$2" ;; esac; }

# The COM servers of program folder $1, one Windows path a line.
register_servers() {
  local stage=$1 dll
  [ -f "$stage/register.lst" ] || return 0
  while IFS= read -r dll; do
    [ -n "$dll" ] && printf '%s\n' "$(winpath "$(staged "$stage" "$dll")")"
  done < "$stage/register.lst"
  return 0
}

# The registry file that the register step imports for program folder $1.
register_values() {
  local stage=$1
  echo "REGEDIT4"
  echo
  echo "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brantwick\\Tolq RTL\\Version 1.0]"
  echo "\"ModanDir\"=\"$(regtext "$(winpath "$stage")")\""
  install_keys "$stage" "$stage/install-keys.lst"
  standard_registers "$stage" "$stage/standard-registers.lst"
}

# A text as a value of a registry file: backslashes and quotes escaped.
regtext() { local t=${1//\\/\\\\}; printf '%s' "${t//\"/\\\"}"; }

# The install keys of the staged programs (pairs of lines: the key below HKLM, the program):
# "Executable" is the command line that starts the program, its path in double quotes (the
# staged folder may hold blanks).
install_keys() {
  [ -f "$2" ] || return 0
  local stage=$1 key file
  while IFS= read -r key && IFS= read -r file; do
    [ -n "$key" ] || continue
    echo
    echo "[HKEY_LOCAL_MACHINE\\$key]"
    echo "\"Executable\"=\"$(regtext "\"$(winpath "$(staged "$stage" "$file")")\"")\""
  done < "$2"
}

# The standard registers: their count under the machine's settings key, their paths
# "Register<n>" in the user's settings section "Desktop" (lines of a registry file).
standard_registers() {
  [ -f "$2" ] || return 0
  local stage=$1 root file n=0
  { IFS= read -r root
    echo
    echo "[HKEY_CURRENT_USER\\$root\\Desktop]"
    while IFS= read -r file; do
      [ -n "$file" ] || continue
      n=$((n + 1))
      echo "\"Register$n\"=\"$(regtext "$(winpath "$(staged "$stage" "$file")")")\""
    done; } < "$2"
  echo
  echo "[HKEY_LOCAL_MACHINE\\$root\\Desktop]"
  printf '"Register"=dword:%08x\n' "$n"
}

# The snapshot is taken while no program runs in the prefix and after its wineserver wrote
# the registry back; the shared prefix goes on with a new wineserver.
snapshot() {
  local dir=$1
  export WINEPREFIX="$dir/prefix" DISPLAY=$(cat "$dir/display")
  end_wineserver "$WINEPREFIX"
  rm -rf "$dir/snapshot.new" "$dir/snapshot"
  cp -a "$WINEPREFIX/." "$dir/snapshot.new"
  mv "$dir/snapshot.new" "$dir/snapshot"
  wineserver -p >>"$dir/wine.log" 2>&1 || true
}

# A prefix and display of its own, for the program that wine-run.sh is about to start. The
# folder names its owner (the caller's process), so that what a killed owner left is found.
own() {
  local dir=$1 name=$2 owner=$3
  [ -d "$dir/snapshot" ] || { echo "wine-env: no snapshot in $dir; run the wine_start test first" >&2; exit 2; }
  mkdir -p "$dir/own"
  local folder
  folder=$(mktemp -d "$dir/own/$name.XXXX")
  echo "$owner" > "$folder/owner"
  mkdir "$folder/prefix"
  cp -a "$dir/snapshot/." "$folder/prefix"
  # Its wineserver lives as long as the folder (own-stop ends it): Wine's services and device
  # processes start once, not again after every gap between the program's processes.
  WINEPREFIX="$folder/prefix" wineserver -p >/dev/null 2>&1 || true
  # Drive letters the program needs: TOLQ_DRIVE_LINKS="q:=/folder|r:=/other".
  local link
  if [ -n "${TOLQ_DRIVE_LINKS:-}" ]; then
    IFS='|' read -ra links <<< "$TOLQ_DRIVE_LINKS"
    for link in "${links[@]}"; do ln -sfn "${link#*=}" "$folder/prefix/dosdevices/${link%%=*}"; done
  fi
  start_xvfb "$folder" >&2 || { own_stop "$folder"; exit 1; }
  echo "$folder"
}

own_stop() {
  local folder=$1
  [ -d "$folder" ] || return 0
  [ -d "$folder/prefix" ] && end_wineserver "$folder/prefix"
  if xvfb_alive "$folder"; then kill "$(cat "$folder/xvfb.pid")" 2>/dev/null || true; fi
  rm -rf "$folder"
}

# Runs detached from the owner's process tree, which a time-out kills as a whole.
watch() {
  local pid=$1 folder=$2
  while kill -0 "$pid" 2>/dev/null && [ -d "$folder" ]; do sleep 1; done
  own_stop "$folder"
}

# Folders of their own whose owner is gone: ended and removed. Prints their names.
reap() {
  local dir=$1 folder owner
  for folder in "$dir"/own/*/; do
    [ -d "$folder" ] || continue
    folder=${folder%/}
    owner=$(cat "$folder/owner" 2>/dev/null || echo 0)
    if [ "$owner" = 0 ] || ! kill -0 "$owner" 2>/dev/null; then
      echo "${folder##*/}"
      own_stop "$folder"
    fi
  done
}

stop() {
  local dir=$1
  if [ -f "$dir/display" ]; then
    DISPLAY=$(cat "$dir/display") WINEPREFIX="$dir/prefix" wineserver -k 2>/dev/null || true
  fi
  if xvfb_alive "$dir"; then kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true; fi
  rm -f "$dir/xvfb.pid" "$dir/display"
  # The watchers of killed programs end their folders within a few seconds; whatever is
  # left after that was left behind.
  for _ in $(seq 30); do
    compgen -G "$dir/own/*/" >/dev/null || break
    sleep 1
  done
  local left
  left=$(reap "$dir")
  if [ -n "$left" ]; then
    echo "wine-env: left behind by test programs (now ended): $left" >&2
    exit 1
  fi
}

case "$cmd" in
  start) d=$(mkdir -p "$2" && cd "$2" && pwd); start "$d" "${3:-}" ;;
  register) d=$(cd "$2" && pwd); register "$d" "$(cd "$3" && pwd)" ;;
  register-plan) stage=$(cd "$2" && pwd); register_servers "$stage"; register_values "$stage" ;;
  snapshot) d=$(cd "$2" && pwd); snapshot "$d" ;;
  stop) d=$(mkdir -p "$2" && cd "$2" && pwd); stop "$d" ;;
  own) d=$(cd "$2" && pwd); own "$d" "$3" "$4" ;;
  own-stop) own_stop "$2" ;;
  watch) watch "$2" "$3" ;;
  reap) d=$(mkdir -p "$2" && cd "$2" && pwd); reap "$d" >/dev/null ;;
  *) echo "usage: wine-env.sh start|register|register-plan|snapshot|stop|own|own-stop|watch|reap ..." >&2; exit 2 ;;
esac

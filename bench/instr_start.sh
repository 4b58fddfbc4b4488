#!/usr/bin/env bash
# Executed instructions of the development environment's start, from the process's first
# instruction to its frame shown, beside Wine's notepad to its window:
#   bench/instr_start.sh [--profile]
# Runs the staged Tolqide.exe under the instruction counter (bench/instr_tools.sh) on the bench
# prefix with the staged libraries registered; bench/start_watch.cpp ends the count once the
# window shows and closes the program. One start first, not counted, so that the counted one
# is a later start (the registration pass finds its records). Prints
#   ide_start_instr, notepad_start_instr   (millions)
#   ide_to_notepad_instr                   (ratio)
# --profile adds where the start's instructions go: by module, then by function of our
# modules (bench/instr_start_profile.py).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLQ_BUILD_DIR:-$top/build}
profile=0
[ "${1:-}" = --profile ] && profile=1

. "$top/bench/instr_wine.sh"

cmake --build "$build" --target start_watch >/dev/null
stage=$build/stage
[ -f "$stage/Tolqide.exe" ] || { echo "instr_start: $stage/Tolqide.exe is not built" >&2; exit 1; }

work=$(mktemp -d)
wine_dir=$build/wine-bench
"$top/cmake/wine-env.sh" start "$wine_dir" >/dev/null
trap '"$top/cmake/wine-env.sh" stop "$wine_dir"; rm -rf "$work"' EXIT
"$top/cmake/wine-env.sh" register "$wine_dir" "$stage" >/dev/null

frame_class=DRAVOLIN
notepad_class=Notepad

# count NAME CLASS PROGRAM: counts PROGRAM's start to its window of CLASS; prints the count.
count() {
  local name=$1 class=$2 program=$3 stop=$work/$1.stop watcher counter emulator
  rm -f "$stop"
  TOLQ_WINE_DIR=$wine_dir "$top/cmake/wine-run.sh" "$build/bench/start_watch.exe" "$class" "Z:${stop//\//\\}" \
    >"$work/$name.watch" 2>&1 &
  watcher=$!
  instr_options="all=on,stop=$stop" instr_wine_count "$wine_dir" "$work/$name.counts" "$work/$name.log" "$program" &
  counter=$!
  # The emulated process's memory map once the count has ended: where Wine's own Unix
  # libraries lie, for the profile.
  while [ ! -f "$stop" ] && kill -0 "$counter" 2>/dev/null; do sleep 0.2; done
  emulator=$(pgrep -f "out=$work/$name.counts" | head -n1 || true)
  [ -z "$emulator" ] || cp "/proc/$emulator/maps" "$work/$name.maps" 2>/dev/null || true
  # A program ended hard once its count is written (Wine ends a process this way at times
  # while it closes) has still been counted.
  wait "$counter" 2>/dev/null || [ -f "$stop" ] || return 1
  wait "$watcher" || { cat "$work/$name.watch" >&2; return 1; }
  [ -f "$stop" ] || { echo "instr_start: $name's window never showed" >&2; return 1; }
  instr_window "$work/$name.counts" 0
}

ide=$stage/Tolqide.exe
count warmup "$frame_class" "$ide" >/dev/null
ide_count=$(count ide "$frame_class" "$ide")
notepad_count=$(count notepad "$notepad_class" "C:\\windows\\system32\\notepad.exe")
awk -v i="$ide_count" -v n="$notepad_count" 'BEGIN {
  printf "ide_start_instr %.1f Minstructions\nnotepad_start_instr %.1f Minstructions\n", i / 1e6, n / 1e6
  printf "ide_to_notepad_instr %.2f ratio\n", i / n }'

if [ "$profile" = 1 ]; then
  python3 "$top/bench/instr_start_profile.py" "$work/ide.counts" "$work/ide.log" "$ide" "$work/ide.maps"
fi

# Running a Windows program of the build under the instruction counter, sourced by the
# bench/instr_*.sh scripts:
#   instr_wine_count WINE_DIR COUNTS LOG PROGRAM [ARGS...]
# runs PROGRAM with Wine's 32-bit loader started directly under the counting emulator
# (bench/instr_tools.sh), on the prefix and display that "wine-env.sh start WINE_DIR"
# prepared, with TOLQ_INSTR_MARKS set (bench/InstrMarks.h). The counter's windows go to
# COUNTS, the program's output to LOG.out and Wine's trace of the loaded modules (for
# bench/instr_profile.py) to LOG. Sourcing it builds the counter once (bench/instr_tools.sh)
# and sets $instr_cache to its folder; needs $top, the source tree.
# $instr_options, when set, adds options of the counter (bench/insncount.c), such as
# "all=on,stop=FILE".

instr_cache=$("$top/bench/instr_tools.sh" | tail -n1)

# Wine's 32-bit loader, from the installed package's file list.
instr_wine_loader() {
  local loader
  loader=$(dpkg -L wine32:i386 | while read -r f; do
    [ "${f##*/}" = wine ] && [ -f "$f" ] && [ -x "$f" ] && { echo "$f"; break; }; done)
  [ -n "$loader" ] || { echo "instr: Wine's 32-bit loader not found (wine32:i386)" >&2; return 1; }
  echo "$loader"
}

instr_wine_count() {
  local wine_dir=$1 counts=$2 log=$3 loader
  shift 3
  loader=$(instr_wine_loader) || return 1
  (
    export WINEPREFIX="$wine_dir/prefix" WINEARCH=win32 WINEDEBUG=-all,+loaddll DISPLAY
    export LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8
    DISPLAY=$(cat "$wine_dir/display")
    # The loader would otherwise re-start itself through the system's emulator.
    TOLQ_INSTR_MARKS=1 WINELOADERNOEXEC=1 "$instr_cache/qemu-i386" \
      -plugin "$instr_cache/libinsncount.so,out=$counts${instr_options:+,$instr_options}" "$loader" "$@" >"$log.out" 2>"$log"
  ) || { cat "$log.out" "$log" >&2; return 1; }
}

# The count of window W in COUNTS.
instr_window() {
  awk -v w="$2" '$1 == "window" && $2 == w { v = $3 } END { print v + 0 }' "$1"
}

#!/usr/bin/env bash
# Executed instructions of each load of bench/scale_bench.cpp, for tenfold steps of every count
# a file controls (elements, connections, levels, formats, names of a format):
#   bench/instr_scale.sh
# Runs scale_bench once per size under the instruction counter (bench/instr_tools.sh builds it
# once into ~/.cache/tolq-instr) with Wine's 32-bit loader started directly, and prints
#   <name>_instr <count>            one line per load, in the bench's order
#   <family>_ratio <a> <b> ...      each tenfold step's count over the one before (10 = linear)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLQ_BUILD_DIR:-$top/build}
cache=$("$top/bench/instr_tools.sh" | tail -n1)
emu=$cache/qemu-i386
plugin=$cache/libinsncount.so

if [ ! -f "$build/CMakeCache.txt" ]; then
  "$top/scripts/setup.sh"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw32.cmake" >/dev/null
fi
cmake --build "$build" --target scale_bench >/dev/null

work=$(mktemp -d)
wine_dir=$build/wine-bench
"$top/cmake/wine-env.sh" start "$wine_dir" >/dev/null
trap '"$top/cmake/wine-env.sh" stop "$wine_dir"; rm -rf "$work"' EXIT

# Wine's 32-bit loader, from the installed package's file list.
loader=$(dpkg -L wine32:i386 | while read -r f; do
  [ "${f##*/}" = wine ] && [ -f "$f" ] && [ -x "$f" ] && { echo "$f"; break; }; done)
[ -n "$loader" ] || { echo "instr_scale: Wine's 32-bit loader not found (wine32:i386)" >&2; exit 1; }

(
  export WINEPREFIX="$wine_dir/prefix" WINEARCH=win32 WINEDEBUG=-all DISPLAY
  DISPLAY=$(cat "$wine_dir/display")
  # The loader would otherwise re-start itself through the system's emulator.
  TOLQ_INSTR_MARKS=1 WINELOADERNOEXEC=1 "$emu" -plugin "$plugin,out=$work/bench.counts" \
    "$loader" "$build/bench/scale_bench.exe" once >"$work/bench.out" 2>"$work/bench.err"
) || { cat "$work/bench.err" >&2; exit 1; }

# The n-th marked load's name (the program's lines end in CR LF) with the n-th count of
# window 0; then each family of three steps (named by the name without its size) with its
# ratios.
awk '{ sub(/\r$/, "") }
     NR == FNR { if ($1 == "marked_load") names[++n] = $2; next }
     $1 == "window" && $2 == 0 { counts[++c] = $3 }
     END {
       if (n != c) { printf "instr_scale: %d loads named, %d counted\n", n, c > "/dev/stderr"; exit 1 }
       for (i = 1; i <= n; ++i) printf "%s_instr %.0f\n", names[i], counts[i]
       for (i = 1; i + 2 <= n; i += 3) {
         family = names[i]; sub(/[0-9]+k?$/, "", family)
         printf "%s_ratio %.1f %.1f\n", family, counts[i + 1] / counts[i], counts[i + 2] / counts[i + 1]
       }
     }' "$work/bench.out" "$work/bench.counts"

#!/usr/bin/env bash
# Executed instructions of each load of bench/scale_bench.cpp, for tenfold steps of every count
# a file controls (elements, connections, levels, formats, names of a format):
#   bench/instr_scale.sh
# Runs scale_bench once per size under the instruction counter (bench/instr_tools.sh builds it
# once into ~/.cache/tolq-instr) with Wine's 32-bit loader started directly, and prints
#   <name>_instr <count> instructions     one line per load, in the bench's order
#   <family>_10x_ratio <r> ratio           the second size's count over the first's (10 = linear)
#   <family>_100x_ratio <r> ratio          the third size's count over the second's
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLQ_BUILD_DIR:-$top/build}
. "$top/bench/instr_wine.sh"

if [ ! -f "$build/CMakeCache.txt" ]; then
  "$top/scripts/setup.sh"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw32.cmake" >/dev/null
fi
cmake --build "$build" --target scale_bench >/dev/null

work=$(mktemp -d)
wine_dir=$build/wine-bench
"$top/cmake/wine-env.sh" start "$wine_dir" >/dev/null
trap '"$top/cmake/wine-env.sh" stop "$wine_dir"; rm -rf "$work"' EXIT

instr_wine_count "$wine_dir" "$work/bench.counts" "$work/bench" "$build/bench/scale_bench.exe" once

# The n-th marked load's name (the program's lines end in CR LF) with the n-th count of
# window 0; then each family of three steps (named by the name without its size) with its
# ratios.
awk '{ sub(/\r$/, "") }
     NR == FNR { if ($1 == "marked_load") names[++n] = $2; next }
     $1 == "window" && $2 == 0 { counts[++c] = $3 }
     END {
       if (n != c) { printf "instr_scale: %d loads named, %d counted\n", n, c > "/dev/stderr"; exit 1 }
       for (i = 1; i <= n; ++i) printf "%s_instr %.0f instructions\n", names[i], counts[i]
       for (i = 1; i + 2 <= n; i += 3) {
         family = names[i]; sub(/[0-9]+k?$/, "", family)
         printf "%s_10x_ratio %.1f ratio\n%s_100x_ratio %.1f ratio\n", family, counts[i + 1] / counts[i], family, counts[i + 2] / counts[i + 1]
       }
     }' "$work/bench.out" "$work/bench.counts"

#!/usr/bin/env bash
# Executed instructions of the editor's paste and delete of 1,000, 4,000 and 10,000 components:
#   bench/instr_edit.sh [--profile]
# Runs edit_bench (bench/edit_bench.cpp) under the instruction counter (bench/instr_tools.sh)
# on the bench prefix with the staged libraries registered, and prints
#   paste_1k_instr, paste_4k_instr, paste_10k_instr,
#   delete_1k_instr, delete_4k_instr, delete_10k_instr                 (millions)
#   paste_4k_to_1k_instr, delete_4k_to_1k_instr                       (4 = linear growth)
#   paste_10k_to_1k_instr, delete_10k_to_1k_instr                     (10 = linear growth)
# --profile adds, by function, what grows faster than linearly from 1k to 4k and from 1k to
# 10k (the larger count less four or ten times the 1k count, in instructions; paste, then
# delete).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLQ_BUILD_DIR:-$top/build}
profile=0
[ "${1:-}" = --profile ] && profile=1

. "$top/bench/instr_wine.sh"

if [ ! -f "$build/CMakeCache.txt" ]; then
  "$top/scripts/setup.sh"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw32.cmake" >/dev/null
fi
cmake --build "$build" --target edit_bench TolqEngine >/dev/null

work=$(mktemp -d)
wine_dir=$build/wine-bench
"$top/cmake/wine-env.sh" start "$wine_dir" >/dev/null
trap '"$top/cmake/wine-env.sh" stop "$wine_dir"; rm -rf "$work"' EXIT
"$top/cmake/wine-env.sh" register "$wine_dir" "$build/stage" >/dev/null

exe=$build/bench/edit_bench.exe
TOLQ_STAGE_DIR=$build/stage instr_wine_count "$wine_dir" "$work/edit.counts" "$work/edit.log" "$exe"
# Windows of edit_bench: paste 1k, paste 4k, delete 1k, delete 4k, paste 10k, delete 10k.
awk -v p1="$(instr_window "$work/edit.counts" 0)" -v p4="$(instr_window "$work/edit.counts" 1)" \
    -v d1="$(instr_window "$work/edit.counts" 2)" -v d4="$(instr_window "$work/edit.counts" 3)" \
    -v p10="$(instr_window "$work/edit.counts" 4)" -v d10="$(instr_window "$work/edit.counts" 5)" 'BEGIN {
  printf "paste_1k_instr %.1f Minstructions\npaste_4k_instr %.1f Minstructions\n", p1 / 1e6, p4 / 1e6
  printf "paste_10k_instr %.1f Minstructions\n", p10 / 1e6
  printf "delete_1k_instr %.1f Minstructions\ndelete_4k_instr %.1f Minstructions\n", d1 / 1e6, d4 / 1e6
  printf "delete_10k_instr %.1f Minstructions\n", d10 / 1e6
  printf "paste_4k_to_1k_instr %.2f ratio\ndelete_4k_to_1k_instr %.2f ratio\n", p4 / p1, d4 / d1
  printf "paste_10k_to_1k_instr %.2f ratio\ndelete_10k_to_1k_instr %.2f ratio\n", p10 / p1, d10 / d1 }'

if [ "$profile" = 1 ]; then
  echo "-- paste: 4k less 4 x 1k"
  python3 "$top/bench/instr_profile.py" "$work/edit.counts" "$work/edit.log" "$exe" 1 0 1 4
  echo "-- delete: 4k less 4 x 1k"
  python3 "$top/bench/instr_profile.py" "$work/edit.counts" "$work/edit.log" "$exe" 1 2 3 4
  echo "-- paste: 10k less 10 x 1k"
  python3 "$top/bench/instr_profile.py" "$work/edit.counts" "$work/edit.log" "$exe" 1 0 4 10
  echo "-- delete: 10k less 10 x 1k"
  python3 "$top/bench/instr_profile.py" "$work/edit.counts" "$work/edit.log" "$exe" 1 2 5 10
fi

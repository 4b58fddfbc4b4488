#!/usr/bin/env bash
# Executed instructions per message hop, ours beside Pure Data's, on one instruction set:
#   bench/instr.sh [N] [PD_N] [--profile]
# Runs route_bench (bench/route_bench.cpp) under the instruction counter (bench/instr_tools.sh
# builds it once into ~/.cache/tolq-instr) with Wine's 32-bit loader started directly, and
# Pure Data's i386 build (unpacked from the distribution's package, not installed) on the
# same chain. Per hop = (count at K=20 - count at K=5) / (15 * N). Prints
#   route_instr_per_hop       engine + the recording test element (COM only)
#   component_instr_per_hop   engine + the sample library's plain element (framework)
#   fanout_instr_per_target   the plain elements, each output wired to four inputs (per
#                             delivered input)
#   crossing_instr_per_hop    the plain elements, each inside a component of its own
#   pd_instr_per_hop          Pure Data [+ 1]
# their ratios (fan-out and crossing also to the plain hop), and wall ns/hop of an ordinary
# run for reference. --profile adds the blocks of the component chain by function
# (instructions per hop).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLQ_BUILD_DIR:-$top/build}
profile=0
args=()
for a in "$@"; do
  if [ "$a" = --profile ]; then profile=1; else args+=("$a"); fi
done
n=${args[0]:-20000}
pd_n=${args[1]:-200000}
hops=$(( (20 - 5) ))
fanout_targets=4  # inputs per output in route_bench's fan-out chain

cache=$("$top/bench/instr_tools.sh" | tail -n1)
emu=$cache/qemu-i386
plugin=$cache/libinsncount.so

if [ ! -f "$build/CMakeCache.txt" ]; then
  "$top/scripts/setup.sh"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw32.cmake" >/dev/null
fi
cmake --build "$build" --target route_bench >/dev/null

work=$(mktemp -d)
wine_dir=$build/wine-bench
"$top/cmake/wine-env.sh" start "$wine_dir" >/dev/null
trap '"$top/cmake/wine-env.sh" stop "$wine_dir"; rm -rf "$work"' EXIT

# Wine's 32-bit loader, from the installed package's file list.
loader=$(dpkg -L wine32:i386 | while read -r f; do
  [ "${f##*/}" = wine ] && [ -f "$f" ] && [ -x "$f" ] && { echo "$f"; break; }; done)
[ -n "$loader" ] || { echo "instr: Wine's 32-bit loader not found (wine32:i386)" >&2; exit 1; }

# ---- ours -------------------------------------------------------------------------------
bench_exe=$build/bench/route_bench.exe
(
  export WINEPREFIX="$wine_dir/prefix" WINEARCH=win32 WINEDEBUG=-all,+loaddll DISPLAY
  DISPLAY=$(cat "$wine_dir/display")
  # The loader would otherwise re-start itself through the system's emulator.
  TOLQ_INSTR_MARKS=1 WINELOADERNOEXEC=1 "$emu" -plugin "$plugin,out=$work/bench.counts" \
    "$loader" "$bench_exe" "$n" >"$work/bench.out" 2>"$work/bench.err"
) || { cat "$work/bench.err" >&2; exit 1; }
window() { awk -v w="$1" '$1 == "window" && $2 == w { v = $3 } END { print v + 0 }' "$work/bench.counts"; }
per_hop() { awk -v a="$1" -v b="$2" -v h="$3" 'BEGIN { printf "%.1f", (b - a) / h }'; }
route=$(per_hop "$(window 0)" "$(window 1)" $((hops * n)))
component=$(per_hop "$(window 2)" "$(window 3)" $((hops * n)))
fanout=$(per_hop "$(window 4)" "$(window 5)" $((hops * n * fanout_targets)))
crossing=$(per_hop "$(window 6)" "$(window 7)" $((hops * n)))

# ---- Pure Data --------------------------------------------------------------------------
pd_root=$cache/pd
if [ ! -d "$pd_root/usr" ]; then
  mkdir -p "$cache/pd-debs" && rm -f "$cache/pd-debs"/*.deb
  # Its libraries that the 32-bit Wine does not bring along.
  (cd "$cache/pd-debs" && apt-get -q download puredata-core:i386 libportaudio2:i386 >/dev/null)
  for deb in "$cache/pd-debs"/*.deb; do dpkg -x "$deb" "$pd_root.tmp"; done
  mv "$pd_root.tmp" "$pd_root"
fi
pd_bin=$(find "$pd_root" -type f -name pd -perm -u+x | head -n1)
pd_count() {
  "$top/bench/pd_chain.sh" patch "$1" "$pd_n" "$work/pd$1.pd"
  "$emu" -plugin "$plugin,all=on,out=$work/pd$1.counts" -E LD_LIBRARY_PATH="$pd_root/usr/lib/i386-linux-gnu" \
    "$pd_bin" -nogui -noaudio -nomidi -batch -open "$work/pd$1.pd" >/dev/null 2>&1
  awk '$1 == "window" { print $3 }' "$work/pd$1.counts"
}
pd=$(per_hop "$(pd_count 5)" "$(pd_count 20)" $((hops * pd_n)))

echo "route_instr_per_hop $route instructions"
echo "component_instr_per_hop $component instructions"
echo "fanout_instr_per_target $fanout instructions"
echo "crossing_instr_per_hop $crossing instructions"
echo "pd_instr_per_hop $pd instructions"
awk -v r="$route" -v c="$component" -v f="$fanout" -v x="$crossing" -v p="$pd" 'BEGIN {
  printf "route_to_pd_ratio %.2f ratio\ncomponent_to_pd_ratio %.2f ratio\n", r / p, c / p
  printf "fanout_to_component_ratio %.2f ratio\ncrossing_to_component_ratio %.2f ratio\n", f / c, x / c }'
echo "(N=$n, Pd N=$pd_n; counted by bench/insncount.c under $(basename "$emu") of the distribution's qemu source)"

# Wall time of an ordinary run, for reference only: the emulator distorts it unevenly.
TOLQ_WINE_DIR=$wine_dir "$top/cmake/wine-run.sh" "$bench_exe" "$n" | grep ns_per_hop || true
if command -v pd >/dev/null; then "$top/bench/pd_chain.sh" time 20 "$pd_n"; fi

if [ "$profile" = 1 ]; then
  python3 "$top/bench/instr_profile.py" "$work/bench.counts" "$work/bench.err" "$bench_exe" \
    $((hops * n)) 2 3
fi

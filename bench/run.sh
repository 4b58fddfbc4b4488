#!/usr/bin/env bash
# Builds and runs the engine's benchmarks under Wine: bench/run.sh [N]
# Prints route_ns_per_hop and component_ns_per_hop (route_bench), Pure Data's figure for the
# same chain when pd is installed (bench/pd_chain.sh; apt-get install puredata-core), then the
# load figures of tenfold steps of every count a file controls (scale_bench: elements,
# connections, levels, formats; bench/instr_scale.sh counts them in instructions), the text functions
# over 1 MB against std::string (text_bench), the array components against plain C++
# copies (array_bench), the paints of the process-visualisation components against plain
# GDI (pview_bench), the formula engine against plain C++ (formula_bench), then the
# editor's paste and delete of 1k and 4k components (edit_bench), the debug window's
# value reports (watch_bench), the time a built program takes to show its first window
# (app_start), the development environment's start with and without the registration
# library and against Wine's notepad (ide_start), the libraries its registration pass loads
# (registration_pass), and the database library's reading of 100,000 rows against a plain ODBC
# loop on the test databases of cmake/db-test-env.sh and through a table display in a diagram
# (db_fetch_bench). Wall times under an
# emulator compare badly with anything: bench/instr.sh counts instructions instead.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLQ_BUILD_DIR:-$top/build}
n=${1:-100000}
if [ ! -f "$build/CMakeCache.txt" ]; then
  "$top/scripts/setup.sh"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw32.cmake" >/dev/null
fi
cmake --build "$build" --target route_bench scale_bench text_bench array_bench pview_bench formula_bench edit_bench app_start ide_start registration_pass watch_bench db_fetch_bench >/dev/null
wine_dir=$build/wine-bench
"$top/cmake/wine-env.sh" start "$wine_dir" >/dev/null
db_dir=$build/db-bench
trap '"$top/cmake/db-test-env.sh" stop "$db_dir"; "$top/cmake/wine-env.sh" stop "$wine_dir"' EXIT
TOLQ_WINE_DIR=$wine_dir "$top/cmake/wine-run.sh" "$build/bench/route_bench.exe" "$n"
if command -v pd >/dev/null; then
  "$top/bench/pd_chain.sh" time 20 "$n"
else
  echo "pd: not installed (apt-get install puredata-core)"
fi
TOLQ_WINE_DIR=$wine_dir "$top/cmake/wine-run.sh" "$build/bench/scale_bench.exe"
TOLQ_WINE_DIR=$wine_dir "$top/cmake/wine-run.sh" "$build/bench/text_bench.exe"
TOLQ_WINE_DIR=$wine_dir "$top/cmake/wine-run.sh" "$build/bench/array_bench.exe"
TOLQ_WINE_DIR=$wine_dir "$top/cmake/wine-run.sh" "$build/bench/pview_bench.exe"
TOLQ_WINE_DIR=$wine_dir "$top/cmake/wine-run.sh" "$build/bench/watch_bench.exe"
TOLQ_WINE_DIR=$wine_dir "$top/cmake/wine-run.sh" "$build/bench/formula_bench.exe"
"$top/cmake/wine-env.sh" register "$wine_dir" "$build/stage" >/dev/null
TOLQ_WINE_DIR=$wine_dir TOLQ_STAGE_DIR=$build/stage "$top/cmake/wine-run.sh" "$build/bench/edit_bench.exe"
TOLQ_WINE_DIR=$wine_dir TOLQ_STAGE_DIR=$build/stage "$top/cmake/wine-run.sh" "$build/bench/app_start.exe"
TOLQ_WINE_DIR=$wine_dir TOLQ_STAGE_DIR=$build/stage "$top/cmake/wine-run.sh" "$build/bench/ide_start.exe"
TOLQ_WINE_DIR=$wine_dir TOLQ_STAGE_DIR=$build/stage "$top/cmake/wine-run.sh" "$build/bench/registration_pass.exe"
"$top/cmake/db-test-env.sh" start "$db_dir" db_fetch_bench >/dev/null
ODBCSYSINI=$db_dir/db_fetch_bench TOLQ_DB_PASSWORD_FILE=$db_dir/pg.pw TOLQ_WINE_DIR=$wine_dir \
  TOLQ_STAGE_DIR=$build/stage "$top/cmake/wine-run.sh" "$build/bench/db_fetch_bench.exe"

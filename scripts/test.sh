#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Wine on private displays.
# After CTest's summary: the cores and test jobs, the build's wall time, the tests' wall time and the ten slowest test
# programs (from CTest's own record of this run), then one plain count line.
set -eu -o pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLQ_BUILD_DIR:-$top/build}
started=$(date +%s)
"$top/scripts/build.sh"
built=$(date +%s)
# Most programs wait on the emulated Wine more than they compute: twice as many as there are
# cores keep the cores busy.
jobs=${TOLQ_TEST_JOBS:-$(( $(nproc) * 2 ))}
log="$build/Testing/ctest-output.log"
mkdir -p "$build/Testing"
rc=0
ctest --test-dir "$build" --output-on-failure --timeout 300 -j"$jobs" "$@" | tee "$log" || rc=$?
ended=$(date +%s)
echo "machine: $(nproc) cores, $jobs test programs at once"
echo "build: $((built - started)) s wall"
echo "tests: $((ended - built)) s wall"
# CTest's result lines: "  12/80 Test  #7: name ....   Passed   12.34 sec".
awk '/ Test +#[0-9]+: / { for (i = 1; i <= NF; i++) if ($i == "sec") printf "%s %d\n", $4, $(i - 1) }' "$log" |
  sort -k2,2nr | head -n 10 | awk '{ printf "%s%s %d s", (NR > 1 ? ", " : "slowest: "), $1, $2 } END { print "" }'
awk '/tests passed, [0-9]+ tests? failed out of/ { failed = $4; total = $NF }
     END { if (total != "") printf "ctest: %d passed, %d failed\n", total - failed, failed }' "$log"
exit $rc

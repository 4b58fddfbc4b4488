#!/usr/bin/env bash
# Pure Data's figure for the same chain as route_bench: [until] drives N values through
# [f 0] and a chain of K [+ 1] objects, then Pd quits.
#   pd_chain.sh patch K N FILE   writes the patch
#   pd_chain.sh time K N         runs it with the installed pd and prints pd_ns_per_hop
#                                (wall time over N·K hops; needs puredata-core)
set -eu
write_patch() {
  local k=$1 n=$2 out=$3 i
  {
    echo "#N canvas 0 0 450 300 12;"
    echo "#X obj 10 10 loadbang;"          # 0
    echo "#X obj 10 40 t b b b;"           # 1: right first: start the clock, run, report
    echo "#X obj 10 70 realtime;"          # 2
    echo "#X msg 10 100 $n;"               # 3
    echo "#X obj 10 130 until;"            # 4
    echo "#X obj 10 160 f 0;"              # 5
    for ((i = 0; i < k; i++)); do echo "#X obj 10 $((190 + i * 20)) + 1;"; done  # 6 .. 5+k
    echo "#X obj 200 70 print elapsed_ms;" # 6+k
    echo "#X msg 200 130 \\; pd quit;"     # 7+k
    echo "#X connect 0 0 1 0;"
    echo "#X connect 1 2 2 0;"             # clock start
    echo "#X connect 1 1 3 0;"             # N -> until
    echo "#X connect 3 0 4 0;"
    echo "#X connect 4 0 5 0;"
    echo "#X connect 5 0 6 0;"
    for ((i = 0; i < k - 1; i++)); do echo "#X connect $((6 + i)) 0 $((7 + i)) 0;"; done
    echo "#X connect 1 0 2 1;"             # clock stop
    echo "#X connect 2 0 $((6 + k)) 0;"
    echo "#X connect 1 0 $((7 + k)) 0;"
  } >"$out"
}
case ${1:-} in
  patch) write_patch "$2" "$3" "$4" ;;
  time)
    k=$2 n=$3
    d=$(mktemp -d); trap 'rm -rf "$d"' EXIT
    write_patch "$k" "$n" "$d/chain.pd"
    ms=$(pd -nogui -noaudio -nomidi -batch -open "$d/chain.pd" 2>&1 | sed -n 's/^elapsed_ms: //p')
    awk -v ms="$ms" -v n="$n" -v k="$k" 'BEGIN { printf "pd_ns_per_hop %.2f ns\n", ms * 1e6 / (n * k) }' ;;
  *) echo "usage: $0 patch K N FILE | time K N" >&2; exit 2 ;;
esac

#!/usr/bin/env bash
# Server memory per signed-in connection: resident memory with FEW and with MANY signed-in
# connections (bench_devserver_load's ping phase), the difference divided by MANY - FEW.
# BASE=path/to/other/devserver runs that server too, interleaved, as the baseline
# (for example a build of an earlier commit); medians of RUNS runs.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-10}
FEW=${FEW:-500}
MANY=${MANY:-2000}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCH=ON >/dev/null
cmake --build build --target devserver bench_devserver_load -j4 >/dev/null
servers=(build/devserver/devserver)
[ -n "${BASE:-}" ] && servers=("$BASE" "${servers[@]}")
rss() {
  build/bench/bench_devserver_load --server "$1" --data devserver/data --connections "$2" \
    --ping-seconds 1 --ping-only 1 | sed -n 's/.*at start of pings \([0-9]*\) KiB.*/\1/p'
}
declare -A per
for _ in $(seq "$RUNS"); do
  for s in "${servers[@]}"; do
    a=$(rss "$s" "$FEW")
    b=$(rss "$s" "$MANY")
    per[$s]+="$(awk -v a="$a" -v b="$b" -v n=$((MANY - FEW)) 'BEGIN {printf "%.2f", (b - a) / n}') "
  done
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{x[NR]=$1} END {print x[int((NR+1)/2)]}'; }
first=""
for s in "${servers[@]}"; do
  m=$(median <<<"${per[$s]}")
  [ -z "$first" ] && first=$m
  printf "%s: %s KiB per signed-in connection (ratio %.2f to the first; runs %s)\n" "$s" "$m" \
    "$(awk -v a="$m" -v b="$first" 'BEGIN {print a / b}')" "${per[$s]}"
done

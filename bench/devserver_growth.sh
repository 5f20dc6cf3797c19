#!/usr/bin/env bash
# The server's cost against the size of its history: databases of 0, 10k, 100k and 1M
# results of this week (a tenth as many players), filled once through the store's own code
# by bench_devserver_signin and reused (copied) by every run. Two curves, each on one core
# (0) and on two (0,1):
#  - sign-in until its last reply, new guests and existing accounts, ratio to the empty
#    database (bench_devserver_signin, servers taken in turn, median of ROUNDS rounds);
#  - MATCHES classic matches at once (--fast bots): message p99 on an in-memory database
#    (the baseline) and on a file copied from each filled one, RUNS interleaved runs.
# SIZES=0,10000,100000,1000000 RUNS=10 ROUNDS=11 MATCHES=2500
set -euo pipefail
cd "$(dirname "$0")/.."
SIZES=${SIZES:-0,10000,100000,1000000}
RUNS=${RUNS:-10}
ROUNDS=${ROUNDS:-11}
MATCHES=${MATCHES:-2500}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCH=ON >/dev/null
cmake --build build --target devserver bench_devserver_signin bench_devserver_matches -j3 >/dev/null
cores=$(nproc)
tool="2-$((cores - 1))"
[ "$cores" -le 2 ] && tool="0-$((cores - 1))"
db() { echo "/tmp/bench_devserver_signin_$1.db"; }  # where bench_devserver_signin fills
IFS=, read -ra sizes <<<"$SIZES"
for cpus in 0 0,1; do
  echo "== sign-in, server on cpu $cpus"
  taskset -c "$tool" build/bench/bench_devserver_signin --server build/devserver/devserver \
    --data devserver/data --cpu "$cpus" --sizes "$SIZES" --rounds "$ROUNDS" --reuse
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{x[NR]=$1} END {print x[int((NR+1)/2)]}'; }
declare -A p99s
kinds=(memory "${sizes[@]}")
for cpus in 0 0,1; do
  for run in $(seq "$RUNS"); do
    for kind in "${kinds[@]}"; do
      args=(--db memory)
      [ "$kind" != memory ] && args=(--db-from "$(db "$kind")")
      out=$(build/bench/bench_devserver_matches --server build/devserver/devserver \
        --matches "$MATCHES" --cores "$cpus" --spread-ms 1 "${args[@]}" || true)
      grep -q " 0 failed" <<<"$out" || echo "run $run $kind on $cpus: some matches failed" >&2
      p99s[$cpus,$kind]+="$(sed -n 's/^all rounds: p99 \([0-9.]*\) ms/\1/p' <<<"$out") "
    done
  done
  echo "== $MATCHES classic matches at once, server on cpu $cpus, message p99," \
    "median of $RUNS interleaved runs"
  base=$(median <<<"${p99s[$cpus,memory]}")
  for kind in "${kinds[@]}"; do
    m=$(median <<<"${p99s[$cpus,$kind]}")
    label=$kind
    [ "$kind" != memory ] && label="file, $kind results"
    printf "%-22s p99 %7.2f ms  ratio to memory %5.2f  (runs: %s)\n" "$label" "$m" \
      "$(awk -v a="$m" -v b="$base" 'BEGIN {print a / b}')" "${p99s[$cpus,$kind]}"
  done
done

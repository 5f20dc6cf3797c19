#!/usr/bin/env bash
# Match capacity on one core: N classic matches at once (--fast bots), the server pinned to
# core 0, run interleaved against an in-memory database (the baseline), a fresh database
# file, and (with FILLED=path) a copy of a filled file such as the sign-in benchmark's.
# Prints the median over RUNS of each run's message p99 and its ratio to the baseline.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-10}
MATCHES=${MATCHES:-2500}
FILLED=${FILLED:-}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCH=ON >/dev/null
cmake --build build --target devserver bench_devserver_matches -j4 >/dev/null
kinds=(memory file)
[ -n "$FILLED" ] && kinds+=(filled)
declare -A p99s cpus
for run in $(seq "$RUNS"); do
  for kind in "${kinds[@]}"; do
    args=(--db "$kind")
    [ "$kind" = filled ] && args=(--db-from "$FILLED")
    out=$(build/bench/bench_devserver_matches --server build/devserver/devserver \
      --matches "$MATCHES" --cores 0 --spread-ms 1 "${args[@]}" || true)
    p=$(sed -n 's/^all rounds: p99 \([0-9.]*\) ms/\1/p' <<<"$out")
    c=$(sed -n 's/.*(\([0-9]*\)% of one core).*/\1/p' <<<"$out")
    grep -q " 0 failed" <<<"$out" || echo "run $run $kind: some matches failed" >&2
    p99s[$kind]+="$p "
    cpus[$kind]+="$c "
  done
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
base=$(median <<<"${p99s[memory]}")
echo "$MATCHES matches at once, server on core 0, median of $RUNS interleaved runs"
for kind in "${kinds[@]}"; do
  m=$(median <<<"${p99s[$kind]}")
  c=$(median <<<"${cpus[$kind]}")
  printf "%-8s message p99 %7.2f ms  ratio %5.2f  server CPU %s%% of one core  (runs: %s)\n" \
    "$kind" "$m" "$(awk -v a="$m" -v b="$base" 'BEGIN {print a / b}')" "$c" "${p99s[$kind]}"
done

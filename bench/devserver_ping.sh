#!/usr/bin/env bash
# Ping at CONNECTIONS signed-in connections, each sending its next Ping at its Pong, against
# the reference server and against a minimal epoll server speaking the same framing
# (bench/echo_server.cpp, the baseline), taken in turn RUNS times, on one core (0) and on
# two (0,1); the load tool runs on the other cores. Prints the medians of throughput and
# Ping-to-Pong p99 and their ratios to the baseline's.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-10}
CONNECTIONS=${CONNECTIONS:-1000}
SECONDS_PER_RUN=${SECONDS_PER_RUN:-5}
# The load tool's threads: one cannot keep the baseline busy; with more, the wake-ups of idle
# load threads dominate the baseline's cost.
CLIENT_THREADS=${CLIENT_THREADS:-2}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCH=ON >/dev/null
cmake --build build --target devserver bench_devserver_load bench_echo_server -j3 >/dev/null
cores=$(nproc)
tool="2-$((cores - 1))"
[ "$cores" -le 2 ] && tool="0-$((cores - 1))"
declare -A servers=([echo]=build/bench/bench_echo_server [devserver]=build/devserver/devserver)
declare -A tput p99
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{x[NR]=$1} END {print x[int((NR+1)/2)]}'; }
for cpus in 0 0,1; do
  for run in $(seq "$RUNS"); do
    for kind in echo devserver; do
      out=$(taskset -c "$tool" build/bench/bench_devserver_load --server "${servers[$kind]}" \
        --data devserver/data --cpus "$cpus" --connections "$CONNECTIONS" --interval 0 \
        --ping-seconds "$SECONDS_PER_RUN" --client-threads "$CLIENT_THREADS" --ping-only 1)
      grep -q "(0 failed)" <<<"$out" || echo "run $run $kind on $cpus: some connections failed" >&2
      tput[$kind,$cpus]+="$(sed -n 's/.*throughput: \([0-9]*\) pongs.*/\1/p' <<<"$out") "
      p99[$kind,$cpus]+="$(sed -n 's/.* p99 \([0-9.]*\) ms .*/\1/p' <<<"$out") "
    done
  done
done
echo "Ping at $CONNECTIONS connections, next Ping at each Pong, ${SECONDS_PER_RUN} s a run," \
  "median of $RUNS interleaved runs"
for cpus in 0 0,1; do
  bt=$(median <<<"${tput[echo,$cpus]}")
  bp=$(median <<<"${p99[echo,$cpus]}")
  for kind in echo devserver; do
    t=$(median <<<"${tput[$kind,$cpus]}")
    p=$(median <<<"${p99[$kind,$cpus]}")
    printf "server on cpu %-4s %-10s %8s pongs/s (ratio %.2f)  p99 %7s ms (ratio %.2f)\n" \
      "$cpus" "$kind" "$t" "$(awk -v a="$t" -v b="$bt" 'BEGIN {print a / b}')" "$p" \
      "$(awk -v a="$p" -v b="$bp" 'BEGIN {print a / b}')"
    echo "    runs: throughput ${tput[$kind,$cpus]}; p99 ${p99[$kind,$cpus]}"
  done
done

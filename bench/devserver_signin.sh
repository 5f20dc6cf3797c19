#!/usr/bin/env bash
# Builds the server and the sign-in benchmark, then times sign-in against the size of the
# database: every server pinned to one core (0), the benchmark to the others. Extra
# arguments go to the tool (--sizes 0,10000,100000,1000000 --rounds 11 --reuse).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCH=ON >/dev/null
cmake --build build --target devserver bench_devserver_signin -j4 >/dev/null
cores=$(nproc)
others="1-$((cores - 1))"
[ "$cores" -le 1 ] && others="0"
exec taskset -c "$others" build/bench/bench_devserver_signin --server build/devserver/devserver \
  --data devserver/data --cpu 0 "$@"

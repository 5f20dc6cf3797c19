#!/usr/bin/env bash
# Builds the server and the load tool, then measures on loopback: the server pinned
# to two cores (0,1), the load tool to the others. Extra arguments go to the tool.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCH=ON >/dev/null
cmake --build build --target devserver bench_devserver_load -j8 >/dev/null
cores=$(nproc)
others="2-$((cores - 1))"
[ "$cores" -le 2 ] && others="0-$((cores - 1))"
exec taskset -c "$others" build/bench/bench_devserver_load --server build/devserver/devserver \
  --data devserver/data --cpus 0,1 "$@"

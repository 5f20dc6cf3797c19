#!/usr/bin/env bash
# CPU of the loading screen's 2-second hold in the SDL window (from the moment the bar is
# full and the status says so until the menu answers the driver; the menu is built in
# that time too) against a bare SDL2 program animating one line at 60 frames a second
# for the same 2 seconds (bench/bare_sdl.cpp hold), interleaved RUNS times under one
# private Xvfb with a local reference server. Process CPU of all threads, from
# /proc/PID/task/*/schedstat; the median of the runs and the ratio.
#   bench/loading_hold.sh [RUNS]   (taskset -c 0,1 bench/loading_hold.sh: on two cores)
# CLIENT=path runs another client build (an older one, to compare) against the same baseline.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
RUNS=${1:-10}
CLIENT=${CLIENT:-$BUILD/client}
READY="آماده‌ای!"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" --target client devserver bench_bare_sdl -j3 >/dev/null
source bench/window_lib.sh
tmp=$(mktemp -d)
XVFB_PID="" SERVER_PID=""
trap 'kill $XVFB_PID $SERVER_PID 2>/dev/null || true; rm -rf "$tmp"' EXIT
start_xvfb
start_devserver "$BUILD" "$tmp/devserver.log"
port=$PORT

# CPU nanoseconds of every thread of a process so far.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d", s}'; }

# One client from a fresh install: milliseconds of CPU over the hold.
one_hold() {
  local dir="$tmp/data$1" line pid c0 c1
  rm -rf "$dir"
  coproc CLIENT { exec "$CLIENT" --server "127.0.0.1:$port" --data-dir "$dir" --drive - 2>/dev/null; }
  pid=$CLIENT_PID
  while true; do
    echo "text Canvas/Status" >&"${CLIENT[1]}"
    read -r line <&"${CLIENT[0]}"
    case "$line" in
      ok | error:*) continue ;;  # no text yet, or no loading screen yet
    esac
    read -r _ <&"${CLIENT[0]}"  # its ok
    [ "$line" = "$READY" ] && break
  done
  c0=$(cpu_ns "$pid")
  echo "until Canvas/Tabs 20" >&"${CLIENT[1]}"
  read -r line <&"${CLIENT[0]}"
  c1=$(cpu_ns "$pid")
  echo quit >&"${CLIENT[1]}"
  wait "$pid" 2>/dev/null || true
  awk -v a="$c0" -v b="$c1" 'BEGIN {printf "%.1f", (b - a) / 1e6}'
}

bare=() hold=()
for i in $(seq "$RUNS"); do
  bare+=("$("$BUILD"/bench/bench_bare_sdl 120 hold | sed -n 's/^bare hold: process cpu \([0-9.]*\) ms.*/\1/p')")
  hold+=("$(one_hold "$i")")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mb=$(median "${bare[@]}") mh=$(median "${hold[@]}")
echo "median of $RUNS interleaved runs (bare ${bare[*]} ms; hold ${hold[*]} ms)"
awk -v b="$mb" -v h="$mh" 'BEGIN {
  printf "bare SDL2, 2 s animated at 60 Hz: process cpu %.1f ms\n", b
  printf "loading hold (2 s):               process cpu %.1f ms (%.2fx bare)\n", h, h / b
}'

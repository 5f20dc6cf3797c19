#!/usr/bin/env bash
# CPU use of a windowed program under Xvfb, as a percentage of one core, measured from
# outside over a fixed window after a warm-up.
#   bench/idle_cpu.sh [-s SECONDS] [-w WARMUP] [-- COMMAND ARGS...]
#   bench/idle_cpu.sh --client [-n RUNS] [-s SECONDS]
# Without a command it measures bench_engine_idle twice: idle (a frame shown once, the
# loop only waiting for input) and --redraw (the same frame presented 60 times a second).
# --client measures, interleaved RUNS times (default 10): the bare SDL2 program waiting
# for input after one frame, the same waking 60 times a second without drawing, and the
# client at its menu against a devserver of this build (normal timing), and prints each
# one's median and the client's ratio to the 60 Hz waker. CPU is every thread's run time
# from /proc (schedstat, nanoseconds). For two cores: taskset -c 0,1 bench/idle_cpu.sh --client
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/window_lib.sh

seconds=10
warmup=2
client=0
runs=10
while [ $# -gt 0 ]; do
  case "$1" in
    -s) seconds=$2; shift 2 ;;
    -w) warmup=$2; shift 2 ;;
    -n) runs=$2; shift 2 ;;
    --client) client=1; shift ;;
    --) shift; break ;;
    *) echo "usage: $0 [-s SECONDS] [-w WARMUP] [-- COMMAND ARGS...] | --client [-n RUNS] [-s SECONDS]" >&2; exit 2 ;;
  esac
done

build=${BUILD_DIR:-build}
if [ "$client" = 1 ]; then
  cmake -S . -B "$build" -DBUILD_BENCH=ON >/dev/null
  cmake --build "$build" --target bench_bare_sdl client devserver >/dev/null
elif [ $# -eq 0 ]; then
  cmake -S . -B "$build" -DBUILD_BENCH=ON >/dev/null  # benchmarks are off unless asked for
  cmake --build "$build" --target bench_engine_idle >/dev/null
fi
tick=$(getconf CLK_TCK)

# A private X server unless one is given; it goes away with this script.
xvfb_pid=""
server_pid=""
work=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$work" ] && rm -rf "$work"
  true
}
trap cleanup EXIT
if [ -z "${IDLE_CPU_DISPLAY:-}" ]; then
  start_xvfb 1280x1024x24
  xvfb_pid=$XVFB_PID
else
  export DISPLAY=$IDLE_CPU_DISPLAY
fi

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() {
  local label=$1; shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$warmup"
  if ! kill -0 "$pid" 2>/dev/null; then echo "$label: the program exited during warm-up" >&2; return 1; fi
  local c0 x0 t0 c1 x1 t1
  c0=$(cpu_ticks "$pid"); x0=$( [ -n "$xvfb_pid" ] && cpu_ticks "$xvfb_pid" || echo 0 ); t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(cpu_ticks "$pid"); x1=$( [ -n "$xvfb_pid" ] && cpu_ticks "$xvfb_pid" || echo 0 ); t1=$(date +%s.%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v l="$label" -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v t0="$t0" -v t1="$t1" -v hz="$tick" \
    'BEGIN { w = t1 - t0; printf "%s: %.2f%% of one core over %.1f s (X server %.2f%%)\n", l, 100 * c / hz / w, w, 100 * x / hz / w }'
}

# Run time of every thread of a process so far, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f\n", s}'; }

# Percent of one core a command uses over $seconds after WARMUP seconds; sets pct.
sample() {
  local wait=$1; shift
  "$@" >"${out:-/dev/null}" 2>&1 &
  local pid=$!
  sleep "$wait"
  if ! kill -0 "$pid" 2>/dev/null; then echo "$1: exited during warm-up" >&2; return 1; fi
  local c0 t0 c1 t1
  c0=$(cpu_ns "$pid"); t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(cpu_ns "$pid"); t1=$(date +%s.%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pct=$(awk -v c=$((c1 - c0)) -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.3f", 100 * c / 1e9 / (t1 - t0) }')
}

median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

if [ "$client" = 1 ]; then
  work=$(mktemp -d)
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "$build/devserver/devserver" --dev --listen "127.0.0.1:$port" --db "$work/dev.db" \
    --data devserver/data >"$work/devserver.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
  long=$((seconds + 30))
  bare_idle="" bare_wake="" menu=""
  echo "cpus: $(nproc) ($(taskset -pc $$ | sed 's/.*: //')); $runs runs of $seconds s each"
  for i in $(seq "$runs"); do
    sample 1.5 "$build/bench/bench_bare_sdl" --idle "$long"; bare_idle="$bare_idle $pct"
    sample 1.5 "$build/bench/bench_bare_sdl" --wake60 "$long"; bare_wake="$bare_wake $pct"
    # The loading screen holds two seconds, then sign-in: the menu is idle well before 8 s.
    # The driver only says which scene it reached, then waits (a timed wait keeps no frames).
    printf 'until Canvas/Tabs 15\nscene\nwait 1000\n' >"$work/menu.drive"
    out="$work/client$i.out" sample 8 "$build/client" --server "127.0.0.1:$port" \
      --data-dir "$work/client$i" --device-id "idle-bench-$i" --size 540x960 \
      --drive "$work/menu.drive"; menu="$menu $pct"
    echo "run $i: bare idle $(echo "$bare_idle" | awk '{print $NF}')%, bare 60 Hz $(echo "$bare_wake" | awk '{print $NF}')%, client menu $(echo "$menu" | awk '{print $NF}')%"
  done
  mi=$(echo "$bare_idle" | median); mw=$(echo "$bare_wake" | median); mc=$(echo "$menu" | median)
  echo "median % of one core: bare SDL2 idle $mi, bare SDL2 waking 60 Hz $mw, client at the menu $mc"
  awk -v c="$mc" -v w="$mw" -v i="$mi" 'BEGIN {
    printf "client / bare 60 Hz waker: %.2fx; client - bare idle: %.3f points\n", (w > 0 ? c / w : 0), c - i }'
  for i in $(seq "$runs"); do
    grep -q '^Menu 2$' "$work/client$i.out" || echo "run $i: the client was not at the menu (see its output)" >&2
  done
elif [ $# -gt 0 ]; then
  measure "$(basename "$1")" "$@"
else
  long=$((warmup + seconds + 30))
  measure "idle" "$build/bench/bench_engine_idle" --seconds "$long"
  measure "redraw every frame" "$build/bench/bench_engine_idle" --redraw --seconds "$long"
fi

#!/usr/bin/env bash
# CPU use of a windowed program under Xvfb, as a percentage of one core, measured from
# outside over a fixed window after a warm-up.
#   bench/idle_cpu.sh [-s SECONDS] [-w WARMUP] [-- COMMAND ARGS...]
# Without a command it measures bench_engine_idle twice: idle (a frame shown once, the
# loop only waiting for input) and --redraw (the same frame presented 60 times a second).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=10
warmup=2
while [ $# -gt 0 ]; do
  case "$1" in
    -s) seconds=$2; shift 2 ;;
    -w) warmup=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "usage: $0 [-s SECONDS] [-w WARMUP] [-- COMMAND ARGS...]" >&2; exit 2 ;;
  esac
done

build=${BUILD_DIR:-build}
if [ $# -eq 0 ]; then
  cmake -S . -B "$build" -DBUILD_BENCH=ON >/dev/null  # benchmarks are off unless asked for
  cmake --build "$build" --target bench_engine_idle >/dev/null
fi
tick=$(getconf CLK_TCK)

# A private X server unless one is given; it goes away with this script.
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${IDLE_CPU_DISPLAY:-}" ]; then
  n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  export DISPLAY=":$n"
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

if [ $# -gt 0 ]; then
  measure "$(basename "$1")" "$@"
else
  long=$((warmup + seconds + 30))
  measure "idle" "$build/bench/bench_engine_idle" --seconds "$long"
  measure "redraw every frame" "$build/bench/bench_engine_idle" --redraw --seconds "$long"
fi

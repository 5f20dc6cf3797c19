#!/usr/bin/env bash
# Start-up and resident memory of the client against the bare SDL2 program
# (bench/bare_sdl.cpp --ready: a 540x960 window, one SDL_ttf line, one present), both
# built here and run interleaved RUNS times under one private Xvfb against a local
# reference server:
#   window start-up: process start until the menu answers the driver, minus the loading
#     screen's 2-second hold, against process start until the bare program's first present;
#   memory: resident set one second after that, client in the menu against the bare window;
#   headless start-up of the client (no baseline: the target is an absolute one).
# The window runs twice: with the renderer the client picks on this machine, and with
# --renderer gpu; the bare program runs twice too: accelerated (the baseline) and with
# --software (SDL's software renderer, what the client's software path stands on).
# Medians and ratios. For 2 cores run it as `taskset -c 0,1 bench/startup_vs_bare.sh`
# (everything it starts inherits the cores).
# With BASE=DIR (another build folder of the client, e.g. an older commit's) that client
# also runs interleaved, against the same bare program, for a before/after in one run.
#   bench/startup_vs_bare.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-10}
HOLD_MS=2000
BUILD=${BUILD:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" --target client devserver bench_bare_sdl -j3 >/dev/null

source bench/window_lib.sh
tmp=$(mktemp -d)
XVFB_PID="" SERVER_PID=""
trap 'kill $SERVER_PID $XVFB_PID 2>/dev/null || true; rm -rf "$tmp"' EXIT
start_xvfb
start_devserver "$BUILD" "$tmp/devserver.log"
port=$PORT

now_ms() { echo $(($(date +%s%N) / 1000000)); }
rss_mb() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

# Prints "<ms to menu> <RSS MB one second later>"; the first argument is the run's number,
# the second "headless" or "window".
client_run() {
  local dir="$tmp/data$1-$2" args=() start end line rss=0
  [ "$2" = headless ] && args=(--headless)
  start=$(now_ms)
  [ "$2" = gpu ] && args=(--renderer gpu)
  coproc CLIENT { exec "${CLIENT_BIN:-$BUILD/client}" --server "127.0.0.1:$port" --drive - --data-dir "$dir" "${args[@]}" 2>/dev/null; }
  local pid=$CLIENT_PID
  echo "until Canvas/Tabs 20" >&"${CLIENT[1]}"
  while read -r line <&"${CLIENT[0]}"; do [ "$line" = ok ] && break; done
  end=$(now_ms)
  if [ "$2" != headless ]; then
    echo "wait 1" >&"${CLIENT[1]}"
    read -r line <&"${CLIENT[0]}"
    rss=$(rss_mb "$pid")
  fi
  echo quit >&"${CLIENT[1]}"
  wait "$pid" 2>/dev/null || true
  echo "$((end - start - HOLD_MS)) $rss"
}

bare_run() {
  local start end line rss
  start=$(now_ms)
  coproc BARE { exec "$BUILD/bench/bench_bare_sdl" --ready "$@"; }
  local pid=$BARE_PID
  read -r line <&"${BARE[0]}"
  end=$(now_ms)
  [ "$line" = ok ] || { echo "bare program failed" >&2; exit 1; }
  sleep 1
  rss=$(rss_mb "$pid")
  echo quit >&"${BARE[1]}"
  wait "$pid" 2>/dev/null || true
  echo "$((end - start)) $rss"
}

bare_ms=() bare_rss=() win_ms=() win_rss=() head_ms=() base_ms=() base_rss=() base_head=()
sbare_ms=() sbare_rss=() gpu_ms=() gpu_rss=()
for i in $(seq "$RUNS"); do
  read -r ms rss < <(bare_run)
  bare_ms+=("$ms") bare_rss+=("$rss")
  read -r ms rss < <(bare_run --software)
  sbare_ms+=("$ms") sbare_rss+=("$rss")
  read -r ms rss < <(client_run "$i" window)
  win_ms+=("$ms") win_rss+=("$rss")
  read -r ms rss < <(client_run "g$i" gpu)
  gpu_ms+=("$ms") gpu_rss+=("$rss")
  read -r ms rss < <(client_run "$i" headless)
  head_ms+=("$ms")
  if [ -n "${BASE:-}" ]; then
    read -r ms rss < <(CLIENT_BIN="$BASE/client" client_run "b$i" window)
    base_ms+=("$ms") base_rss+=("$rss")
    read -r ms rss < <(CLIENT_BIN="$BASE/client" client_run "b$i" headless)
    base_head+=("$ms")
  fi
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
cores=$(nproc)
echo "$RUNS interleaved runs on $cores cores"
echo "bare start-up (ms):          ${bare_ms[*]}"
echo "window start-up, minus hold: ${win_ms[*]}"
echo "headless start-up, minus hold: ${head_ms[*]}"
echo "bare RSS (MB):               ${bare_rss[*]}"
echo "menu RSS in the window (MB): ${win_rss[*]}"
echo "bare --software start-up (ms): ${sbare_ms[*]}; RSS (MB): ${sbare_rss[*]}"
echo "window --renderer gpu start-up, minus hold (ms): ${gpu_ms[*]}; RSS (MB): ${gpu_rss[*]}"
renderer=$(sed -n 's/.*sdl: \(.*\) renderer on the .*/\1/p' "$tmp"/data1-window/client.log | head -1)
bm=$(median "${bare_ms[@]}") wm=$(median "${win_ms[@]}") hm=$(median "${head_ms[@]}")
br=$(median "${bare_rss[@]}") wr=$(median "${win_rss[@]}")
sm=$(median "${sbare_ms[@]}") sr=$(median "${sbare_rss[@]}")
gm=$(median "${gpu_ms[@]}") gr=$(median "${gpu_rss[@]}")
awk -v bm="$bm" -v wm="$wm" -v hm="$hm" -v br="$br" -v wr="$wr" -v sm="$sm" -v sr="$sr" \
  -v gm="$gm" -v gr="$gr" -v renderer="$renderer" 'BEGIN {
  printf "start-up:  window (%s renderer) %s ms against bare %s ms: %.2fx; headless %s ms\n", renderer, wm, bm, wm / bm, hm
  printf "memory:    menu %s MB against bare %s MB: %.2fx\n", wr, br, wr / br
  printf "against bare --software (%s ms, %s MB): start-up %.2fx, memory %.2fx\n", sm, sr, wm / sm, wr / sr
  printf "window with --renderer gpu: start-up %s ms (%.2fx bare), menu %s MB (%.2fx bare)\n", gm, gm / bm, gr, gr / br
}'
if [ -n "${BASE:-}" ]; then
  echo "base window start-up:        ${base_ms[*]}"
  echo "base headless start-up:      ${base_head[*]}"
  echo "base menu RSS (MB):          ${base_rss[*]}"
  awk -v bm="$bm" -v wm="$(median "${base_ms[@]}")" -v hm="$(median "${base_head[@]}")" \
    -v br="$br" -v wr="$(median "${base_rss[@]}")" 'BEGIN {
    printf "base:      window %s ms against bare %s ms: %.2fx; headless %s ms; menu %s MB: %.2fx\n",
      wm, bm, wm / bm, hm, wr, wr / br
  }'
fi

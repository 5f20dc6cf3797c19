#!/usr/bin/env bash
# Typing frame of the classic answer screen in the SDL window against a bare SDL2 frame
# (bench/bare_sdl.cpp: a 540x960 window, one SDL_ttf line, present), both built here and
# run interleaved RUNS times under one private Xvfb; process CPU (all threads) and wall
# time per frame, the median of the runs' medians and their ratio to the bare frame.
#   bench/classic_typing.sh [RUNS]   (TYPING_FRAMES, default 600, per typing run)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-10}
export TYPING_FRAMES=${TYPING_FRAMES:-600}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCH=ON >/dev/null
cmake --build build --target bench_bare_sdl bench_classic_typing -j3 >/dev/null
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1080x1920x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
export DISPLAY=":$n"
bare_cpu=() bare_wall=() type_cpu=() type_wall=()
for _ in $(seq "$RUNS"); do
  out=$(build/bench/bench_bare_sdl 600)
  bare_cpu+=("$(sed -n 's/.*process cpu median \([0-9.]*\) ms.*/\1/p' <<<"$out")")
  bare_wall+=("$(sed -n 's/.*wall median \([0-9.]*\) ms.*/\1/p' <<<"$out")")
  out=$(build/bench/bench_classic_typing 2>/dev/null)
  line=$(grep '^typing frame: process cpu' <<<"$out")
  type_cpu+=("$(sed -n 's/.*process cpu median \([0-9.]*\) ms.*/\1/p' <<<"$line")")
  type_wall+=("$(sed -n 's/.*wall median \([0-9.]*\) ms.*/\1/p' <<<"$line")")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
bc=$(median "${bare_cpu[@]}") bw=$(median "${bare_wall[@]}")
tc=$(median "${type_cpu[@]}") tw=$(median "${type_wall[@]}")
echo "median of $RUNS interleaved runs (per-run medians: bare cpu ${bare_cpu[*]}; typing cpu ${type_cpu[*]})"
awk -v bc="$bc" -v bw="$bw" -v tc="$tc" -v tw="$tw" 'BEGIN {
  printf "bare SDL2 frame:   process cpu %.3f ms, wall %.3f ms\n", bc, bw
  printf "typing frame:      process cpu %.3f ms (%.2fx bare), wall %.3f ms (%.2fx bare)\n", tc, tc / bc, tw, tw / bw
}'

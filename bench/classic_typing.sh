#!/usr/bin/env bash
# Typing frame of the classic answer screen in the SDL window against a bare SDL2 frame
# (bench/bare_sdl.cpp: a 540x960 window, one SDL_ttf line, present), both built here and
# run interleaved RUNS times under one private Xvfb; process CPU (all threads) and wall
# time per frame, the median of the runs' medians and their ratio to the bare frame.
# Besides every typing frame: the frames with a key tap, the frames that were drawn and
# presented at all, and the bare program copying one window-sized texture per frame (the
# least a frame composed off screen costs to show). The client types with the renderer it
# picks on this machine and again with RENDERER=gpu; the bare program also runs with
# --software (SDL's software renderer, what the client's software path stands on).
#   bench/classic_typing.sh [RUNS]   (TYPING_FRAMES, default 600, per typing run)
#   taskset -c 0,1 bench/classic_typing.sh   (on two cores)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
RUNS=${1:-10}
export TYPING_FRAMES=${TYPING_FRAMES:-600}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" --target bench_bare_sdl bench_classic_typing -j3 >/dev/null
source bench/window_lib.sh
XVFB_PID=""
trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
start_xvfb
cpu() { sed -n 's/.*process cpu median \([0-9.]*\) ms.*/\1/p'; }
wall() { sed -n 's/.*wall median \([0-9.]*\) ms.*/\1/p'; }
bare_cpu=() bare_wall=() copy_cpu=() type_cpu=() type_wall=() tap_cpu=() shown_cpu=() shown_wall=()
soft_cpu=() gpu_cpu=() gpu_tap=()
for _ in $(seq "$RUNS"); do
  out=$("$BUILD"/bench/bench_bare_sdl 600)
  bare_cpu+=("$(cpu <<<"$out")")
  bare_wall+=("$(wall <<<"$out")")
  out=$("$BUILD"/bench/bench_bare_sdl 600 copy)
  copy_cpu+=("$(cpu <<<"$out")")
  out=$("$BUILD"/bench/bench_bare_sdl --software 600)
  soft_cpu+=("$(cpu <<<"$out")")
  out=$(RENDERER=gpu "$BUILD"/bench/bench_classic_typing 2>/dev/null)
  gpu_cpu+=("$(grep '^typing frame: process cpu' <<<"$out" | cpu)")
  gpu_tap+=("$(sed -n 's/^frames with a tap: median \([0-9.]*\) ms.*/\1/p' <<<"$out")")
  out=$("$BUILD"/bench/bench_classic_typing 2>/dev/null)
  renderer=$(sed -n 's/^classic answer screen (window, \([a-z0-9]*\)).*/\1/p' <<<"$out")
  line=$(grep '^typing frame: process cpu' <<<"$out")
  type_cpu+=("$(cpu <<<"$line")")
  type_wall+=("$(wall <<<"$line")")
  tap_cpu+=("$(sed -n 's/^frames with a tap: median \([0-9.]*\) ms.*/\1/p' <<<"$out")")
  line=$(grep '^shown frames:' <<<"$out")
  shown_cpu+=("$(cpu <<<"$line")")
  shown_wall+=("$(wall <<<"$line")")
  shown_count=$(sed -n 's/^shown frames: \([0-9]* of [0-9]*\),.*/\1/p' <<<"$line")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
bc=$(median "${bare_cpu[@]}") bw=$(median "${bare_wall[@]}") cc=$(median "${copy_cpu[@]}")
tc=$(median "${type_cpu[@]}") tw=$(median "${type_wall[@]}") pc=$(median "${tap_cpu[@]}")
sc=$(median "${shown_cpu[@]}") sw=$(median "${shown_wall[@]}")
fc=$(median "${soft_cpu[@]}") gc=$(median "${gpu_cpu[@]}") gp=$(median "${gpu_tap[@]}")
echo "median of $RUNS interleaved runs (per-run medians: bare cpu ${bare_cpu[*]}; typing cpu ${type_cpu[*]}; tap cpu ${tap_cpu[*]})"
awk -v bc="$bc" -v bw="$bw" -v cc="$cc" -v tc="$tc" -v tw="$tw" -v pc="$pc" -v sc="$sc" -v sw="$sw" \
  -v shown="$shown_count" -v fc="$fc" -v gc="$gc" -v gp="$gp" -v renderer="$renderer" 'BEGIN {
  printf "client renderer: %s\n", renderer
  printf "bare SDL2 frame:   process cpu %.3f ms, wall %.3f ms\n", bc, bw
  printf "bare, copying a window-sized texture: process cpu %.3f ms (%.2fx bare)\n", cc, cc / bc
  printf "typing frame:      process cpu %.3f ms (%.2fx bare), wall %.3f ms (%.2fx bare)\n", tc, tc / bc, tw, tw / bw
  printf "frame with a tap:  process cpu %.3f ms (%.2fx bare)\n", pc, pc / bc
  printf "shown frame (%s typing frames drew): process cpu %.3f ms (%.2fx bare), wall %.3f ms (%.2fx bare)\n", shown, sc, sc / bc, sw, sw / bw
  printf "bare --software frame: process cpu %.3f ms; typing %.2fx, tap %.2fx, shown %.2fx of it\n", fc, tc / fc, pc / fc, sc / fc
  printf "client with RENDERER=gpu: typing %.3f ms (%.2fx bare), tap %.3f ms (%.2fx bare)\n", gc, gc / bc, gp, gp / bc
}'

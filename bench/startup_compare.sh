#!/usr/bin/env bash
# Start-to-menu of two client builds, interleaved one run at a time (bench/startup_menu.sh
# each), RUNS times: the median of each and the ratio of the second to the first.
#   bench/startup_compare.sh BASE_BUILD_DIR [BUILD_DIR] [RUNS]   (WINDOW=1 for the window)
set -euo pipefail
cd "$(dirname "$0")/.."
BASE=$1
BUILD=${2:-build}
RUNS=${3:-10}
a=() b=()
for _ in $(seq "$RUNS"); do
  a+=("$(MEASURE=0 bench/startup_menu.sh "$BASE" 1 2>/dev/null | sed -n 's/^median: \([0-9.]*\) ms/\1/p')")
  b+=("$(MEASURE=0 bench/startup_menu.sh "$BUILD" 1 2>/dev/null | sed -n 's/^median: \([0-9.]*\) ms/\1/p')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{x[NR]=$1} END {print x[int((NR+1)/2)]}'; }
ma=$(median "${a[@]}") mb=$(median "${b[@]}")
echo "$BASE: ${a[*]} ms, median $ma ms"
echo "$BUILD: ${b[*]} ms, median $mb ms"
awk -v a="$ma" -v b="$mb" 'BEGIN {printf "ratio %.2f\n", b / a}'

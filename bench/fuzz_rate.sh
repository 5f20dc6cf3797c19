#!/bin/sh
# Inputs a second of two builds of one libFuzzer target, run in turn on scratch copies of
# the same corpus with the same seed, so a change to the target is judged against the
# build before it: bench/fuzz_rate.sh OLD NEW CORPUS [SECONDS] [ROUNDS] [EXTRA FLAGS...]
set -eu
old=$1 new=$2 corpus=$3 secs=${4:-30} rounds=${5:-2}
shift 3; [ $# -gt 0 ] && shift; [ $# -gt 0 ] && shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
rate() {  # binary -> execs/s of one run
    bin=$1; shift
    rm -rf "$scratch/c" && cp -r "$corpus" "$scratch/c"
    "$bin" -seed=1 -max_total_time="$secs" "$@" "$scratch/c" >"$scratch/log" 2>&1 || true
    runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 \2/p' "$scratch/log")
    [ -n "$runs" ] || { tail -20 "$scratch/log" >&2; exit 1; }
    echo "$runs" | awk '{ printf "%.1f", $1 / $2 }'
}
i=0 sold=0 snew=0
while [ $i -lt "$rounds" ]; do
    a=$(rate "$old" "$@"); b=$(rate "$new" "$@")
    echo "round $i: old $a inputs/s, new $b inputs/s"
    sold=$(echo "$sold $a" | awk '{ print $1 + $2 }'); snew=$(echo "$snew $b" | awk '{ print $1 + $2 }')
    i=$((i + 1))
done
echo "$sold $snew $rounds" | awk '{ printf "old %.1f inputs/s, new %.1f inputs/s (mean of %d rounds), new/old %.2f\n", $1 / $3, $2 / $3, $3, $2 / $1 }'

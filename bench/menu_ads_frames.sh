#!/usr/bin/env bash
# Frame times of the menu in a window under Xvfb, with the ads and without (the baseline),
# against one reference server; prints both lines and the ratio of their p99 and max.
#   bench/menu_ads_frames.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
seconds=${1:-20}
cmake --build "$build" --target bench_menu_ads_frames devserver >/dev/null
log=$(mktemp)
"$build/devserver/devserver" --listen 127.0.0.1:0 --db :memory: --fast --data devserver/data \
  2>"$log" &
server=$!
trap 'kill $server 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 50); do grep -q "listening on" "$log" && break; sleep 0.1; done
port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log" | head -1)
run() {
  xvfb-run -a -s '-screen 0 1080x1920x24' "$build/bench/bench_menu_ads_frames" \
    --server "127.0.0.1:$port" --seconds "$seconds" "$@" 2>/dev/null | tail -1
}
base=$(run --baseline)
ads=$(run)
echo "$base"
echo "$ads"
python3 - "$base" "$ads" <<'PY'
import re, sys
def f(line, key):
    return float(re.search(key + r" ([0-9.]+)", line).group(1))
b, a = sys.argv[1], sys.argv[2]
for k in ("p99", "max"):
    print(f"{k}: ads {f(a, k):.2f} ms / baseline {f(b, k):.2f} ms = {f(a, k) / f(b, k):.2f}")
print("frames over 16 ms with the ads:", int(f(a, "over16ms")))
PY

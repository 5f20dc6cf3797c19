#!/usr/bin/env bash
# Start-to-menu time of the client against a local reference server: from
# process start until the menu answers the driver, minus the loading screen's
# 2-second hold; median of RUNS fresh installs. Then, in the menu of one more
# run: resident memory and the CPU used over 10 idle seconds.
#   bench/startup_menu.sh [BUILD_DIR] [RUNS]
# bench/startup_compare.sh runs two builds interleaved with this.
# WINDOW=1 opens the SDL window on $DISPLAY (start Xvfb first to keep its start-up
# out of the figure), or under xvfb-run when no display is set.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-10}
HOLD_MS=2000
source bench/window_lib.sh
tmp=$(mktemp -d)
SERVER_PID=""
trap 'kill $SERVER_PID 2>/dev/null || true; rm -rf "$tmp"' EXIT
start_devserver "$BUILD" "$tmp/devserver.log"
port=$PORT

client_cmd=("$BUILD/client" --server "127.0.0.1:$port" --drive -)
if [ "${WINDOW:-0}" = 1 ]; then
  [ -n "${DISPLAY:-}" ] || client_cmd=(xvfb-run -a -s '-screen 0 1080x1920x24' "${client_cmd[@]}")
else
  client_cmd+=(--headless)
fi

# Runs one client; prints the milliseconds from its start to the menu.
# With a second argument, also measures memory and idle CPU in the menu.
one_run() {
  local dir="$tmp/data$1"
  rm -rf "$dir"
  local start end
  start=$(date +%s%N)
  coproc CLIENT { "${client_cmd[@]}" --data-dir "$dir" 2>/dev/null; }
  echo "until Canvas/Tabs 20" >&"${CLIENT[1]}"
  local line
  while read -r line <&"${CLIENT[0]}"; do [ "$line" = ok ] && break; done
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 - HOLD_MS ))
  if [ -n "${2:-}" ]; then
    local pid
    pid=$(pgrep -n -f "data-dir $dir" || true)
    echo "wait 1" >&"${CLIENT[1]}"; read -r line <&"${CLIENT[0]}"
    local rss t0 t1
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    echo "wait 10" >&"${CLIENT[1]}"; read -r line <&"${CLIENT[0]}"
    t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    local hz; hz=$(getconf CLK_TCK)
    echo "menu RSS: $((rss / 1024)) MB" >&2
    echo "idle menu CPU over 10 s: $(python3 -c "print(f'{($t1-$t0)/$hz/10*100:.2f}')") % of one core" >&2
  fi
  echo quit >&"${CLIENT[1]}"
  wait "$CLIENT_PID" 2>/dev/null || true
}

times=()
for i in $(seq "$RUNS"); do times+=("$(one_run "$i")"); done
echo "start to menu, minus the ${HOLD_MS} ms hold (ms): ${times[*]}"
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2; print "median: " m " ms"}'
# MEASURE=0 skips the memory and idle figures (for interleaved start-up runs).
[ "${MEASURE:-1}" = 0 ] || one_run measure yes >/dev/null

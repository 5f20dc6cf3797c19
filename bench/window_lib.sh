# Shared pieces of the window benchmarks (sourced by bench/*.sh, which stop the processes
# it starts in their own EXIT trap).

# start_xvfb [WxHxDEPTH]: a private X server on the first free display; exports DISPLAY and
# sets XVFB_PID.
start_xvfb() {
  local n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "${1:-1080x1920x24}" -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  export DISPLAY=":$n"
}

# start_devserver BUILD LOG [ARGS...]: the reference server of BUILD on a free loopback port,
# in memory, seeded, normal timing, with no cap on new guests per address (every benchmark
# run is a fresh install); ARGS replace none of that but add to it. Sets PORT and
# SERVER_PID and returns once the port accepts.
start_devserver() {
  local build=$1 log=$2
  shift 2
  PORT=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
  "$build/devserver/devserver" --listen "127.0.0.1:$PORT" --db :memory: --seed 1 --dev \
    --data devserver/data --limit guestsPerAddressPerMinute=0 "$@" >"$log" 2>&1 &
  SERVER_PID=$!
  for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break; sleep 0.05; done
}

#!/usr/bin/env bash
# ./run without a display explains how to play before it sets up or builds anything; with
# --headless it goes on to a play-only build (no tests, no benchmarks) in its own folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d /tmp/run-test.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "run_without_display: $*" >&2; exit 1; }

# A cmake that records its calls; it configures "successfully" and fails the build, so
# ./run stops before it would start anything.
mkdir -p "$tmp/bin"
cat >"$tmp/bin/cmake" <<STUB
#!/bin/sh
echo "\$*" >>"$tmp/cmake.calls"
case "\$1" in --build) exit 1 ;; esac
exit 0
STUB
chmod +x "$tmp/bin/cmake"
bare=(env -i PATH="$tmp/bin:/usr/sbin:/usr/bin:/sbin:/bin" HOME="$tmp")

set +e
"${bare[@]}" "$root/run" >"$tmp/out" 2>"$tmp/err"
code=$?
set -e
[ "$code" = 2 ] || fail "exit code $code without a display, expected 2"
grep -q "no display" "$tmp/err" || fail "no explanation: $(cat "$tmp/err")"
grep -q "xvfb-run" "$tmp/err" || fail "the explanation names no way to play: $(cat "$tmp/err")"
[ ! -e "$tmp/cmake.calls" ] || fail "it configured or built before saying there is no display"
[ ! -s "$tmp/out" ] || fail "it wrote to standard output: $(cat "$tmp/out")"

set +e
"${bare[@]}" "$root/run" --headless >"$tmp/out" 2>"$tmp/err"
set -e
[ -s "$tmp/cmake.calls" ] || fail "--headless did not build: $(tail -n 5 "$tmp/err")"
configure=$(sed -n 1p "$tmp/cmake.calls")
build=$(sed -n 2p "$tmp/cmake.calls")
for want in "-B build-play" "-DBUILD_TESTING=OFF" "-DBUILD_BENCH=OFF"; do
  [[ " $configure " == *" $want "* ]] || fail "the play build is not configured with $want: $configure"
done
[[ "$build" == "--build build-play "*"--target client devserver" ]] ||
  fail "the play build builds more than the client and the server: $build"
echo "run_without_display: ok"

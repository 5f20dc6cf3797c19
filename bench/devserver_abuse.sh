#!/usr/bin/env bash
# Builds the server and measures what one abusive host or a crash costs it, on loopback:
# floods of feedback, reports and guest accounts, 21,000 connections, kill -9 mid-match.
# The descriptor limit is raised for this run only (up to the hard limit). Extra arguments
# pick the parts: floods connections kills.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target devserver -j4 >/dev/null
ulimit -n "$(ulimit -Hn)"
exec python3 bench/devserver_abuse.py build/devserver/devserver devserver/data "$@"

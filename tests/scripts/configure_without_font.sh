#!/usr/bin/env bash
# A fresh clone (the committed files, without the fetched font) does not configure: the
# build stops at once and names the step that brings the Persian font.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v git >/dev/null && git -C "$root" rev-parse --git-dir >/dev/null 2>&1 ||
  { echo "configure_without_font: not a git checkout; skipped"; exit 0; }
tmp=$(mktemp -d /tmp/font-test.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "configure_without_font: $*" >&2; exit 1; }

mkdir -p "$tmp/src"
(cd "$root" && git ls-files -co --exclude-standard -z | while IFS= read -r -d '' f; do
  [ -f "$f" ] && printf '%s\0' "$f"; done | tar -c --null -T - -f -) | tar -x -C "$tmp/src"
rm -f "$tmp/src"/assets/fonts/*.ttf  # as a clone has them: the font files are not committed
set +e
cmake -S "$tmp/src" -B "$tmp/build" -G Ninja -DBUILD_TESTING=OFF >"$tmp/out" 2>&1
code=$?
set -e
[ "$code" != 0 ] || fail "configured without the font"
grep -q "Vazirmatn" "$tmp/out" || fail "the message does not name the font: $(tail -n 20 "$tmp/out")"
grep -q "scripts/setup" "$tmp/out" || fail "the message does not name scripts/setup: $(tail -n 20 "$tmp/out")"
echo "configure_without_font: ok"

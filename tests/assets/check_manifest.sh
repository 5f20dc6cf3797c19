#!/usr/bin/env bash
# Fails when assets/manifest.json lacks an id of the item plan or a sound tag, or names a
# file that is missing; then checks that the checker itself catches such faults, and that
# the pen-pack pictures match the packs the server sells.
set -euo pipefail
cd "$(dirname "$0")/../.."
python3 -B tools/assets/check_manifest.py assets
python3 -B tests/assets/test_check_manifest.py
python3 -B tests/assets/test_pictures.py

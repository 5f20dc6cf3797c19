#!/usr/bin/env python3
"""Draws every picture of assets/manifest.json whose key matches a prefix onto one PNG.

Usage: contact_sheet.py OUT.png [KEY-PREFIX ...]   -- a quick way to look at the art.
"""

import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def main(out, prefixes):
    with open(os.path.join(ROOT, "assets", "manifest.json"), encoding="utf-8") as f:
        sprites = json.load(f)["sprites"]
    keys = [k for k in sprites if not prefixes or any(k.startswith(p) for p in prefixes)]
    cell, cols = 200, 6
    rows = (len(keys) + cols - 1) // cols
    w, h = cols * cell, rows * cell
    parts = [f'<rect width="{w}" height="{h}" fill="#d8dce6"/>']
    for i, k in enumerate(keys):
        x, y = (i % cols) * cell, (i // cols) * cell
        href = sprites[k]
        parts.append(f'<rect x="{x + 4}" y="{y + 4}" width="{cell - 8}" height="{cell - 8}" '
                     f'fill="#{"c4c9d6" if (i + i // cols) % 2 else "e9ecf2"}"/>')
        parts.append(f'<image x="{x + 10}" y="{y + 10}" width="{cell - 20}" height="{cell - 36}" '
                     f'xlink:href="{href}" preserveAspectRatio="xMidYMid meet"/>')
        parts.append(f'<text x="{x + cell / 2}" y="{y + cell - 10}" font-size="14" '
                     f'text-anchor="middle" font-family="sans-serif">{k}</text>')
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{w}" height="{h}">'
           + "".join(parts) + "</svg>")
    # librsvg loads only pictures at or below the folder of the document.
    with tempfile.NamedTemporaryFile("w", suffix=".svg", dir=os.path.join(ROOT, "assets"),
                                     delete=False) as f:
        f.write(svg)
    try:
        subprocess.run(["rsvg-convert", "--unlimited", "-o", out, f.name], check=True)
    finally:
        os.unlink(f.name)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])

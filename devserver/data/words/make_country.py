#!/usr/bin/env python3
"""Writes country.txt from the CLDR Persian territory names (npm cldr-localenames-full,
pinned in tools/cldr and installed there from its lock file the first time this runs). Regions, unions and uninhabited places are left out; short
and variant names become extra accepted answers. Run from anywhere; commit the result."""
import json
import pathlib
import re
import subprocess

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[2]
NPM_DIR = ROOT / "tools/cldr"
SRC = NPM_DIR / "node_modules/cldr-localenames-full/main/fa/territories.json"
if not SRC.exists():
    subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--silent"], cwd=NPM_DIR, check=True)

# Not countries: continents come as numbers; these codes are unions, placeholders,
# uninhabited or purely administrative places.
SKIP = {"AC", "AQ", "BV", "CP", "CQ", "DG", "EA", "EU", "EZ", "HM", "IC", "IO", "QO", "TA",
        "TF", "UM", "UN", "XA", "XB", "ZZ", "GS"}
# Everyday names players write that CLDR spells differently or lacks.
EXTRA = ["آمریکا", "انگلستان", "انگلیس", "آذربایجان", "کنگو", "هنگ‌کنگ", "برمه"]


def clean(name):
    name = name.replace("\u0654", "")  # hamza above on heh: the everyday spelling drops it
    name = name.replace("\u0650", "")  # kasra in a few names
    name = re.sub(r"\s*[-–]\s*", " ", name)
    return " ".join(name.split())


def norm(name):
    t = name.replace("آ", "ا").replace("\u200c", "").replace(" ", "")
    return t


def main():
    doc = json.loads(SRC.read_text(encoding="utf-8"))
    names = doc["main"]["fa"]["localeDisplayNames"]["territories"]
    out, seen = [], set()

    def add(n):
        n = clean(n)
        if n and norm(n) not in seen:
            seen.add(norm(n))
            out.append(n)

    for code, name in names.items():
        base = code.split("-")[0]
        if not re.fullmatch(r"[A-Z]{2}", base) or base in SKIP:
            continue
        # "X، Y" and "X (Y)" carry a longer official form; keep both parts that are names.
        m = re.fullmatch(r"(.*?) \((.*)\)", name)
        if m:
            add(m.group(1))
            if code.endswith("alt-variant") or base == "MM":
                add(m.group(2))
            continue
        add(name.split("،")[0])
    for n in EXTRA:
        add(n)
    (HERE / "country.txt").write_text("\n".join(out) + "\n", encoding="utf-8")
    print(f"country.txt: {len(out)} names")


if __name__ == "__main__":
    main()

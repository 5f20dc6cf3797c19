#!/usr/bin/env python3
"""Regenerates the game's pictures, sounds and assets/manifest.json from the scripts here.

Usage: make_assets.py [--pictures] [--sounds] [ROOT]   (both when neither is given)
Needs rsvg-convert (librsvg2-bin) for pictures and sox (with libsox-fmt-all) for sounds.
"""

import concurrent.futures
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import pictures  # noqa: E402
import sounds  # noqa: E402


def run_all(jobs):
    workers = min(8, os.cpu_count() or 1)
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        for f in [pool.submit(j) for j in jobs]:
            f.result()


def make_pictures(assets):
    if not shutil.which("rsvg-convert"):
        sys.exit("make-assets: rsvg-convert is missing (package librsvg2-bin; run scripts/setup)")
    out_dir = os.path.join(assets, "pictures")
    svg_dir = os.path.join(out_dir, "svg")
    shutil.rmtree(out_dir, ignore_errors=True)
    entries = {}
    jobs = []
    for key, name, svg in pictures.plan():
        svg_path = os.path.join(svg_dir, name + ".svg")
        png_path = os.path.join(out_dir, name + ".png")
        os.makedirs(os.path.dirname(svg_path), exist_ok=True)
        os.makedirs(os.path.dirname(png_path), exist_ok=True)
        with open(svg_path, "w", encoding="utf-8") as f:
            f.write(svg)
        if key in entries:
            sys.exit(f"make-assets: picture key {key} appears twice")
        entries[key] = f"pictures/{name}.png"
        jobs.append(lambda s=svg_path, p=png_path: subprocess.run(
            ["rsvg-convert", "--format=png", "-o", p, s], check=True))
    run_all(jobs)
    return entries


def write_manifest(assets, sprites, sfx, music):
    manifest = {
        "sprites": sprites,
        "slices": pictures.SLICES,
        "keyLabels": {str(k): v for k, v in pictures.KEY_LABELS.items()},
        "sounds": sfx,
        "music": music,
    }
    with open(os.path.join(assets, "manifest.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    flags = {a for a in argv if a.startswith("--")}
    root = os.path.abspath(args[0]) if args else os.path.abspath(os.path.join(HERE, "..", ".."))
    assets = os.path.join(root, "assets")
    do_pictures = "--pictures" in flags or not flags
    do_sounds = "--sounds" in flags or not flags
    old = {}
    manifest_path = os.path.join(assets, "manifest.json")
    if os.path.exists(manifest_path):
        with open(manifest_path, encoding="utf-8") as f:
            old = json.load(f)
    sprites = make_pictures(assets) if do_pictures else old.get("sprites", {})
    if do_sounds:
        sfx, music = sounds.make_sounds(assets, run_all)
    else:
        sfx, music = old.get("sounds", {}), old.get("music", {})
    write_manifest(assets, sprites, sfx, music)
    print(f"make-assets: {len(sprites)} pictures, {len(sfx)} sound tags, {len(music)} music tags")


if __name__ == "__main__":
    main(sys.argv[1:])

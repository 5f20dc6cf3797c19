#!/usr/bin/env python3
"""Checks assets/manifest.json against the item id plan and the game's sound tags.

Usage: check_manifest.py [ASSETS_DIR]    exit 0 when all is well, 1 with one line per problem.
The required ids and tags are written out here on purpose, apart from the generators, so a
generator that drops an entry is caught.
"""

import json
import os
import struct
import sys

AVATARS = range(0, 24)
KEYBOARDS = range(30, 34)
FRAMES = range(40, 48)
PEN_PACKS = range(100, 105)
COIN_PACKS = range(110, 120)
CELLS = range(1000, 1005)

NAMED_PICTURES = ["fallback", "message_icon_normal", "message_icon_alert", "roulette_strip",
                  "panel_light", "button_primary", "button_secondary", "icon_coin", "icon_pen",
                  "background_menu", "wheel_face", "wheel_pointer", "wheel_turn", "wheel_turn_video",
                  "chart_ring"]
KEYBOARD_PARTS = ["key_up", "key_down", "key_disable", "panel"]

SOUND_TAGS = ["Blob", "Swipe", "Buzz", "Nostalgia Mode Exit", "Speed Mode Exit", "Collect Coin",
              "Show Coin", "Wooden", "Yesss", "Nooo"]
# Tags played by index: the coin box plays "Show Coin" with index min(n, 4) for its n-th coin.
SEVERAL = {"Show Coin": 5}
MUSIC_TAGS = ["menu", "speedmode", "efahanab", "choosing player"]

# Pictures whose size the client relies on.
SIZES = {**{str(i): (256, 256) for i in AVATARS}, **{str(i): (256, 256) for i in FRAMES},
         "chart_ring": (256, 256)}
STRIP_CELLS = 5  # the waiting-screen strip stops every 0.2 of its texture height

PNG_MAGIC = b"\x89PNG\r\n\x1a\n"


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != PNG_MAGIC or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def sound_kind(path):
    with open(path, "rb") as f:
        head = f.read(12)
    if head[:4] == b"OggS":
        return "ogg"
    if head[:4] == b"RIFF" and head[8:12] == b"WAVE":
        return "wav"
    return None


def check(assets):
    errors = []
    err = errors.append
    manifest_path = os.path.join(assets, "manifest.json")
    try:
        with open(manifest_path, encoding="utf-8") as f:
            manifest = json.load(f)
    except (OSError, ValueError) as e:
        return [f"{manifest_path}: cannot read: {e}"]
    if not isinstance(manifest, dict):
        return [f"{manifest_path}: not a JSON object"]
    sections = {}
    for key in ("sprites", "sounds", "music"):
        value = manifest.get(key)
        if not isinstance(value, dict):
            err(f'section "{key}" is missing or not an object')
            value = {}
        sections[key] = value
    sprites, sounds, music = sections["sprites"], sections["sounds"], sections["music"]
    root = os.path.realpath(assets)

    def file_ok(where, rel):
        if not isinstance(rel, str) or not rel:
            err(f"{where}: path is not a non-empty string")
            return None
        full = os.path.realpath(os.path.join(assets, rel))
        if os.path.isabs(rel) or not full.startswith(root + os.sep):
            err(f"{where}: path {rel!r} leaves the assets folder")
            return None
        if not os.path.isfile(full):
            err(f"{where}: file {rel} does not exist")
            return None
        return full

    required = [str(i) for r in (AVATARS, KEYBOARDS, FRAMES, PEN_PACKS, COIN_PACKS, CELLS) for i in r]
    required += NAMED_PICTURES
    required += [f"keyboard_{k}_{part}" for k in KEYBOARDS for part in KEYBOARD_PARTS]
    for key in required:
        if key not in sprites:
            err(f'sprite "{key}" is missing')
    for key, rel in sprites.items():
        full = file_ok(f'sprite "{key}"', rel)
        if not full:
            continue
        size = png_size(full)
        if size is None:
            err(f'sprite "{key}": {rel} is not a PNG file')
        elif key in SIZES and size != SIZES[key]:
            err(f'sprite "{key}": {rel} is {size[0]}x{size[1]}, expected {SIZES[key][0]}x{SIZES[key][1]}')
        elif key == "roulette_strip" and size[1] != STRIP_CELLS * size[0]:
            err(f'sprite "roulette_strip": {size[0]}x{size[1]} is not {STRIP_CELLS} square cells high')

    tags = SOUND_TAGS + [f"KeyInput{d}_{k}" for k in KEYBOARDS for d in ("Up", "Down")]
    for tag in tags:
        if tag not in sounds:
            err(f'sound tag "{tag}" is missing')
    for tag, files in sounds.items():
        if not isinstance(files, list) or not files:
            err(f'sound tag "{tag}": needs a non-empty list of files')
            continue
        if len(files) < SEVERAL.get(tag, 1):
            err(f'sound tag "{tag}": has {len(files)} sound(s), needs at least {SEVERAL[tag]}')
        for i, rel in enumerate(files):
            full = file_ok(f'sound tag "{tag}" [{i}]', rel)
            if full and not sound_kind(full):
                err(f'sound tag "{tag}" [{i}]: {rel} is neither Ogg nor WAV')
    for tag in MUSIC_TAGS:
        if tag not in music:
            err(f'music tag "{tag}" is missing')
    for tag, rel in music.items():
        full = file_ok(f'music tag "{tag}"', rel)
        if full and sound_kind(full) != "ogg":
            err(f'music tag "{tag}": {rel} is not an Ogg file')

    # Files nobody refers to are left over from an older plan.
    used = {os.path.normpath(p) for p in sprites.values() if isinstance(p, str)}
    used |= {os.path.normpath(p) for fs in sounds.values() if isinstance(fs, list) for p in fs
             if isinstance(p, str)}
    used |= {os.path.normpath(p) for p in music.values() if isinstance(p, str)}
    for folder, ext in (("pictures", ".png"), ("sounds", ".ogg"), ("music", ".ogg")):
        base = os.path.join(assets, folder)
        for dirpath, _, names in os.walk(base):
            for name in names:
                if name.endswith(ext):
                    rel = os.path.relpath(os.path.join(dirpath, name), assets)
                    if os.path.normpath(rel) not in used:
                        err(f"{rel}: not referenced by the manifest")
    return errors


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    assets = argv[0] if argv else os.path.join(here, "..", "..", "assets")
    errors = check(assets)
    for e in errors:
        print(f"check-manifest: {e}", file=sys.stderr)
    if errors:
        print(f"check-manifest: FAILED, {len(errors)} problem(s) in {os.path.normpath(assets)}",
              file=sys.stderr)
        return 1
    print("check-manifest: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

"""Every picture of the game except the avatar faces: SVG sources as (name, w, h, svg) records.

The ids of the item plan (keyboards 30-33, frames 40-47, packs 100-119, cells 1000-1004) and
the named pieces of the interface are listed in PICTURES at the bottom; make_assets.py renders
them and writes the manifest.
"""

import json
import math
import os
import sys

import avatars
from svg import (circle, ellipse, rect, path, poly, line, group, radial, linear, doc, n,
                 star_points, heart, arc_segment, polar)

INK = "#2b2236"


# --- small icons used in several pictures ---------------------------------------------------

def coin(cx, cy, r, uid="c"):
    """A gold coin with a rim and a star, usable at any size."""
    out = circle(cx, cy + r * 0.12, r, "#c7811a")
    out += circle(cx, cy, r, f"url(#{uid}gold)")
    out += circle(cx, cy, r * 0.78, "none", stroke="#e09a1f", stroke_width=max(1.0, r * 0.09))
    out += poly(star_points(cx, cy, r * 0.46, r * 0.2), "#fff2b0", stroke="#e09a1f",
                stroke_width=max(0.8, r * 0.04))
    out += path(f"M {n(cx - r * 0.62)} {n(cy - r * 0.3)} A {n(r * 0.7)} {n(r * 0.7)} 0 0 1 "
                f"{n(cx - r * 0.15)} {n(cy - r * 0.68)}", stroke="#ffffff",
                stroke_width=max(1.0, r * 0.1), stroke_linecap="round", opacity=0.7)
    return out


def coin_defs(uid="c"):
    return radial(f"{uid}gold", [(0, "#fff3a6"), (0.6, "#ffd23f"), (1, "#f2a81d")],
                  cx=0.4, cy=0.35, r=0.7)


def coin_edge(cx, cy, r):
    """A coin seen from the side, for stacks."""
    h = r * 0.28
    out = rect(cx - r, cy - h / 2, 2 * r, h, h / 2, "#e39a1c", stroke="#b8730f", stroke_width=r * 0.05)
    out += rect(cx - r * 0.9, cy - h * 0.3, r * 1.8, h * 0.25, h * 0.12, "#ffd65a", opacity=0.8)
    return out


def coin_stack(cx, base_y, r, count, uid="c"):
    out = ""
    h = r * 0.28
    for i in range(count):
        out += coin_edge(cx + (i % 2) * r * 0.06, base_y - i * h * 0.92, r)
    top_y = base_y - count * h * 0.92
    out += ellipse(cx, top_y, r, r * 0.32, f"url(#{uid}gold)", stroke="#c7811a", stroke_width=r * 0.05)
    out += ellipse(cx, top_y, r * 0.6, r * 0.17, "none", stroke="#e09a1f", stroke_width=r * 0.06)
    return out


def pencil(x, y, length, width, angle, body="#ffcf3f", uid=""):
    """A pencil whose tip is at (x, y), pointing down-left at `angle` degrees from vertical."""
    w = width
    L = length
    tip = L * 0.2
    parts = ""
    parts += poly([(0, 0), (-w / 2, -tip), (w / 2, -tip)], "#f4d3a1")
    parts += poly([(0, 0), (-w * 0.17, -tip * 0.34), (w * 0.17, -tip * 0.34)], "#4a4458")
    parts += rect(-w / 2, -L + w * 0.9, w, L - tip - w * 0.9, 0, body)
    parts += rect(-w / 2, -L + w * 0.9, w / 3, L - tip - w * 0.9, 0, "#ffffff", opacity=0.25)
    parts += rect(w / 6, -L + w * 0.9, w / 3, L - tip - w * 0.9, 0, "#000000", opacity=0.08)
    parts += rect(-w / 2, -L + w * 0.55, w, w * 0.42, 0, "#c9ced9")
    parts += line(-w / 2, -L + w * 0.69, w / 2, -L + w * 0.69, "#9aa1b3", w * 0.06)
    parts += line(-w / 2, -L + w * 0.83, w / 2, -L + w * 0.83, "#9aa1b3", w * 0.06)
    parts += path(f"M {n(-w / 2)} {n(-L + w * 0.56)} L {n(-w / 2)} {n(-L + w * 0.3)} "
                  f"Q {n(-w / 2)} {n(-L)} 0 {n(-L)} Q {n(w / 2)} {n(-L)} {n(w / 2)} {n(-L + w * 0.3)} "
                  f"L {n(w / 2)} {n(-L + w * 0.56)} Z", "#ff7fa0")
    outline = path(f"M 0 0 L {n(-w / 2)} {n(-tip)} L {n(-w / 2)} {n(-L + w * 0.3)} "
                   f"Q {n(-w / 2)} {n(-L)} 0 {n(-L)} Q {n(w / 2)} {n(-L)} {n(w / 2)} {n(-L + w * 0.3)} "
                   f"L {n(w / 2)} {n(-tip)} Z", stroke=INK, stroke_width=w * 0.07,
                   stroke_linejoin="round", opacity=0.85)
    return group(parts + outline, transform=f"translate({n(x)} {n(y)}) rotate({n(angle)})")


def sparkle(cx, cy, r, fill="#ffffff", op=0.95):
    d = (f"M {n(cx)} {n(cy - r)} Q {n(cx + r * 0.18)} {n(cy - r * 0.18)} {n(cx + r)} {n(cy)} "
         f"Q {n(cx + r * 0.18)} {n(cy + r * 0.18)} {n(cx)} {n(cy + r)} "
         f"Q {n(cx - r * 0.18)} {n(cy + r * 0.18)} {n(cx - r)} {n(cy)} "
         f"Q {n(cx - r * 0.18)} {n(cy - r * 0.18)} {n(cx)} {n(cy - r)} Z")
    return path(d, fill, opacity=op)


def play_badge(cx, cy, r):
    out = circle(cx, cy + r * 0.08, r, "#6a2fb0")
    out += circle(cx, cy, r, "#9b4dff", stroke="#ffffff", stroke_width=r * 0.12)
    out += poly([(cx - r * 0.3, cy - r * 0.45), (cx - r * 0.3, cy + r * 0.45), (cx + r * 0.5, cy)],
                "#ffffff")
    return out


def glow_disc(r_color, defs_id):
    return radial(defs_id, [(0, r_color, 0.55), (1, r_color, 0)])


# --- shop and inventory pictures -------------------------------------------------------------

def shop_backdrop(color, uid):
    defs = radial(f"{uid}glow", [(0, color, 0.45), (0.7, color, 0.12), (1, color, 0)])
    return defs, circle(128, 128, 124, f"url(#{uid}glow)")


# The pen packs' sizes are what the reference server sells (devserver/data/catalog.json,
# items of type 0 with ids 100-104): each picture shows that many pencils.
SERVER_CATALOG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "devserver",
                              "data", "catalog.json")
PEN_COLORS = ["#ffcf3f", "#4fc3f7", "#ff8a65", "#81c784", "#ba68c8", "#ffd54f", "#4db6ac",
              "#f06292"]


def pen_pack_sizes():
    """[(id, pens)] of the five pen packs, in id order."""
    with open(SERVER_CATALOG, encoding="utf-8") as f:
        items = json.load(f)["items"]
    packs = sorted((it["id"], it["value"]) for it in items
                   if it.get("type") == 0 and 100 <= it.get("id", 0) <= 104)
    if [i for i, _ in packs] != list(range(100, 105)) or any(v < 1 for _, v in packs):
        sys.exit("make-assets: the server's catalogue needs pen packs 100-104 of 1 pen or more")
    return packs


def video_coin_pack_id():
    """Id of the coin pack the server's catalogue gives for watching a video."""
    with open(SERVER_CATALOG, encoding="utf-8") as f:
        items = json.load(f)["items"]
    ids = [it["id"] for it in items if it.get("type") == 1 and it.get("PurchaseType") == 6]
    if len(ids) != 1 or not 110 <= ids[0] <= 119:
        sys.exit("make-assets: the server's catalogue needs exactly one video coin pack, 110-119")
    return ids[0]


def pack_pencil(*args, **kw):
    """One counted pencil of a pack picture (the check counts these groups)."""
    return group(pencil(*args, **kw), class_="pack-pencil")


def pen_pack(count):
    """A pen pack of `count` pencils: one, a fan of a few, a cup of up to six, a box of up to
    twelve in two rows, or a big box in three rows."""
    defs, body = shop_backdrop("#6fb6ff", "p")
    if count == 1:
        body += pack_pencil(104, 214, 190, 40, 28)
    elif count <= 3:
        spread = {2: [-16, 16], 3: [-26, 0, 26]}[count]
        for i, a in enumerate(spread):
            body += pack_pencil(128 + a * 0.5, 228, 180, 32, a, PEN_COLORS[i])
    elif count <= 6:
        # A pencil cup with a star.
        for i in range(count):
            a = -30 + 60 * i / (count - 1)
            body += pack_pencil(128 + a * 0.5, 228, 170, 30, a, PEN_COLORS[i])
        body += path("M 80 176 L 176 176 L 168 236 L 88 236 Z", "#5c6bc0", stroke=INK,
                     stroke_width=3, stroke_linejoin="round")
        body += rect(80, 170, 96, 14, 5, "#7986cb", stroke=INK, stroke_width=3)
        body += poly(star_points(128, 208, 14, 6), "#ffd54f")
    else:
        # A box tied with a ribbon, the pencils standing in rows, the back rows taller.
        rows = 2 if count <= 12 else 3
        left, right = (52, 204) if rows == 2 else (30, 226)
        per_row = -(-count // rows)
        width = min(24, (right - left - 8) / per_row)
        drawn = 0
        for r in range(rows):
            k = min(per_row, count - drawn)
            step = (right - left - width) / max(1, k - 1 + 0.5)
            offset = step / 2 if r % 2 else 0
            for i in range(k):
                x = left + width / 2 + offset + i * step
                tilt = (i - (k - 1) / 2) * 2.5
                body += pack_pencil(x, 200, 168 - r * 22, width, tilt,
                                    PEN_COLORS[(drawn + i + r * 3) % len(PEN_COLORS)])
            drawn += k
        box, lid = ("#ef5350", "#e53935") if rows == 2 else ("#7e57c2", "#673ab7")
        w = right - left
        body += rect(left, 130, w, 100, 14, box, stroke=INK, stroke_width=3.5)
        body += rect(left, 130, w, 24, 10, lid, stroke=INK, stroke_width=3.5)
        body += rect(118, 130, 20, 100, 0, "#ffd54f", stroke=INK, stroke_width=2.5)
        body += path("M 128 130 C 98 96 88 122 118 132 M 128 130 C 158 96 168 122 138 132",
                     "#ffd54f", stroke=INK, stroke_width=3)
        if rows == 3:
            body += sparkle(224, 44, 14) + sparkle(34, 70, 10) + sparkle(236, 214, 8)
            body += poly(star_points(206, 204, 22, 10), "#ffd54f", stroke=INK, stroke_width=3)
    return doc(256, 256, body, defs)


def coin_pack(level):
    """A coin pack picture: level 0 is the free pack for watching a video, then bigger and bigger."""
    defs, body = shop_backdrop("#ffcf3f", "k")
    defs += coin_defs("c")
    if level == 0:
        body += coin(116, 128, 80)
        body += group(play_badge(186, 186, 40), class_="play-badge")
        return doc(256, 256, body, defs)
    if level == 1:
        body += coin(128, 128, 76)
    elif level == 2:
        body += coin_stack(128, 210, 64, 5) + coin(150, 92, 40)
    elif level == 3:
        body += coin_stack(92, 214, 54, 5) + coin_stack(164, 214, 54, 8)
    elif level == 4:
        body += (coin_stack(70, 220, 46, 6) + coin_stack(186, 220, 46, 7) +
                 coin_stack(128, 228, 50, 10))
    elif level in (5, 6):
        # A heap of coins.
        rows = [(4, 206, 36), (3, 178, 36), (2, 150, 36)] if level == 5 else \
               [(5, 212, 32), (4, 186, 32), (3, 160, 32), (2, 134, 32), (1, 108, 32)]
        for cnt, y, r in rows:
            for i in range(cnt):
                x = 128 + (i - (cnt - 1) / 2) * r * 1.45
                body += coin(x, y, r)
    elif level in (7, 8):
        # A money bag.
        s = 1.0 if level == 7 else 1.12
        g = f"translate(128 140) scale({n(s)}) translate(-128 -140)"
        bag = path("M 100 78 Q 84 50 102 44 Q 128 58 154 44 Q 172 50 156 78 Z", "#b07a3b",
                   stroke=INK, stroke_width=3.5)
        bag += path("M 100 78 C 30 120 40 226 128 226 C 216 226 226 120 156 78 Z", "#c98d48",
                    stroke=INK, stroke_width=3.5)
        bag += rect(96, 72, 64, 14, 7, "#8a5a2b", stroke=INK, stroke_width=3)
        bag += coin(128, 158, 34)
        body += group(bag, transform=g)
        body += coin(58, 208, 26) + coin(200, 212, 22)
        if level == 8:
            body += coin(212, 176, 20) + coin(36, 170, 18) + coin(92, 226, 20) + sparkle(206, 70, 14)
            body += sparkle(46, 62, 10)
    else:
        # Treasure chests overflowing.
        big = level >= 9
        body += ellipse(128, 96, 80, 34, "#ffd23f")
        for x, y in ((80, 96), (108, 84), (136, 80), (166, 90), (96, 70), (150, 66), (124, 60)):
            body += coin(x, y, 22)
        body += path("M 38 110 L 218 110 L 208 226 L 48 226 Z", "#9c5a2c", stroke=INK, stroke_width=4,
                     stroke_linejoin="round")
        body += rect(38, 104, 180, 26, 6, "#b8703a", stroke=INK, stroke_width=4)
        for x in (60, 196):
            body += rect(x - 8, 104, 16, 122, 2, "#ffca28", stroke=INK, stroke_width=3)
        body += rect(112, 132, 32, 36, 6, "#ffca28", stroke=INK, stroke_width=3)
        body += circle(128, 146, 5, INK) + rect(126, 146, 4, 12, 1, INK)
        if big:
            body += sparkle(214, 54, 18) + sparkle(40, 70, 13) + sparkle(226, 150, 10)
            body += poly(star_points(200, 210, 26, 12), "#ff5a7a", stroke=INK, stroke_width=3)
    return doc(256, 256, body, defs)


# --- chat avatar frames 40-47 ---------------------------------------------------------------

def frame(kind):
    """Rings drawn over a 256x256 avatar; the inside (radius 108) is left transparent."""
    defs = ""
    body = ""
    R_IN, R_OUT = 110, 126
    mid = (R_IN + R_OUT) / 2
    ring = lambda fill, **kw: path(  # noqa: E731
        f"M 128 {128 - R_OUT} A {R_OUT} {R_OUT} 0 1 1 127.99 {128 - R_OUT} Z "
        f"M 128 {128 - R_IN} A {R_IN} {R_IN} 0 1 0 128.01 {128 - R_IN} Z", fill,
        fill_rule="evenodd", **kw)
    if kind == "silver":
        defs = linear("g", [(0, "#ffffff"), (0.5, "#b7bfcf"), (1, "#7c879e")], 0, 0, 1, 1)
        body += ring("url(#g)", stroke="#5e6880", stroke_width=2)
        for a in range(0, 360, 90):
            x, y = polar(128, 128, mid, a)
            body += circle(x, y, 9, "#eef2fa", stroke="#5e6880", stroke_width=2)
    elif kind == "gold":
        defs = linear("g", [(0, "#fff3a6"), (0.5, "#ffc928"), (1, "#c7811a")], 0, 0, 1, 1)
        body += ring("url(#g)", stroke="#9a5f0c", stroke_width=2)
        for a in range(0, 360, 20):
            x, y = polar(128, 128, mid, a)
            body += circle(x, y, 4, "#fff8d6")
        x, y = polar(128, 128, mid, 0)
        body += poly(star_points(x, y - 2, 20, 9), "#ffe066", stroke="#9a5f0c", stroke_width=2.5)
    elif kind == "rainbow":
        cols = ["#ff5a5a", "#ff9f3f", "#ffd93f", "#6fd66f", "#3fb6ff", "#7a6bff", "#d16bff"]
        step = 360 / len(cols)
        for i, c in enumerate(cols):
            body += arc_segment(128, 128, R_IN, R_OUT, i * step, (i + 1) * step + 0.5, c)
        body += circle(128, 128, R_OUT, "none", stroke="#ffffff", stroke_width=2, opacity=0.8)
        body += circle(128, 128, R_IN, "none", stroke="#ffffff", stroke_width=2, opacity=0.8)
    elif kind == "stars":
        body += ring("#3b3f9e", stroke="#23266b", stroke_width=2)
        for i, a in enumerate(range(0, 360, 30)):
            x, y = polar(128, 128, mid, a)
            r = 12 if i % 2 == 0 else 8
            body += poly(star_points(x, y, r, r * 0.45, rot=-90 + a), "#ffe14d", stroke="#c99a00",
                         stroke_width=1.5)
    elif kind == "hearts":
        body += ring("#ff9ec4", stroke="#e0558c", stroke_width=2)
        for i, a in enumerate(range(0, 360, 30)):
            x, y = polar(128, 128, mid, a)
            s = 10 if i % 2 == 0 else 7
            body += group(heart(0, 0, s, "#ff3f7f", stroke="#ffffff", stroke_width=1.5),
                          transform=f"translate({n(x)} {n(y)}) rotate({a})")
    elif kind == "laurel":
        body += circle(128, 128, mid, "none", stroke="#5a8f2e", stroke_width=4)
        for side in (-1, 1):
            for i in range(11):
                a = 180 + side * (14 + i * 14.5)
                x, y = polar(128, 128, mid, a)
                rot = a + (60 if side > 0 else -60)
                body += ellipse(x, y, 6, 13, "#7cc143" if i % 2 else "#5fa832", rot=rot,
                                stroke="#3f7a1f", stroke_width=1.5)
        x, y = polar(128, 128, mid, 180)
        body += circle(x, y, 9, "#ff5a5a", stroke="#a8262b", stroke_width=2)
        body += circle(x - 10, y + 2, 7, "#ff5a5a", stroke="#a8262b", stroke_width=2)
        body += circle(x + 10, y + 2, 7, "#ff5a5a", stroke="#a8262b", stroke_width=2)
    elif kind == "flames":
        defs = linear("f", [(0, "#ffe14d"), (0.5, "#ff8a1f"), (1, "#ff3d1f")], 0, 0, 0, 1)
        for i, a in enumerate(range(0, 360, 20)):
            h = 22 if i % 2 == 0 else 16
            tip = polar(128, 128, R_OUT + h * 0.4, a)
            l_ = polar(128, 128, R_IN - 2, a - 12)
            r_ = polar(128, 128, R_IN - 2, a + 12)
            body += path(f"M {n(l_[0])} {n(l_[1])} Q {n(tip[0])} {n(tip[1])} {n(tip[0])} {n(tip[1])} "
                         f"Q {n(tip[0])} {n(tip[1])} {n(r_[0])} {n(r_[1])} Z", "#ff6a1f")
        body += ring("url(#f)", stroke="#c2300f", stroke_width=2)
    elif kind == "gems":
        body += ring("#2c5d8f", stroke="#143a63", stroke_width=2)
        gem_cols = ["#4fe3ff", "#ff4fa3", "#7dff6a", "#ffd84f", "#b36bff", "#ff6a4f"]
        for i, a in enumerate(range(0, 360, 45)):
            x, y = polar(128, 128, mid, a)
            c = gem_cols[i % len(gem_cols)]
            pts = [(x, y - 12), (x + 10, y), (x, y + 12), (x - 10, y)]
            body += group(poly(pts, c, stroke="#ffffff", stroke_width=2) +
                          poly([(x, y - 12), (x + 10, y), (x, y)], "#ffffff", opacity=0.45),
                          transform=f"rotate({a} {n(x)} {n(y)})")
        for a in range(22, 360, 45):
            x, y = polar(128, 128, mid, a)
            body += circle(x, y, 3, "#cfe8ff")
    return doc(256, 256, body, defs)


FRAMES = ["silver", "gold", "rainbow", "stars", "hearts", "laurel", "flames", "gems"]


# --- keyboard skins 30-33 -------------------------------------------------------------------

SKINS = {
    # id: (name, key face, key edge, key down face, panel top, panel bottom, accent, pattern)
    30: ("classic", "#ffffff", "#b9c3d6", "#c4d8ff", "#dfe7f5", "#c3cfe6", "#4c8df6", "dots"),
    31: ("candy", "#ffe3f1", "#e68ab8", "#ff9fcd", "#ffb3d6", "#c88cf2", "#ff4f9a", "hearts"),
    32: ("wood", "#f3d3a2", "#9c6434", "#c8945a", "#a86b3c", "#7a4a26", "#5c3a1e", "grain"),
    33: ("neon", "#1f2b4d", "#00e5ff", "#0b5f80", "#0e1430", "#1a0f3a", "#00e5ff", "grid"),
}

KEY_W, KEY_H = 120, 140


def key_picture(skin, state):
    name, face, edge, down, top, bottom, accent, pattern = SKINS[skin]
    defs = linear("kf", [(0, face), (1, down if state == "up" else face)])
    lip = 12
    body = ""
    if state == "up":
        body += rect(4, 10, KEY_W - 8, KEY_H - 12, 22, edge)
        body += rect(4, 4, KEY_W - 8, KEY_H - 4 - lip, 22, "url(#kf)",
                     stroke=edge if skin != 33 else accent, stroke_width=3)
        body += rect(14, 12, KEY_W - 28, 20, 10, "#ffffff", opacity=0.35 if skin != 33 else 0.08)
    elif state == "down":
        body += rect(4, lip + 2, KEY_W - 8, KEY_H - lip - 4, 22, down,
                     stroke=edge if skin != 33 else accent, stroke_width=3)
        body += rect(10, lip + 8, KEY_W - 20, 14, 7, "#000000", opacity=0.08)
        if skin == 33:
            body += rect(4, lip + 2, KEY_W - 8, KEY_H - lip - 4, 22, "none", stroke=accent,
                         stroke_width=8, opacity=0.35)
    else:
        body += rect(4, 10, KEY_W - 8, KEY_H - 12, 22, edge, opacity=0.5)
        body += rect(4, 4, KEY_W - 8, KEY_H - 4 - lip, 22, face, opacity=0.45,
                     stroke=edge, stroke_width=3)
    if pattern == "grain" and state != "disable":
        y0 = 4 if state == "up" else lip + 2
        for i, y in enumerate((30, 58, 86, 108)):
            body += path(f"M 16 {y0 + y} Q 60 {y0 + y - 6 + i * 3} 104 {y0 + y}", stroke="#b98550",
                         stroke_width=2, opacity=0.45)
    return doc(KEY_W, KEY_H, body, defs)


PANEL_W, PANEL_H = 1080, 640


def keyboard_panel(skin):
    name, face, edge, down, top, bottom, accent, pattern = SKINS[skin]
    defs = linear("pb", [(0, top), (1, bottom)])
    body = rect(0, 0, PANEL_W, PANEL_H, 0, "url(#pb)")
    body += rect(0, 0, PANEL_W, 10, 0, accent, opacity=0.6)
    if pattern == "dots":
        for y in range(40, PANEL_H, 60):
            for x in range(30 + (y // 60 % 2) * 30, PANEL_W, 60):
                body += circle(x, y, 3, "#ffffff", opacity=0.4)
    elif pattern == "hearts":
        for j, y in enumerate(range(50, PANEL_H, 90)):
            for i, x in enumerate(range(40 + (j % 2) * 60, PANEL_W, 120)):
                body += heart(x, y, 12, "#ffffff", opacity=0.28)
    elif pattern == "grain":
        for i, y in enumerate(range(30, PANEL_H, 46)):
            wob = 8 + (i * 7) % 13
            body += path(f"M 0 {y} C 270 {y - wob} 540 {y + wob} 810 {y - wob / 2} S 1080 {y + 4} 1080 {y}",
                         stroke="#4a2a12", stroke_width=3, opacity=0.25)
        for x, y in ((220, 170), (760, 420), (930, 120)):
            body += ellipse(x, y, 40, 14, "none", stroke="#4a2a12", stroke_width=3, opacity=0.3)
            body += ellipse(x, y, 18, 6, "#4a2a12", opacity=0.25)
    elif pattern == "grid":
        for x in range(0, PANEL_W + 1, 60):
            body += line(x, 0, x, PANEL_H, accent, 1.5, opacity=0.12)
        for y in range(0, PANEL_H + 1, 60):
            body += line(0, y, PANEL_W, y, accent, 1.5, opacity=0.12)
        body += rect(0, 10, PANEL_W, 4, 0, "#ff3fd4", opacity=0.5)
    return doc(PANEL_W, PANEL_H, body, defs)


def keyboard_preview(skin):
    """The shop picture of a skin: a small keyboard on a card."""
    name, face, edge, down, top, bottom, accent, pattern = SKINS[skin]
    defs = linear("pb", [(0, top), (1, bottom)])
    body = rect(16, 48, 224, 160, 26, "url(#pb)", stroke=accent, stroke_width=5)
    for r in range(3):
        for c in range(5):
            x = 34 + c * 40
            y = 70 + r * 44
            body += rect(x, y + 4, 32, 34, 8, edge)
            body += rect(x, y, 32, 32, 8, face, stroke=edge if skin != 33 else accent, stroke_width=2)
    body += rect(74, 200 - 12, 108, 10, 5, face, stroke=edge, stroke_width=2)
    return doc(256, 256, body, defs)


# --- answer cells 1000-1004 ----------------------------------------------------------------

def cell(mode):
    s = 128
    out = ""
    defs = ""
    if mode == "normal":
        out += rect(6, 12, s - 12, s - 14, 22, "#c9d2e6")
        out += rect(6, 6, s - 12, s - 16, 22, "#ffffff", stroke="#c9d2e6", stroke_width=3)
    elif mode == "lock":
        defs = linear("g", [(0, "#7f8cff"), (1, "#5b5bd6")])
        out += rect(6, 12, s - 12, s - 14, 22, "#3f3fa8")
        out += rect(6, 6, s - 12, s - 16, 22, "url(#g)", stroke="#3f3fa8", stroke_width=3)
        # A small padlock in the corner: the first letter is given and cannot change.
        out += rect(16, 26, 18, 14, 3, "#ffffff", opacity=0.8)
        out += path("M 19 26 L 19 21 A 6 6 0 0 1 31 21 L 31 26", stroke="#ffffff", stroke_width=3,
                    opacity=0.8)
    elif mode == "hint":
        defs = linear("g", [(0, "#ffe27a"), (1, "#ffbf3f")])
        out += rect(6, 12, s - 12, s - 14, 22, "#d99a16")
        out += rect(6, 6, s - 12, s - 16, 22, "url(#g)", stroke="#d99a16", stroke_width=3)
        out += sparkle(24, 26, 9)
    elif mode == "hint_low":
        out += rect(6, 12, s - 12, s - 14, 22, "#ffd36b", opacity=0.35)
        out += rect(6, 6, s - 12, s - 16, 22, "#fff4cf", stroke="#f0b83a", stroke_width=3,
                    stroke_dasharray="10 7")
    elif mode == "correct":
        defs = linear("g", [(0, "#7ee08a"), (1, "#3fbf5a")])
        out += rect(6, 12, s - 12, s - 14, 22, "#2a8f40")
        out += rect(6, 6, s - 12, s - 16, 22, "url(#g)", stroke="#2a8f40", stroke_width=3)
        out += path("M 16 28 L 23 35 L 36 20", stroke="#ffffff", stroke_width=4.5, stroke_linecap="round",
                    stroke_linejoin="round", opacity=0.9)
    out += rect(18, 14, s - 36, 16, 8, "#ffffff", opacity=0.3 if mode != "normal" else 0)
    return doc(s, s, out, defs)


# --- message box icons, fallback -----------------------------------------------------------

def message_icon(kind):
    s = 192
    if kind == "normal":
        defs = linear("g", [(0, "#6fb6ff"), (1, "#2f7be6")])
        body = circle(96, 102, 84, "#1f5fb0")
        body += circle(96, 96, 84, "url(#g)", stroke="#ffffff", stroke_width=8)
        body += circle(96, 58, 13, "#ffffff")
        body += rect(84, 82, 24, 70, 12, "#ffffff")
    else:
        defs = linear("g", [(0, "#ffb36b"), (1, "#ff4f4f")])
        body = path("M 96 20 L 182 170 Q 186 182 172 182 L 20 182 Q 6 182 10 170 Z", "#c2300f",
                    transform="translate(0 6)", stroke="#c2300f", stroke_width=8, stroke_linejoin="round")
        body += path("M 96 20 L 182 170 Q 186 182 172 182 L 20 182 Q 6 182 10 170 Z", "url(#g)",
                     stroke="#ffffff", stroke_width=8, stroke_linejoin="round")
        body += rect(84, 66, 24, 68, 12, "#ffffff")
        body += circle(96, 154, 13, "#ffffff")
    return doc(s, s, body, defs)


def fallback():
    # Plainly a missing picture: a magenta and black checkerboard with a question mark.
    body = rect(0, 0, 256, 256, 0, "#000000")
    for y in range(0, 256, 32):
        for x in range(0, 256, 32):
            if (x // 32 + y // 32) % 2 == 0:
                body += rect(x, y, 32, 32, 0, "#ff00ff")
    body += circle(128, 128, 70, "#ffffff", stroke="#000000", stroke_width=6)
    body += path("M 102 108 A 26 26 0 1 1 140 130 Q 128 138 128 152 L 128 158", stroke="#000000",
                 stroke_width=16, stroke_linecap="round", stroke_linejoin="round")
    body += circle(128, 182, 10, "#000000")
    return doc(256, 256, body)


# --- general interface pieces --------------------------------------------------------------

def panel(kind):
    """Nine-slice panels: 256x256, corners of 48 px (see the slices in the manifest)."""
    if kind == "light":
        defs = linear("g", [(0, "#ffffff"), (1, "#f1f4fb")])
        body = rect(4, 10, 248, 242, 44, "#000000", opacity=0.15)
        body += rect(4, 4, 248, 242, 44, "url(#g)", stroke="#d3dbec", stroke_width=4)
    elif kind == "dark":
        defs = linear("g", [(0, "#3a3f78"), (1, "#262a55")])
        body = rect(4, 10, 248, 242, 44, "#000000", opacity=0.25)
        body += rect(4, 4, 248, 242, 44, "url(#g)", stroke="#5c62b0", stroke_width=4)
    else:  # message: cream card with a coloured header stripe
        defs = linear("g", [(0, "#fffaf0"), (1, "#fff1d6")])
        body = rect(4, 10, 248, 242, 44, "#000000", opacity=0.18)
        body += rect(4, 4, 248, 242, 44, "url(#g)", stroke="#f0c36b", stroke_width=5)
        body += rect(20, 16, 216, 10, 5, "#ffffff", opacity=0.8)
    return doc(256, 256, body, defs)


# Top, bottom and lip colours. White captions need at least 4.5:1 against the face, so
# the coloured faces are deep; the gold face is light and takes a dark caption.
BUTTONS = {
    "primary": ("#1a8540", "#126b31", "#0b4d22"),
    "secondary": ("#2a6fd6", "#1f56b0", "#153d80"),
    "danger": ("#d0352e", "#b32a24", "#82201b"),
    "gold": ("#ffe27a", "#ffb020", "#c77e0a"),
}


def button(kind, pressed=False):
    """Nine-slice button faces, 360x128, corners of 56 px."""
    top, bottom, edge = BUTTONS[kind]
    defs = linear("g", [(0, top), (1, bottom)])
    lip = 12
    if not pressed:
        body = rect(4, 12, 352, 112, 52, edge)
        body += rect(4, 4, 352, 112 - lip + 8, 52, "url(#g)")
        body += rect(28, 14, 304, 26, 13, "#ffffff", opacity=0.35)
    else:
        body = rect(4, 4 + lip, 352, 108, 52, "url(#g)", stroke=edge, stroke_width=4)
        body += rect(28, 18 + lip, 304, 18, 9, "#000000", opacity=0.08)
    return doc(360, 128, body, defs)


def icon_coin():
    return doc(128, 128, coin(64, 60, 54), coin_defs("c"))


def icon_pen():
    return doc(128, 128, pencil(42, 116, 120, 30, 38))


def icon_simple(kind):
    """White glyphs (tint them with a colour modulation) on a transparent 96x96 canvas."""
    w = "#ffffff"
    sw = 12
    if kind == "close":
        body = path("M 26 26 L 70 70 M 70 26 L 26 70", stroke=w, stroke_width=sw, stroke_linecap="round")
    elif kind == "back":
        body = path("M 58 18 L 28 48 L 58 78", stroke=w, stroke_width=sw, stroke_linecap="round",
                    stroke_linejoin="round")
    elif kind == "arrow_up":
        body = path("M 18 62 L 48 32 L 78 62", stroke=w, stroke_width=sw, stroke_linecap="round",
                    stroke_linejoin="round")
    elif kind == "arrow_down":
        body = path("M 18 34 L 48 64 L 78 34", stroke=w, stroke_width=sw, stroke_linecap="round",
                    stroke_linejoin="round")
    elif kind == "backspace":
        body = path("M 34 22 L 84 22 Q 90 22 90 28 L 90 68 Q 90 74 84 74 L 34 74 L 8 48 Z", stroke=w,
                    stroke_width=8, stroke_linejoin="round")
        body += path("M 48 36 L 72 60 M 72 36 L 48 60", stroke=w, stroke_width=8, stroke_linecap="round")
    elif kind == "music":
        body = path("M 38 70 L 38 22 L 78 14 L 78 62", stroke=w, stroke_width=8, stroke_linejoin="round")
        body += ellipse(28, 70, 13, 10, w, rot=-20) + ellipse(68, 62, 13, 10, w, rot=-20)
    elif kind == "sound":
        body = path("M 12 36 L 28 36 L 50 18 L 50 78 L 28 60 L 12 60 Z", w)
        body += path("M 62 34 Q 72 48 62 62 M 72 24 Q 90 48 72 72", stroke=w, stroke_width=7,
                     stroke_linecap="round")
    elif kind == "settings":
        teeth = "".join(group(rect(38, 4, 20, 24, 5, w), transform=f"rotate({a} 48 48)")
                        for a in range(0, 360, 45))
        hole = f'<mask id="m">{rect(0, 0, 96, 96, 0, "#ffffff")}{circle(48, 48, 12, "#000000")}</mask>'
        return doc(96, 96, group(teeth + circle(48, 48, 30, w), mask="url(#m)"), hole)
    elif kind == "clock":
        body = circle(48, 48, 36, "none", stroke=w, stroke_width=8)
        body += path("M 48 26 L 48 48 L 64 58", stroke=w, stroke_width=7, stroke_linecap="round",
                     stroke_linejoin="round")
    elif kind == "star":
        body = poly(star_points(48, 50, 42, 18), w, stroke=w, stroke_width=4, stroke_linejoin="round")
    elif kind == "check":
        body = path("M 18 50 L 40 72 L 80 26", stroke=w, stroke_width=sw, stroke_linecap="round",
                    stroke_linejoin="round")
    elif kind == "play":
        body = poly([(30, 18), (30, 78), (80, 48)], w, stroke=w, stroke_width=6, stroke_linejoin="round")
    elif kind == "chat":
        body = path("M 20 18 L 76 18 Q 86 18 86 28 L 86 58 Q 86 68 76 68 L 44 68 L 24 84 L 28 68 L 20 68 "
                    "Q 10 68 10 58 L 10 28 Q 10 18 20 18 Z", w)
    elif kind == "trophy":
        body = path("M 26 12 L 70 12 L 70 40 Q 70 62 48 64 Q 26 62 26 40 Z", w)
        body += path("M 26 20 L 12 20 Q 12 44 30 46 M 70 20 L 84 20 Q 84 44 66 46", stroke=w, stroke_width=6,
                     stroke_linejoin="round")
        body += rect(42, 62, 12, 14, 0, w) + rect(28, 76, 40, 10, 4, w)
    elif kind == "shop":
        body = path("M 14 34 L 82 34 L 76 84 L 20 84 Z", w, stroke=w, stroke_width=4, stroke_linejoin="round")
        body += path("M 32 40 L 32 26 A 16 16 0 0 1 64 26 L 64 40", stroke=w, stroke_width=7,
                     stroke_linecap="round")
    elif kind == "home":
        body = path("M 48 12 L 88 46 L 76 46 L 76 84 L 58 84 L 58 60 L 38 60 L 38 84 L 20 84 L 20 46 L 8 46 Z",
                    w, stroke=w, stroke_width=4, stroke_linejoin="round")
    elif kind == "user":
        body = circle(48, 30, 18, w)
        body += path("M 14 86 Q 14 54 48 54 Q 82 54 82 86 Z", w)
    elif kind == "mail":
        body = rect(10, 22, 76, 54, 8, "none", stroke=w, stroke_width=7)
        body += path("M 14 28 L 48 54 L 82 28", stroke=w, stroke_width=7, stroke_linejoin="round")
    elif kind == "phone":
        body = rect(26, 8, 44, 80, 10, "none", stroke=w, stroke_width=7)
        body += circle(48, 74, 5, w) + line(40, 18, 56, 18, w, 5)
    elif kind == "gift":
        body = rect(14, 38, 68, 16, 3, w) + rect(20, 56, 56, 30, 3, w)
        body += path("M 48 38 C 30 14 16 30 40 38 M 48 38 C 66 14 80 30 56 38", stroke=w, stroke_width=6,
                     stroke_linecap="round")
        return doc(96, 96, group(body, mask="url(#m)"),
                   f'<mask id="m">{rect(0, 0, 96, 96, 0, "#ffffff")}{rect(44, 36, 8, 52, 0, "#000000")}</mask>')
    elif kind == "lock":
        body = rect(18, 42, 60, 44, 8, w)
        body += path("M 30 42 L 30 30 A 18 18 0 0 1 66 30 L 66 42", stroke=w, stroke_width=8)
    elif kind == "info":
        body = circle(48, 48, 38, "none", stroke=w, stroke_width=7)
        body += circle(48, 30, 6, w) + rect(43, 42, 10, 30, 5, w)
    return doc(96, 96, body)


def menu_background(kind):
    W, H = 1080, 1920
    if kind == "menu":
        defs = linear("g", [(0, "#4a3fb8"), (0.55, "#2f6fd6"), (1, "#23b5c9")])
        tint = "#ffffff"
    else:
        defs = linear("g", [(0, "#ffd68a"), (0.5, "#ff9f7a"), (1, "#d9679b")])
        tint = "#ffffff"
    body = rect(0, 0, W, H, 0, "url(#g)")
    # Soft bubbles and scattered letter tiles; deterministic positions from a simple sequence.
    seed = 7 if kind == "menu" else 11
    state = seed
    def rnd():
        nonlocal state
        state = (state * 1103515245 + 12345) % 2147483648
        return state / 2147483648
    for _ in range(14):
        x, y, r = rnd() * W, rnd() * H, 60 + rnd() * 180
        body += circle(x, y, r, tint, opacity=round(0.04 + rnd() * 0.06, 2))
    for _ in range(22):
        x, y, s = rnd() * W, rnd() * H, 50 + rnd() * 60
        a = -25 + rnd() * 50
        tile = rect(-s / 2, -s / 2, s, s, s * 0.22, tint, opacity=0.10)
        tile += rect(-s / 2 + 6, -s / 2 + 6, s - 12, s * 0.18, s * 0.09, tint, opacity=0.10)
        body += group(tile, transform=f"translate({n(x)} {n(y)}) rotate({n(a)})")
    for _ in range(18):
        body += sparkle(rnd() * W, rnd() * H, 8 + rnd() * 14, tint, 0.35)
    return doc(W, H, body, defs)


# --- house-made ad creatives: small landscape pictures served by the desktop ad inventory --

def ad_landscape(kind):
    W, H = 640, 352
    colors = {"words": ("#5b47d6", "#2fa8f0"), "books": ("#ff9f7a", "#d9679b"),
              "league": ("#1f9d6b", "#23b5c9")}[kind]
    defs = linear("g", [(0, colors[0]), (1, colors[1])], x2=1, y2=1)
    body = rect(0, 0, W, H, 0, "url(#g)")
    for i, (x, y, r) in enumerate([(70, 60, 90), (560, 300, 120), (330, 20, 60), (600, 60, 40)]):
        body += circle(x, y, r, "#ffffff", opacity=0.08 + 0.02 * i)
    if kind == "words":
        for i in range(5):
            x, y, a = 90 + i * 100, 150 + (i % 2) * 40, -12 + i * 6
            tile = rect(-42, -42, 84, 84, 18, "#fff4d6") + rect(-30, -30, 60, 14, 7, "#ffd66b")
            body += group(tile, transform=f"translate({n(x)} {n(y)}) rotate({n(a)})")
    elif kind == "books":
        for i, c in enumerate(["#3f51b5", "#ffb020", "#1fc7b0", "#ff5a6a"]):
            body += rect(190 + i * 70, 90 + (i % 2) * 20, 56, 200 - (i % 2) * 20, 8, c)
            body += rect(196 + i * 70, 120 + (i % 2) * 20, 44, 10, 4, "#ffffff", opacity=0.7)
        body += rect(160, 290, 320, 16, 8, "#5a3a1a")
    else:
        defs += coin_defs("a")
        body += coin_stack(230, 280, 60, 5, "a") + coin_stack(410, 280, 60, 3, "a")
    for i in range(6):
        body += sparkle(60 + i * 105, 40 + (i % 3) * 110, 10 + (i % 2) * 6, "#ffffff", 0.6)
    return doc(W, H, body, defs)


# --- fortune wheel -------------------------------------------------------------------------

# Sector k is centred k*45 degrees clockwise from the top of the unrotated picture. Turned
# clockwise by k*45 degrees (a counter-clockwise rotation of -k*45), the wheel rests on sector
# (8 - k) % 8 under a pointer at the top. Each sector shows the prize the reference server gives
# for it (devserver/data/settings.json, rules.wheel): the amount and a coin or pencils.
WHEEL_COLORS = ["#ff5a6a", "#ffb020", "#3fbf5a", "#2fa8f0", "#7a5cf0", "#ff7fb0", "#1fc7b0",
                "#ff8a3f"]
SERVER_SETTINGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "devserver",
                               "data", "settings.json")

# Persian digits drawn with strokes in a 40x60 box centred on the origin, so no font is needed.
DIGIT_STROKES = {
    "0": "M 0 -5 L 5 0 L 0 5 L -5 0 Z",
    "1": "M -3 -27 Q 3 0 2 27",
    "2": "M 14 -28 Q 12 -10 2 -10 Q -8 -10 -12 -26 M -11 -20 Q 2 0 2 27",
    "3": "M 16 -28 Q 15 -12 9 -12 Q 3 -12 2 -24 Q 1 -10 -5 -10 Q -11 -10 -13 -26 M -12 -20 Q 2 0 2 27",
    "4": "M 10 -27 Q -12 -22 -4 -10 Q 2 -4 12 -10 M 12 -10 Q -16 -4 -6 12 Q 0 18 2 27",
    "5": "M 0 -24 Q -20 0 -14 18 Q -8 28 0 16 Q 8 28 14 18 Q 20 0 0 -24 Z",
    "6": "M -12 -24 Q 12 -28 12 -14 Q 8 -6 -6 -10 M 10 -12 Q 6 10 -6 27",
    "7": "M -15 -26 L 0 27 L 15 -26",
    "8": "M -15 27 L 0 -26 L 15 27",
    "9": "M 10 -12 Q -14 -8 -10 -20 Q -4 -30 10 -22 Q 12 0 4 27",
}


def persian_number(value, x, y, height, color, edge):
    """A whole number in Persian digits, centred at (x, y), `height` pixels tall."""
    digits = str(value)
    k = height / 60
    advance = 44 * k
    left = x - advance * (len(digits) - 1) / 2
    out = ""
    for i, d in enumerate(digits):
        tr = f"translate({n(left + i * advance)} {n(y)}) scale({n(k)})"
        out += path(DIGIT_STROKES[d], stroke=edge, stroke_width=17, stroke_linecap="round",
                    stroke_linejoin="round", transform=tr)
        out += path(DIGIT_STROKES[d], stroke=color, stroke_width=9, stroke_linecap="round",
                    stroke_linejoin="round", transform=tr)
    return out


def wheel_prizes():
    with open(SERVER_SETTINGS, encoding="utf-8") as f:
        prizes = json.load(f)["rules"]["wheel"]
    if len(prizes) != 8:
        sys.exit("make-assets: the server's wheel needs exactly 8 sectors")
    return [("pens", p["pens"]) if p.get("pens") else ("coins", p.get("coins", 0)) for p in prizes]


def wheel_face():
    S = 800
    c = S / 2
    defs = coin_defs("c")
    defs += radial("shine", [(0, "#ffffff", 0.35), (1, "#ffffff", 0)], cx=0.5, cy=0.3, r=0.6)
    body = circle(c, c + 8, 392, "#000000", opacity=0.2)
    body += circle(c, c, 392, "#7a3b9e")
    body += circle(c, c, 372, "#ffcf3f", stroke="#c7811a", stroke_width=6)
    R = 350
    for k in range(8):
        body += arc_segment(c, c, 0, R, k * 45 - 22.5, k * 45 + 22.5, WHEEL_COLORS[k],
                            stroke="#ffffff", stroke_width=6, stroke_linejoin="round")
    for k, (kind, amount) in enumerate(wheel_prizes()):
        # Drawn upright for sector 0, then turned into place: the amount outside, the icon inside.
        inner = persian_number(amount, 0, -282, 58, "#ffffff", INK)
        if kind == "coins":
            inner += coin_stack(0, -150, 40, 3) + coin(22, -205, 26)
        elif amount == 1:
            inner += pencil(-18, -135, 100, 28, 20)
        else:
            inner += pencil(-34, -135, 96, 26, 14, "#4fc3f7") + pencil(2, -131, 96, 26, 28)
        body += group(inner, transform=f"translate({n(c)} {n(c)}) rotate({k * 45})")
    for a in range(0, 360, 15):
        x, y = polar(c, c, 382, a + 7.5)
        body += circle(x, y, 7, "#fff8d6" if (a // 15) % 2 == 0 else "#ffffff", stroke="#c7811a",
                       stroke_width=2)
    body += circle(c, c, R, "url(#shine)")
    return doc(S, S, body, defs)


def pen_empty():
    """An empty place in the pen row: a pale dashed pencil outline, 128x128."""
    body = path("M 42 116 L 30 86 L 84 14 Q 92 6 100 12 L 110 20 Q 116 28 108 36 L 54 108 Z",
                "#ffffff", opacity=0.12)
    body += path("M 42 116 L 30 86 L 84 14 Q 92 6 100 12 L 110 20 Q 116 28 108 36 L 54 108 Z",
                 stroke="#ffffff", stroke_width=5, stroke_dasharray="10 8", stroke_linejoin="round",
                 opacity=0.55)
    return doc(128, 128, body)


def wheel_pointer():
    body = path("M 60 150 L 18 44 A 46 46 0 1 1 102 44 Z", "#c2300f", transform="translate(0 4)")
    body += path("M 60 150 L 18 44 A 46 46 0 1 1 102 44 Z", "#ff4f4f", stroke="#ffffff", stroke_width=6,
                 stroke_linejoin="round")
    body += circle(60, 40, 16, "#ffffff")
    return doc(120, 160, body)


def wheel_hub():
    defs = linear("g", [(0, "#fff3a6"), (1, "#f2a81d")])
    body = circle(80, 84, 70, "#000000", opacity=0.25)
    body += circle(80, 80, 70, "url(#g)", stroke="#c7811a", stroke_width=6)
    body += poly(star_points(80, 80, 38, 16), "#ffffff", opacity=0.9)
    return doc(160, 160, body, defs)


def wheel_button(kind):
    """Turn-button faces: the free spin (green, circular arrow) and the video spin (purple, play)."""
    top, bottom, edge = (("#6fe07f", "#2fb34a", "#1f8a36") if kind == "free" else
                         ("#c08cff", "#8a4df0", "#5a2fb0"))
    defs = linear("g", [(0, top), (1, bottom)])
    body = rect(4, 12, 352, 112, 52, edge)
    body += rect(4, 4, 352, 108, 52, "url(#g)")
    body += rect(28, 14, 304, 24, 12, "#ffffff", opacity=0.35)
    if kind == "free":
        body += path("M 64 58 A 26 26 0 1 1 70 80", stroke="#ffffff", stroke_width=9,
                     stroke_linecap="round")
        body += poly([(52, 46), (76, 54), (58, 70)], "#ffffff")
    else:
        body += play_badge(66, 60, 30)
    return doc(360, 128, body, defs)


# --- avatar seats ---------------------------------------------------------------------------

STRIP_AVATARS = [1, 9, 17, 21, 5]  # five cells: the strip's texture offset stops every 0.2


def roulette_strip():
    """Avatars stacked in a 256x1280 column that tiles vertically without a seam."""
    defs = ""
    body = rect(0, 0, 256, 1280, 0, "#2a2f66")
    for i, a in enumerate(STRIP_AVATARS):
        d, b = avatars.avatar_body(a)
        defs += d
        body += rect(0, i * 256, 256, 256, 0, "#323a7a" if i % 2 else "#2a2f66")
        body += group(b, transform=f"translate(16 {i * 256 + 16}) scale(0.875)")
        body += rect(0, i * 256, 256, 3, 0, "#ffffff", opacity=0.15)
    return doc(256, 1280, body, defs)


def avatar_select():
    defs = radial("g", [(0, "#ffe14d", 0), (0.78, "#ffe14d", 0), (0.86, "#ffe14d", 0.9),
                        (1, "#ffb020", 0)])
    body = circle(128, 128, 128, "url(#g)")
    body += circle(128, 128, 116, "none", stroke="#ffe14d", stroke_width=10)
    for a in range(0, 360, 45):
        x, y = polar(128, 128, 116, a)
        body += sparkle(x, y, 10, "#ffffff")
    return doc(256, 256, body, defs)


def avatar_disable():
    body = circle(128, 128, 120, "#1b1f3a", opacity=0.62)
    body += path("M 84 132 L 114 162 L 172 98", stroke="#ffffff", stroke_width=16,
                 stroke_linecap="round", stroke_linejoin="round", opacity=0.9)
    return doc(256, 256, body)


def avatar_seat():
    defs = radial("g", [(0, "#ffffff", 0.25), (1, "#ffffff", 0.05)])
    body = circle(128, 132, 124, "#000000", opacity=0.2)
    body += circle(128, 128, 124, "url(#g)", stroke="#ffffff", stroke_width=6, opacity=0.9)
    return doc(256, 256, body, defs)


# --- more interface pieces -----------------------------------------------------------------

def progress(kind):
    """Loading and timer bars: 200x48, nine-slice corners of 22 px."""
    if kind == "back":
        body = rect(2, 4, 196, 42, 21, "#000000", opacity=0.18)
        body += rect(2, 2, 196, 42, 21, "#1b1f3a", opacity=0.55, stroke="#ffffff", stroke_width=3)
        return doc(200, 48, body)
    defs = linear("g", [(0, "#b6f25a"), (1, "#3fbf5a")])
    body = rect(6, 6, 188, 34, 17, "url(#g)")
    body += rect(16, 10, 168, 10, 5, "#ffffff", opacity=0.45)
    return doc(200, 48, body, defs)


def letter_tile(selected):
    """The tiles of the letter choice: a letter is drawn over them by the client."""
    top, bottom, edge = (("#fff3a6", "#ffc928", "#c7811a") if not selected else
                         ("#b6f25a", "#3fbf5a", "#1f8a36"))
    defs = linear("g", [(0, top), (1, bottom)])
    body = rect(8, 20, 184, 172, 40, edge)
    body += rect(8, 8, 184, 172, 40, "url(#g)", stroke=edge, stroke_width=4)
    body += rect(28, 18, 144, 28, 14, "#ffffff", opacity=0.4)
    if selected:
        for x, y, r in ((176, 22, 14), (24, 170, 10)):
            body += sparkle(x, y, r)
    return doc(200, 200, body, defs)


def chat_bubble(mine):
    """Chat bubbles, 200x140, nine-slice corners of 40 px; the tail sits in the bottom corner."""
    fill, edge = ("#d9fdd3", "#8fd18a") if mine else ("#ffffff", "#c9d2e6")
    body = rect(10, 10, 180, 112, 36, "#000000", opacity=0.12, transform="translate(0 4)")
    if mine:
        tail = "M 150 100 L 196 132 L 120 116 Z"
    else:
        tail = "M 50 100 L 4 132 L 80 116 Z"
    body += path(tail, fill, stroke=edge, stroke_width=3, stroke_linejoin="round")
    body += rect(10, 10, 180, 112, 36, fill, stroke=edge, stroke_width=3)
    body += path(tail.replace("Z", ""), fill)
    return doc(200, 140, body)


def tab(on):
    """Tab buttons of the menu's bottom bar, 240x110."""
    if on:
        defs = linear("g", [(0, "#ffe27a"), (1, "#ffb020")])
        body = rect(6, 6, 228, 104, 30, "#c77e0a")
        body += rect(6, 0, 228, 100, 30, "url(#g)")
        body += rect(26, 8, 188, 20, 10, "#ffffff", opacity=0.4)
    else:
        defs = ""
        body = rect(6, 10, 228, 96, 30, "#1b1f3a", opacity=0.35)
        body += rect(6, 10, 228, 92, 30, "#ffffff", opacity=0.18, stroke="#ffffff", stroke_width=3)
    return doc(240, 110, body, defs)


def toggle(on):
    """On/off switches of the settings screen, 160x80."""
    track = "#3fbf5a" if on else "#9aa3b8"
    body = rect(4, 8, 152, 68, 34, "#000000", opacity=0.15)
    body += rect(4, 4, 152, 68, 34, track, stroke="#ffffff", stroke_width=4)
    x = 118 if on else 42
    body += circle(x, 42, 28, "#000000", opacity=0.15)
    body += circle(x, 38, 28, "#ffffff")
    return doc(160, 80, body)


def badge():
    body = circle(24, 26, 20, "#a8262b") + circle(24, 24, 20, "#ff4f4f", stroke="#ffffff", stroke_width=4)
    return doc(48, 48, body)


def timer_ring():
    """A round clock face for the match timer; the client draws the remaining arc or digits on it."""
    defs = linear("g", [(0, "#ffffff"), (1, "#e9eef8")])
    body = circle(100, 106, 92, "#000000", opacity=0.15)
    body += circle(100, 100, 92, "url(#g)", stroke="#ff8a3d", stroke_width=10)
    for a in range(0, 360, 30):
        x0, y0 = polar(100, 100, 72, a)
        x1, y1 = polar(100, 100, 80, a)
        body += line(x0, y0, x1, y1, "#c9d2e6", 4)
    body += rect(84, 0, 32, 14, 5, "#ff8a3d")
    return doc(200, 200, body, defs)


def chart_ring():
    """A plain white ring for the statistics charts, which tint it and fill it by amount;
    the hole is two thirds of the outer radius."""
    outer, inner = 127, 127 * 0.66
    return doc(256, 256, circle(128, 128, (outer + inner) / 2, stroke="#ffffff",
                                stroke_width=round(outer - inner, 2)))


def medal(rank):
    """Rank medals for scoreboards and leaderboards, 128x128."""
    face, edge, ribbon = {1: ("#ffd23f", "#c7811a", "#ff4f4f"), 2: ("#e3e8f2", "#8e99b8", "#3f8ef0"),
                          3: ("#f0a060", "#a8602a", "#3fbf5a")}[rank]
    body = poly([(36, 4), (60, 4), (72, 56), (48, 56)], ribbon, stroke=INK, stroke_width=3,
                stroke_linejoin="round")
    body += poly([(92, 4), (68, 4), (56, 56), (80, 56)], ribbon, stroke=INK, stroke_width=3,
                 stroke_linejoin="round", opacity=0.85)
    body += circle(64, 84, 38, edge)
    body += circle(64, 82, 38, face, stroke=INK, stroke_width=3)
    body += circle(64, 82, 28, "none", stroke=edge, stroke_width=4)
    # The rank as a Persian digit drawn with strokes, so no font is needed.
    digit = {1: "M -2 -26 Q 2 0 2 26",
             2: "M 14 -28 Q 12 -10 2 -10 Q -8 -10 -12 -26 M -11 -20 Q 2 0 2 26",
             3: "M 16 -28 Q 15 -12 9 -12 Q 3 -12 2 -24 Q 1 -10 -5 -10 Q -11 -10 -13 -26 "
                "M -12 -20 Q 2 0 2 26"}[rank]
    body += path(digit, stroke=edge, stroke_width=9, stroke_linecap="round", stroke_linejoin="round",
                 transform="translate(64 82) scale(0.9)")
    return doc(128, 128, body)


def icon_color(kind):
    """Coloured 128x128 icons for buttons that need to stand out."""
    if kind == "hint":
        defs = radial("g", [(0, "#fff8c4"), (1, "#ffd23f")], cx=0.45, cy=0.4, r=0.6)
        body = ""
        for a in range(-60, 61, 30):
            x0, y0 = polar(64, 52, 48, a)
            x1, y1 = polar(64, 52, 60, a)
            body += line(x0, y0, x1, y1, "#ffd23f", 6)
        body += path("M 64 18 C 34 18 26 48 40 66 C 46 74 48 80 48 88 L 80 88 C 80 80 82 74 88 66 "
                     "C 102 48 94 18 64 18 Z", "url(#g)", stroke=INK, stroke_width=4)
        body += rect(48, 92, 32, 10, 4, "#9aa3b8", stroke=INK, stroke_width=3)
        body += rect(52, 104, 24, 10, 4, "#9aa3b8", stroke=INK, stroke_width=3)
        body += path("M 54 62 L 60 50 L 68 50 L 74 62", stroke="#f2a81d", stroke_width=4)
        return doc(128, 128, body, defs)
    if kind == "stop":
        pts = [polar(64, 64, 58, a + 22.5) for a in range(0, 360, 45)]
        body = poly(pts, "#a8262b", transform="translate(0 4)")
        body += poly(pts, "#ff4f4f", stroke="#ffffff", stroke_width=6, stroke_linejoin="round")
        body += rect(34, 54, 60, 20, 8, "#ffffff")
        return doc(128, 128, body)
    if kind == "video":
        return doc(128, 128, play_badge(64, 60, 54))
    if kind == "emblem":
        # Loading-screen emblem: three letter tiles and a pencil; the title text goes under it.
        defs = linear("t", [(0, "#fff3a6"), (1, "#ffc928")])
        body = ""
        for x, y, a in ((70, 120, -14), (128, 100, 0), (186, 120, 14)):
            body += group(rect(-44, -40, 88, 88, 20, "#c7811a") +
                          rect(-44, -48, 88, 88, 20, "url(#t)", stroke="#c7811a", stroke_width=4) +
                          rect(-32, -42, 64, 14, 7, "#ffffff", opacity=0.45),
                          transform=f"translate({x} {y}) rotate({a})")
        body += pencil(112, 244, 130, 28, 55)
        body += sparkle(40, 44, 16) + sparkle(224, 40, 12)
        return doc(256, 256, body, defs)


# --- the plan ------------------------------------------------------------------------------

def plan():
    """(manifest key, file name, svg text) for every picture."""
    out = []
    for i, (name, _, _) in enumerate(avatars.AVATARS):
        out.append((str(i), f"avatars/{i:02d}_{name}", avatars.avatar_svg(i)))
    for skin, look in SKINS.items():
        name = look[0]
        out.append((str(skin), f"keyboards/{skin}_{name}", keyboard_preview(skin)))
        for state in ("up", "down", "disable"):
            out.append((f"keyboard_{skin}_key_{state}", f"keyboards/{skin}_{name}_key_{state}",
                        key_picture(skin, state)))
        out.append((f"keyboard_{skin}_panel", f"keyboards/{skin}_{name}_panel", keyboard_panel(skin)))
    for i, kind in enumerate(FRAMES):
        out.append((str(40 + i), f"frames/{40 + i}_{kind}", frame(kind)))
    for pack, count in pen_pack_sizes():
        out.append((str(pack), f"packs/{pack}_pens", pen_pack(count)))
    # The video pack wears the play badge; the packs sold for money grow with their id.
    video = video_coin_pack_id()
    sold = [pack for pack in range(110, 120) if pack != video]
    for pack in range(110, 120):
        level = 0 if pack == video else 1 + sold.index(pack)
        out.append((str(pack), f"packs/{pack}_coins", coin_pack(level)))
    for i, mode in enumerate(["normal", "lock", "hint", "hint_low", "correct"]):
        out.append((str(1000 + i), f"cells/{1000 + i}_{mode}", cell(mode)))
    out.append(("fallback", "ui/fallback", fallback()))
    out.append(("message_icon_normal", "ui/message_icon_normal", message_icon("normal")))
    out.append(("message_icon_alert", "ui/message_icon_alert", message_icon("alert")))
    for kind in ("light", "dark", "message"):
        out.append((f"panel_{kind}", f"ui/panel_{kind}", panel(kind)))
    for kind in BUTTONS:
        out.append((f"button_{kind}", f"ui/button_{kind}", button(kind)))
        out.append((f"button_{kind}_pressed", f"ui/button_{kind}_pressed", button(kind, True)))
    out.append(("icon_coin", "ui/icon_coin", icon_coin()))
    out.append(("icon_pen", "ui/icon_pen", icon_pen()))
    out.append(("pen_empty", "ui/pen_empty", pen_empty()))
    for kind in ("close", "back", "arrow_up", "arrow_down", "backspace", "music", "sound",
                 "settings", "clock", "star", "check", "play", "chat", "trophy", "shop", "home", "user",
                 "mail", "phone", "gift", "lock", "info"):
        out.append((f"icon_{kind}", f"ui/icon_{kind}", icon_simple(kind)))
    out.append(("background_menu", "ui/background_menu", menu_background("menu")))
    out.append(("background_game", "ui/background_game", menu_background("game")))
    for kind in ("words", "books", "league"):
        out.append((f"ad_landscape_{kind}", f"ads/ad_landscape_{kind}", ad_landscape(kind)))
    out.append(("wheel_face", "wheel/wheel_face", wheel_face()))
    out.append(("wheel_pointer", "wheel/wheel_pointer", wheel_pointer()))
    out.append(("wheel_hub", "wheel/wheel_hub", wheel_hub()))
    out.append(("wheel_turn", "wheel/wheel_turn", wheel_button("free")))
    out.append(("wheel_turn_video", "wheel/wheel_turn_video", wheel_button("video")))
    out.append(("roulette_strip", "avatars/roulette_strip", roulette_strip()))
    out.append(("avatar_select", "avatars/avatar_select", avatar_select()))
    out.append(("avatar_disable", "avatars/avatar_disable", avatar_disable()))
    out.append(("avatar_seat", "avatars/avatar_seat", avatar_seat()))
    out.append(("progress_back", "ui/progress_back", progress("back")))
    out.append(("progress_fill", "ui/progress_fill", progress("fill")))
    out.append(("letter_tile", "ui/letter_tile", letter_tile(False)))
    out.append(("letter_tile_selected", "ui/letter_tile_selected", letter_tile(True)))
    out.append(("chat_bubble_mine", "ui/chat_bubble_mine", chat_bubble(True)))
    out.append(("chat_bubble_other", "ui/chat_bubble_other", chat_bubble(False)))
    out.append(("tab_on", "ui/tab_on", tab(True)))
    out.append(("tab_off", "ui/tab_off", tab(False)))
    out.append(("toggle_on", "ui/toggle_on", toggle(True)))
    out.append(("toggle_off", "ui/toggle_off", toggle(False)))
    out.append(("badge", "ui/badge", badge()))
    out.append(("timer_ring", "ui/timer_ring", timer_ring()))
    out.append(("chart_ring", "ui/chart_ring", chart_ring()))
    for rank in (1, 2, 3):
        out.append((f"medal_{rank}", f"ui/medal_{rank}", medal(rank)))
    for kind in ("hint", "stop", "video"):
        out.append((f"icon_{kind}", f"ui/icon_{kind}", icon_color(kind)))
    out.append(("emblem", "ui/emblem", icon_color("emblem")))
    return out


# Colours for the labels drawn on each skin's keys (up, down, disabled).
KEY_LABELS = {
    30: {"up": "#2b2236", "down": "#2f5fb0", "disable": "#9aa3b8"},
    31: {"up": "#8a1f5a", "down": "#ffffff", "disable": "#d9a0c0"},
    32: {"up": "#4a2a12", "down": "#2e1a0a", "disable": "#8a6a4a"},
    33: {"up": "#7ff6ff", "down": "#ffffff", "disable": "#4a6a8a"},
}


# Nine-slice borders (left, top, right, bottom) in pixels for the stretchable pictures.
SLICES = {
    **{f"panel_{k}": [48, 48, 48, 48] for k in ("light", "dark", "message")},
    **{f"button_{k}": [56, 56, 56, 56] for k in BUTTONS},
    **{f"button_{k}_pressed": [56, 56, 56, 56] for k in BUTTONS},
    **{f"keyboard_{s}_key_{st}": [28, 28, 28, 28] for s in SKINS for st in ("up", "down", "disable")},
    "progress_back": [22, 22, 22, 22],
    "progress_fill": [22, 22, 22, 22],
    "chat_bubble_mine": [40, 40, 40, 40],
    "chat_bubble_other": [40, 40, 40, 40],
    "tab_on": [32, 32, 32, 32],
    "tab_off": [32, 32, 32, 32],
    "wheel_turn": [56, 56, 56, 56],
    "wheel_turn_video": [56, 56, 56, 56],
}

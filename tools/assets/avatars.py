"""The 24 avatar faces (ids 0-23), each a function returning SVG on a 256x256 canvas.

The face sits on a coloured disc; everything outside the disc is transparent so
the picture looks right in round seats, chat bubbles and square shop slots.
"""

from svg import (circle, ellipse, rect, path, poly, line, group, radial, linear, doc, n,
                 star_points)

INK = "#2b2236"


def dot_eyes(x1, x2, y, r=9, c=INK):
    out = ""
    for x in (x1, x2):
        out += ellipse(x, y, r, r * 1.15, c)
        out += circle(x + r * 0.32, y - r * 0.42, r * 0.36, "#ffffff")
    return out


def big_eyes(x1, x2, y, r=13, iris="#5a3a22", look=0):
    out = ""
    for x in (x1, x2):
        out += circle(x, y, r, "#ffffff", stroke=INK, stroke_width=2)
        out += circle(x + look, y + 1, r * 0.62, iris)
        out += circle(x + look, y + 1, r * 0.32, INK)
        out += circle(x + look + r * 0.22, y - r * 0.22, r * 0.2, "#ffffff")
    return out


def smile(cx, cy, w, depth, c=INK, sw=5):
    return path(f"M {n(cx - w)} {n(cy)} Q {n(cx)} {n(cy + depth)} {n(cx + w)} {n(cy)}",
                stroke=c, stroke_width=sw, stroke_linecap="round")


def open_smile(cx, cy, w, h):
    mouth = path(f"M {n(cx - w)} {n(cy)} Q {n(cx)} {n(cy + h * 2)} {n(cx + w)} {n(cy)} Z", "#7a2434")
    tongue = ellipse(cx, cy + h * 0.78, w * 0.45, h * 0.35, "#ff7d8f")
    return mouth + tongue


def blush(x1, x2, y, r=10, c="#ff7f9d", op=0.5):
    return ellipse(x1, y, r, r * 0.65, c, opacity=op) + ellipse(x2, y, r, r * 0.65, c, opacity=op)


def whiskers(cx, cy, c=INK, spread=44):
    out = ""
    for s in (-1, 1):
        for dy in (-6, 4):
            out += line(cx + s * 18, cy + dy * 0.3, cx + s * spread, cy + dy, c, 2.5, opacity=0.7)
    return out


def tri(a, b, c_, fill, **kw):
    return poly([a, b, c_], fill, **kw)


def shoulders(color, y=222, w=92):
    return ellipse(128, y + 40, w, 58, color)


# --- animals -------------------------------------------------------------------------------

def default_face():
    # The default avatar every new account owns: a plain, friendly kid.
    out = shoulders("#ff8a3d", 214, 100)
    out += path("M 106 200 Q 128 230 150 200 Z", "#f6cfa6")
    out += circle(62, 134, 13, "#f6cfa6") + circle(194, 134, 13, "#f6cfa6")
    out += ellipse(128, 130, 66, 72, "#f6cfa6")
    out += path("M 62 128 Q 56 56 128 52 Q 200 56 194 128 Q 184 100 170 92 Q 150 106 112 100 "
                "Q 84 96 70 108 Q 64 116 62 128 Z", "#4a2c1d")
    out += path("M 112 100 Q 132 70 164 84 Q 146 82 128 100 Z", "#5e3a26")
    out += big_eyes(104, 152, 132, 12, "#4a2c1d")
    out += blush(88, 168, 156, 10)
    out += open_smile(128, 164, 18, 10)
    return out


def cat():
    out = ""
    out += tri((62, 108), (72, 40), (118, 72), "#f08a3c")
    out += tri((194, 108), (184, 40), (138, 72), "#f08a3c")
    out += tri((74, 96), (80, 56), (106, 74), "#ffc0c8")
    out += tri((182, 96), (176, 56), (150, 74), "#ffc0c8")
    out += ellipse(128, 138, 82, 72, "#f7a04f")
    out += path("M 104 72 L 112 98 M 128 68 L 128 96 M 152 72 L 144 98", stroke="#d9762e",
                stroke_width=7, stroke_linecap="round")
    out += ellipse(128, 168, 34, 24, "#fff1e2")
    out += dot_eyes(98, 158, 130, 10)
    out += tri((120, 152), (136, 152), (128, 162), "#ff7f9d")
    out += path("M 128 162 Q 120 174 110 168 M 128 162 Q 136 174 146 168", stroke=INK,
                stroke_width=3.5, stroke_linecap="round")
    out += whiskers(128, 162)
    out += blush(82, 174, 154, 9)
    return out


def fox():
    out = ""
    out += tri((58, 120), (70, 36), (118, 84), "#e8662a")
    out += tri((198, 120), (186, 36), (138, 84), "#e8662a")
    out += tri((70, 96), (74, 52), (102, 80), INK)
    out += tri((186, 96), (182, 52), (154, 80), INK)
    out += path("M 46 118 Q 60 70 128 70 Q 196 70 210 118 Q 196 170 128 206 Q 60 170 46 118 Z",
                "#f47a35")
    out += path("M 60 130 Q 96 128 112 150 Q 120 176 128 204 Q 136 176 144 150 Q 160 128 196 130 "
                "Q 180 172 128 206 Q 76 172 60 130 Z", "#fff4ea")
    out += dot_eyes(100, 156, 124, 9)
    out += ellipse(128, 176, 11, 8, INK)
    out += smile(128, 186, 10, 8, INK, 3.5)
    return out


def bear():
    out = ""
    for x in (70, 186):
        out += circle(x, 72, 28, "#8a5a3b")
        out += circle(x, 72, 15, "#d9a47a")
    out += circle(128, 134, 80, "#9c6845")
    out += ellipse(128, 166, 40, 30, "#e6c09a")
    out += dot_eyes(98, 158, 122, 9)
    out += ellipse(128, 152, 14, 10, INK)
    out += path("M 128 160 L 128 172 M 114 174 Q 128 186 142 174", stroke=INK, stroke_width=4,
                stroke_linecap="round")
    out += blush(80, 176, 150, 10)
    return out


def panda():
    out = ""
    for x in (70, 186):
        out += circle(x, 70, 26, INK)
    out += circle(128, 134, 80, "#ffffff", stroke="#e3e3ee", stroke_width=3)
    out += ellipse(96, 126, 22, 28, INK, rot=35)
    out += ellipse(160, 126, 22, 28, INK, rot=-35)
    out += circle(98, 124, 9, "#ffffff") + circle(100, 125, 5, INK)
    out += circle(158, 124, 9, "#ffffff") + circle(156, 125, 5, INK)
    out += ellipse(128, 158, 13, 9, INK)
    out += path("M 114 172 Q 128 184 142 172", stroke=INK, stroke_width=4, stroke_linecap="round")
    out += blush(78, 178, 160, 10, "#ff9fb6", 0.6)
    return out


def rabbit():
    out = ""
    out += ellipse(96, 58, 20, 54, "#f1f1f7", rot=-10) + ellipse(96, 62, 9, 40, "#ffb8c8", rot=-10)
    out += ellipse(160, 58, 20, 54, "#f1f1f7", rot=10) + ellipse(160, 62, 9, 40, "#ffb8c8", rot=10)
    out += ellipse(128, 150, 78, 68, "#f7f7fc", stroke="#dcdcea", stroke_width=3)
    out += dot_eyes(100, 156, 140, 9)
    out += ellipse(128, 164, 9, 6, "#ff7f9d")
    out += path("M 128 170 Q 118 182 108 176 M 128 170 Q 138 182 148 176", stroke=INK,
                stroke_width=3.5, stroke_linecap="round")
    out += rect(120, 178, 16, 14, 3, "#ffffff", stroke="#cfcfe0", stroke_width=2)
    out += line(128, 178, 128, 192, "#cfcfe0", 2)
    out += blush(82, 174, 166, 11)
    return out


def owl():
    out = ""
    out += tri((56, 70), (86, 96), (58, 118), "#7a4e2d")
    out += tri((200, 70), (170, 96), (198, 118), "#7a4e2d")
    out += ellipse(128, 150, 80, 86, "#9b6a42")
    out += ellipse(128, 178, 48, 50, "#e8cfa8")
    for x in (98, 158):
        out += circle(x, 124, 30, "#fce48a")
        out += circle(x, 124, 22, "#ffffff")
        out += circle(x, 126, 13, INK)
        out += circle(x + 4, 120, 4, "#ffffff")
    out += tri((118, 148), (138, 148), (128, 168), "#f59a2c")
    for i, x in enumerate((108, 128, 148)):
        out += path(f"M {x - 8} {190 + (i % 2) * 8} q 8 8 16 0", stroke="#b89270", stroke_width=3)
    return out


def penguin():
    out = shoulders("#2c3550", 214, 100)
    out += ellipse(128, 130, 84, 82, "#2c3550")
    out += path("M 128 96 C 100 70 56 96 66 140 C 74 184 108 200 128 200 C 148 200 182 184 190 140 "
                "C 200 96 156 70 128 96 Z", "#ffffff")
    out += dot_eyes(102, 154, 128, 9)
    out += path("M 110 150 Q 128 140 146 150 Q 128 170 110 150 Z", "#f7a52c")
    out += blush(84, 172, 158, 10, "#ff9fb6", 0.7)
    return out


def frog():
    out = ""
    out += ellipse(128, 150, 92, 64, "#5cc46a")
    for x in (86, 170):
        out += circle(x, 96, 30, "#5cc46a")
        out += circle(x, 96, 19, "#ffffff")
        out += circle(x + 2, 98, 10, INK)
        out += circle(x + 6, 93, 3.5, "#ffffff")
    out += path("M 78 160 Q 128 200 178 160", stroke="#2d7a3a", stroke_width=6, stroke_linecap="round")
    out += circle(116, 136, 3, "#2d7a3a") + circle(140, 136, 3, "#2d7a3a")
    out += blush(70, 186, 156, 13, "#ff8fa3", 0.55)
    out += circle(96, 186, 5, "#4aa757") + circle(170, 130, 6, "#4aa757") + circle(160, 190, 4, "#4aa757")
    return out


def lion():
    out = ""
    for i in range(14):
        import math
        a = math.radians(i * 360 / 14)
        out += circle(128 + 74 * math.cos(a), 132 + 74 * math.sin(a), 30, "#c86a1c" if i % 2 else "#d9822b")
    out += circle(128, 132, 78, "#d9822b")
    out += circle(76, 80, 14, "#f4bb55") + circle(180, 80, 14, "#f4bb55")
    out += circle(128, 136, 62, "#f8c65e")
    out += ellipse(128, 166, 32, 22, "#fff0cc")
    out += dot_eyes(104, 152, 126, 9)
    out += path("M 116 152 L 140 152 L 128 164 Z", "#7a3b22")
    out += path("M 128 164 Q 118 178 108 172 M 128 164 Q 138 178 148 172", stroke=INK,
                stroke_width=3.5, stroke_linecap="round")
    return out


def koala():
    out = ""
    for x in (64, 192):
        out += circle(x, 96, 40, "#9aa3b5")
        out += circle(x, 98, 24, "#f1f1f7")
    out += ellipse(128, 140, 76, 72, "#aab3c4")
    out += dot_eyes(100, 156, 128, 8)
    out += ellipse(128, 158, 18, 24, "#3c3f52")
    out += circle(122, 148, 4, "#ffffff", opacity=0.6)
    out += smile(128, 188, 12, 8, INK, 4)
    out += blush(82, 174, 160, 10)
    return out


def tiger():
    out = ""
    for x, s in ((72, 1), (184, -1)):
        out += circle(x, 74, 24, "#f08a24")
        out += circle(x, 76, 12, "#fff1de")
    out += ellipse(128, 138, 84, 76, "#f59a30")
    out += path("M 110 66 L 116 92 L 122 66 Z M 134 66 L 140 92 L 146 66 Z M 124 64 L 128 80 L 132 64 Z",
                INK)
    out += path("M 46 120 L 76 128 L 48 136 Z M 210 120 L 180 128 L 208 136 Z "
                "M 50 152 L 78 154 L 56 166 Z M 206 152 L 178 154 L 200 166 Z", INK)
    out += ellipse(128, 168, 42, 30, "#fff6ea")
    out += dot_eyes(100, 156, 126, 9, "#3a6b2a")
    out += ellipse(128, 154, 12, 8, "#e0546a")
    out += path("M 128 162 Q 118 174 108 168 M 128 162 Q 138 174 148 168", stroke=INK,
                stroke_width=3.5, stroke_linecap="round")
    out += whiskers(128, 162)
    return out


def mouse():
    out = ""
    for x in (62, 194):
        out += circle(x, 84, 44, "#b9bccb")
        out += circle(x, 86, 30, "#ffc3cf")
    out += ellipse(128, 146, 70, 66, "#c8cbd8")
    out += dot_eyes(104, 152, 136, 9)
    out += circle(128, 162, 9, "#ff7f9d")
    out += smile(128, 172, 12, 10, INK, 3.5)
    out += whiskers(128, 164)
    out += blush(86, 170, 160, 9)
    return out


def pig():
    out = ""
    out += tri((62, 104), (70, 54), (110, 80), "#f59ab4")
    out += tri((194, 104), (186, 54), (146, 80), "#f59ab4")
    out += circle(128, 138, 80, "#ffb3c7")
    out += dot_eyes(98, 158, 118, 9)
    out += ellipse(128, 156, 32, 24, "#f58aa8")
    out += ellipse(118, 156, 6, 9, "#c2506f") + ellipse(138, 156, 6, 9, "#c2506f")
    out += smile(128, 188, 16, 10, INK, 4)
    out += blush(76, 180, 150, 11, "#ff6f91", 0.45)
    return out


def monkey():
    out = ""
    for x in (52, 204):
        out += circle(x, 134, 26, "#8c5a35")
        out += circle(x, 134, 15, "#f2c9a0")
    out += circle(128, 130, 78, "#8c5a35")
    out += path("M 128 112 C 110 84 70 96 76 128 C 80 150 84 160 92 170 C 104 196 152 196 164 170 "
                "C 172 160 176 150 180 128 C 186 96 146 84 128 112 Z", "#f2c9a0")
    out += dot_eyes(104, 152, 124, 9)
    out += circle(120, 150, 3.5, INK) + circle(136, 150, 3.5, INK)
    out += path("M 106 164 Q 128 186 150 164", stroke=INK, stroke_width=4.5, stroke_linecap="round")
    out += path("M 120 56 Q 128 40 140 50", stroke="#8c5a35", stroke_width=8, stroke_linecap="round")
    return out


def chick():
    out = ""
    out += path("M 118 62 Q 110 36 128 44 Q 134 28 142 48 Q 158 42 142 64 Z", "#f6b526")
    out += circle(128, 138, 80, "#ffd93d")
    out += path("M 48 168 L 70 150 L 90 172 L 110 150 L 128 172 L 146 150 L 166 172 L 186 150 "
                "L 208 168 L 208 230 L 48 230 Z", "#fffaf0", stroke="#eadfc8", stroke_width=3)
    out += dot_eyes(102, 154, 118, 10)
    out += path("M 114 136 L 142 136 L 128 154 Z", "#f58a1f")
    out += blush(82, 174, 138, 11)
    return out


def dog():
    out = ""
    out += ellipse(62, 120, 26, 52, "#8a5a3b", rot=18)
    out += ellipse(194, 120, 26, 52, "#8a5a3b", rot=-18)
    out += ellipse(128, 136, 70, 76, "#f2d3a6")
    out += ellipse(152, 112, 22, 20, "#c9975f")
    out += dot_eyes(104, 152, 114, 9)
    out += ellipse(128, 168, 34, 26, "#fff3e2")
    out += ellipse(128, 150, 14, 10, INK)
    out += path("M 128 158 L 128 168 M 112 168 Q 128 180 144 168", stroke=INK, stroke_width=4,
                stroke_linecap="round")
    out += path("M 122 174 Q 122 194 128 196 Q 134 194 134 174 Z", "#ff7d8f")
    return out


# --- characters ----------------------------------------------------------------------------

SKIN = ["#f6cfa6", "#e7b48a", "#c98e62", "#8d5a3a"]


def girl_scarf():
    out = shoulders("#d24a8a", 214, 100)
    out += path("M 128 34 C 54 34 40 110 50 160 C 58 200 90 226 128 226 C 166 226 198 200 206 160 "
                "C 216 110 202 34 128 34 Z", "#e0579a")
    for (x, y) in ((80, 70), (176, 70), (64, 130), (192, 130), (80, 190), (176, 190), (128, 46)):
        out += circle(x, y, 6, "#ffd4e6")
    out += ellipse(128, 130, 56, 64, SKIN[0])
    out += path("M 72 110 Q 128 64 184 110 Q 184 84 128 76 Q 72 84 72 110 Z", "#c23c80")
    out += big_eyes(106, 150, 126, 11, "#5a3a22")
    out += path("M 92 108 Q 104 100 116 106 M 140 106 Q 152 100 164 108", stroke=INK, stroke_width=3.5,
                stroke_linecap="round")
    out += blush(92, 164, 150, 9)
    out += smile(128, 160, 15, 12, "#b03552", 4.5)
    return out


def boy_cap():
    out = shoulders("#2f9e6e", 214, 100)
    out += ellipse(128, 138, 66, 72, SKIN[1])
    out += circle(62, 140, 12, SKIN[1]) + circle(194, 140, 12, SKIN[1])
    out += path("M 64 112 Q 64 52 128 50 Q 192 52 192 112 Z", "#2a7de1")
    out += path("M 128 112 L 230 112 Q 226 126 196 124 L 128 122 Z", "#1f5fb0")
    out += rect(64, 104, 128, 12, 4, "#1f5fb0")
    out += circle(128, 52, 6, "#ffd45c")
    out += path("M 70 118 Q 80 132 92 120 Q 102 134 112 120", "#5a3420")
    out += big_eyes(106, 150, 140, 11, "#3b6fb5")
    out += path("M 118 178 Q 128 188 144 174", stroke=INK, stroke_width=5, stroke_linecap="round")
    out += ellipse(128, 160, 6, 4, "#c98e62")
    out += circle(96, 164, 2.5, "#b07a52") + circle(104, 170, 2.5, "#b07a52") + circle(160, 166, 2.5, "#b07a52")
    return out


def grandpa():
    out = shoulders("#7b5bc7", 214, 100)
    out += ellipse(128, 126, 66, 74, SKIN[0])
    out += circle(62, 130, 12, SKIN[0]) + circle(194, 130, 12, SKIN[0])
    out += path("M 64 120 Q 60 86 76 76 Q 80 100 86 110 Z M 192 120 Q 196 86 180 76 Q 176 100 170 110 Z",
                "#e8e8f0")
    out += path("M 66 140 Q 70 230 128 232 Q 186 230 190 140 Q 172 160 128 162 Q 84 160 66 140 Z",
                "#f4f4fa", stroke="#dcdce8", stroke_width=3)
    out += path("M 96 160 Q 112 148 128 156 Q 144 148 160 160 Q 144 168 128 162 Q 112 168 96 160 Z",
                "#e2e2ec")
    out += circle(104, 122, 17, "#ffffff", opacity=0.35, stroke=INK, stroke_width=4)
    out += circle(152, 122, 17, "#ffffff", opacity=0.35, stroke=INK, stroke_width=4)
    out += line(121, 122, 135, 122, INK, 4)
    out += circle(104, 123, 5, INK) + circle(152, 123, 5, INK)
    out += path("M 88 98 Q 104 90 118 98 M 138 98 Q 152 90 168 98", stroke="#c9c9d6", stroke_width=5,
                stroke_linecap="round")
    out += ellipse(128, 144, 9, 7, "#e8a882")
    out += smile(128, 176, 12, 8, "#a0606a", 4)
    return out


def girl_curls():
    out = shoulders("#f2b632", 214, 100)
    import math
    for i in range(16):
        a = math.radians(180 + i * 12)
        out += circle(128 + 74 * math.cos(a), 128 + 70 * math.sin(a), 24, "#3b2418")
    for i in range(5):
        a = math.radians(20 + i * 35)
        out += circle(128 + 74 * math.cos(a) * (1 if i != 2 else 0), 150 + 40 * math.sin(a), 22, "#3b2418")
    out += circle(56, 160, 24, "#3b2418") + circle(200, 160, 24, "#3b2418")
    out += ellipse(128, 138, 60, 66, SKIN[2])
    out += path("M 70 116 Q 96 70 150 84 Q 176 92 186 118 Q 160 90 128 96 Q 92 98 70 116 Z", "#3b2418")
    out += path("M 160 66 L 188 52 L 186 80 Z M 160 66 L 136 50 L 140 78 Z", "#ff5a7a")
    out += circle(161, 66, 7, "#ff8fa6")
    out += big_eyes(106, 150, 136, 11, "#3a2414")
    out += blush(90, 166, 160, 9, "#ff6f8f", 0.45)
    out += open_smile(128, 168, 16, 9)
    return out


def robot():
    out = line(128, 52, 128, 30, "#8e99b8", 6) + circle(128, 28, 10, "#ff5a6a")
    out += rect(76, 70, 104, 12, 6, "#8e99b8")
    out += rect(52, 110, 16, 44, 6, "#8e99b8") + rect(188, 110, 16, 44, 6, "#8e99b8")
    out += rect(64, 76, 128, 118, 28, "#c9d2e8", stroke="#8e99b8", stroke_width=5)
    out += rect(82, 98, 92, 54, 16, "#24304d")
    out += circle(106, 124, 12, "#4ff0e4") + circle(150, 124, 12, "#4ff0e4")
    out += circle(110, 120, 4, "#ffffff") + circle(154, 120, 4, "#ffffff")
    out += rect(96, 164, 64, 16, 6, "#24304d")
    for x in (106, 118, 130, 142, 154):
        out += rect(x - 3, 166, 6, 12, 2, "#ffd45c")
    out += circle(78, 90, 4, "#8e99b8") + circle(178, 90, 4, "#8e99b8")
    out += circle(78, 182, 4, "#8e99b8") + circle(178, 182, 4, "#8e99b8")
    out += rect(96, 196, 64, 40, 8, "#8e99b8")
    return out


def alien():
    out = line(100, 66, 80, 30, "#5fbf4a", 6) + circle(80, 28, 9, "#ffe14d")
    out += line(156, 66, 176, 30, "#5fbf4a", 6) + circle(176, 28, 9, "#ffe14d")
    out += path("M 128 56 C 204 56 214 124 196 160 C 180 196 150 214 128 214 C 106 214 76 196 60 160 "
                "C 42 124 52 56 128 56 Z", "#7ed957")
    out += ellipse(98, 136, 24, 15, INK, rot=30) + ellipse(158, 136, 24, 15, INK, rot=-30)
    out += ellipse(92, 130, 7, 4, "#ffffff", rot=30, opacity=0.9)
    out += ellipse(152, 130, 7, 4, "#ffffff", rot=-30, opacity=0.9)
    out += smile(128, 180, 14, 10, "#2d6b22", 5)
    out += circle(112, 92, 5, "#6cc548") + circle(146, 84, 7, "#6cc548") + circle(160, 104, 4, "#6cc548")
    return out


def astronaut():
    out = shoulders("#f4f4fa", 214, 104)
    out += rect(90, 208, 76, 24, 8, "#e84d5b")
    out += circle(128, 124, 90, "#f4f4fa", stroke="#c9cde0", stroke_width=6)
    out += rect(38, 108, 14, 40, 6, "#c9cde0") + rect(204, 108, 14, 40, 6, "#c9cde0")
    out += ellipse(128, 128, 66, 58, "#1d2a5c")
    out += ellipse(128, 134, 40, 42, SKIN[3])
    out += path("M 88 118 Q 128 76 168 118 Q 158 96 128 94 Q 98 96 88 118 Z", "#241510")
    out += dot_eyes(112, 144, 132, 6)
    out += smile(128, 150, 12, 10, "#ffffff", 4)
    out += path("M 84 96 Q 100 78 122 76", stroke="#ffffff", stroke_width=6, stroke_linecap="round",
                opacity=0.55)
    out += poly(star_points(170, 104, 7, 3), "#ffe14d")
    out += poly(star_points(86, 160, 5, 2), "#ffe14d")
    return out


AVATARS = [
    ("default", "#4c8df6", default_face),
    ("cat", "#7bd3f7", cat),
    ("fox", "#3aa37b", fox),
    ("bear", "#ffb84d", bear),
    ("panda", "#8ad16a", panda),
    ("rabbit", "#b48cf2", rabbit),
    ("owl", "#3b5ba9", owl),
    ("penguin", "#7fd6e8", penguin),
    ("frog", "#ffcf5c", frog),
    ("lion", "#5bb8f5", lion),
    ("koala", "#62c7a0", koala),
    ("tiger", "#5a4fcf", tiger),
    ("mouse", "#ff9f7a", mouse),
    ("pig", "#6fcf97", pig),
    ("monkey", "#f5d45a", monkey),
    ("chick", "#ff7aa8", chick),
    ("dog", "#4fb4d8", dog),
    ("girl_scarf", "#ffd86b", girl_scarf),
    ("boy_cap", "#ff8c6b", boy_cap),
    ("grandpa", "#86d3b6", grandpa),
    ("girl_curls", "#9b7bf0", girl_curls),
    ("robot", "#f28c8c", robot),
    ("alien", "#6b4fbf", alien),
    ("astronaut", "#1b2a4e", astronaut),
]


def lighten(hex_, f):
    r, g, b = int(hex_[1:3], 16), int(hex_[3:5], 16), int(hex_[5:7], 16)
    r, g, b = (int(c + (255 - c) * f) for c in (r, g, b))
    return f"#{r:02x}{g:02x}{b:02x}"


def darken(hex_, f):
    r, g, b = int(hex_[1:3], 16), int(hex_[3:5], 16), int(hex_[5:7], 16)
    r, g, b = (int(c * (1 - f)) for c in (r, g, b))
    return f"#{r:02x}{g:02x}{b:02x}"


def avatar_body(index, size=256):
    """The face of avatar `index` on its disc, for embedding in other pictures (256 units)."""
    _, bg, fn = AVATARS[index]
    clip = f"clip{index}"
    grad = f"bg{index}"
    defs = (radial(grad, [(0, lighten(bg, 0.35)), (1, bg)], cx=0.5, cy=0.4, r=0.6) +
            f'<clipPath id="{clip}">{circle(128, 128, 120)}</clipPath>')
    body = circle(128, 128, 124, darken(bg, 0.25))
    body += circle(128, 128, 120, f"url(#{grad})")
    if index == 23:  # the astronaut floats among stars
        for x, y, r in ((50, 60, 3), (206, 70, 2.5), (40, 170, 2), (214, 180, 3), (70, 40, 2)):
            body += circle(x, y, r, "#ffffff", opacity=0.8)
    body += group(fn(), clip_path=f"url(#{clip})")
    body += path("M 40 90 A 96 96 0 0 1 118 20", stroke="#ffffff", stroke_width=6, opacity=0.25,
                 stroke_linecap="round")
    return defs, body


def avatar_svg(index):
    defs, body = avatar_body(index)
    return doc(256, 256, body, defs)

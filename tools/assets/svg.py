"""Small helpers for writing SVG by hand: shapes as strings, no dependencies.

Every number is rounded to two decimals so the output is stable across runs.
"""

import math


def n(v):
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        if isinstance(v, float):
            v = n(v)
        out.append(f'{k}="{v}"')
    return " ".join(out)


def doc(w, h, body, defs=""):
    d = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">{d}{body}</svg>\n')


def circle(cx, cy, r, fill="none", **kw):
    return f"<circle {attrs(cx=float(cx), cy=float(cy), r=float(r), fill=fill, **kw)}/>"


def ellipse(cx, cy, rx, ry, fill="none", rot=None, **kw):
    t = f"rotate({n(rot)} {n(cx)} {n(cy)})" if rot else None
    a = attrs(cx=float(cx), cy=float(cy), rx=float(rx), ry=float(ry), fill=fill, transform=t, **kw)
    return f"<ellipse {a}/>"


def rect(x, y, w, h, rx=0, fill="none", **kw):
    a = attrs(x=float(x), y=float(y), width=float(w), height=float(h), rx=float(rx), fill=fill, **kw)
    return f"<rect {a}/>"


def path(d, fill="none", **kw):
    return f'<path d="{d}" {attrs(fill=fill, **kw)}/>'


def poly(points, fill="none", **kw):
    pts = " ".join(f"{n(x)},{n(y)}" for x, y in points)
    return f'<polygon points="{pts}" {attrs(fill=fill, **kw)}/>'


def line(x1, y1, x2, y2, stroke, width, **kw):
    a = attrs(x1=float(x1), y1=float(y1), x2=float(x2), y2=float(y2), stroke=stroke,
              stroke_width=float(width), stroke_linecap="round", **kw)
    return f"<line {a}/>"


def group(body, transform=None, **kw):
    return f"<g {attrs(transform=transform, **kw)}>{body}</g>"


def linear(id_, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join(f'<stop offset="{n(o)}" stop-color="{c}"' +
                (f' stop-opacity="{n(a)}"' if a is not None else "") + "/>"
                for o, c, a in (st if len(st) == 3 else (*st, None) for st in stops))
    return (f'<linearGradient id="{id_}" x1="{n(x1)}" y1="{n(y1)}" x2="{n(x2)}" y2="{n(y2)}">'
            f"{s}</linearGradient>")


def radial(id_, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    s = "".join(f'<stop offset="{n(o)}" stop-color="{c}"' +
                (f' stop-opacity="{n(a)}"' if a is not None else "") + "/>"
                for o, c, a in (st if len(st) == 3 else (*st, None) for st in stops))
    f = ""
    if fx is not None:
        f = f' fx="{n(fx)}" fy="{n(fy)}"'
    return f'<radialGradient id="{id_}" cx="{n(cx)}" cy="{n(cy)}" r="{n(r)}"{f}>{s}</radialGradient>'


def star_points(cx, cy, r_out, r_in, k=5, rot=-90):
    pts = []
    for i in range(2 * k):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / k)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart(cx, cy, s, fill, **kw):
    # A heart whose width is about 2*s, centred on (cx, cy).
    d = (f"M {n(cx)} {n(cy + s * 0.9)} "
         f"C {n(cx - s * 1.3)} {n(cy)} {n(cx - s * 0.9)} {n(cy - s * 1.0)} {n(cx)} {n(cy - s * 0.35)} "
         f"C {n(cx + s * 0.9)} {n(cy - s * 1.0)} {n(cx + s * 1.3)} {n(cy)} {n(cx)} {n(cy + s * 0.9)} Z")
    return path(d, fill=fill, **kw)


def arc_segment(cx, cy, r_in, r_out, a0, a1, fill, **kw):
    """Annulus sector from angle a0 to a1 (degrees, clockwise from 12 o'clock)."""
    def pt(r, a):
        t = math.radians(a - 90)
        return cx + r * math.cos(t), cy + r * math.sin(t)
    large = 1 if (a1 - a0) % 360 > 180 else 0
    x0, y0 = pt(r_out, a0)
    x1, y1 = pt(r_out, a1)
    x2, y2 = pt(r_in, a1)
    x3, y3 = pt(r_in, a0)
    if r_in <= 0:
        d = (f"M {n(cx)} {n(cy)} L {n(x0)} {n(y0)} A {n(r_out)} {n(r_out)} 0 {large} 1 {n(x1)} {n(y1)} Z")
    else:
        d = (f"M {n(x0)} {n(y0)} A {n(r_out)} {n(r_out)} 0 {large} 1 {n(x1)} {n(y1)} "
             f"L {n(x2)} {n(y2)} A {n(r_in)} {n(r_in)} 0 {large} 0 {n(x3)} {n(y3)} Z")
    return path(d, fill=fill, **kw)


def polar(cx, cy, r, a):
    """Point at angle a (degrees clockwise from 12 o'clock)."""
    t = math.radians(a - 90)
    return cx + r * math.cos(t), cy + r * math.sin(t)

// Shape building in unit space, clipping by Sutherland–Hodgman, tiling of texture
// windows and the final transform to output pixels.
#include "engine/backend/sdl/SdlGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

using UnitPoint = SdlGeometry::UnitPoint;
using Polygon = std::vector<UnitPoint>;

// Keeps the side of an axis-aligned line where keep(point) holds.
template <typename Inside, typename Cross>
Polygon ClipEdge(const Polygon& in, Inside inside, Cross cross) {
    Polygon out;
    if (in.empty()) return out;
    // Starting from the last point makes the closing edge, last to first, the first one tested.
    UnitPoint prev = in.back();
    bool prevIn = inside(prev);
    for (const UnitPoint& cur : in) {
        const bool curIn = inside(cur);
        // The crossing goes in before the current point, which keeps the outline in order. cross
        // is called only for ends on opposite sides of the line.
        if (curIn != prevIn) out.push_back(cross(prev, cur));
        if (curIn) out.push_back(cur);
        prev = cur;
        prevIn = curIn;
    }
    return out;
}

// The ends lie on opposite sides of u, so the divisor is not zero. From 0.2 to 0.6 with u at 0.3,
// t is 0.25. u itself is returned rather than interpolated, so pieces cut at one border share it
// exactly.
UnitPoint AtU(UnitPoint a, UnitPoint b, float u) {
    const float t = (u - a.u) / (b.u - a.u);
    return {u, a.v + t * (b.v - a.v)};
}

UnitPoint AtV(UnitPoint a, UnitPoint b, float v) {
    const float t = (v - a.v) / (b.v - a.v);
    return {a.u + t * (b.u - a.u), v};
}

// Each pass cuts the result of the one before, and an empty polygon passes through. Points on a
// border count as inside, so neighbouring boxes both keep them.
Polygon ClipBox(Polygon p, float u0, float v0, float u1, float v1) {
    p = ClipEdge(
        p, [&](UnitPoint q) { return q.u >= u0; },
        [&](UnitPoint a, UnitPoint b) { return AtU(a, b, u0); });
    p = ClipEdge(
        p, [&](UnitPoint q) { return q.u <= u1; },
        [&](UnitPoint a, UnitPoint b) { return AtU(a, b, u1); });
    p = ClipEdge(
        p, [&](UnitPoint q) { return q.v >= v0; },
        [&](UnitPoint a, UnitPoint b) { return AtV(a, b, v0); });
    p = ClipEdge(
        p, [&](UnitPoint q) { return q.v <= v1; },
        [&](UnitPoint a, UnitPoint b) { return AtV(a, b, v1); });
    return p;
}

// Correct for convex outlines only, which a clipped triangle is. n points give n - 2 triangles,
// fewer than three give none, and i + 1 on the left avoids an unsigned wrap at size 0.
void Fan(const Polygon& p, SdlGeometry::Triangles& out) {
    for (std::size_t i = 1; i + 1 < p.size(); ++i) out.push_back({p[0], p[i], p[i + 1]});
}

// The point where a ray from the centre at angle a (radians, clockwise from up) leaves
// the unit square.
UnitPoint OnSquare(double a) {
    // v grows downwards, hence the minus on the cosine. Scaling the longer component to 0.5 lands
    // on the border: angle 0 gives (0.5, 0) and 45 degrees gives (1, 0). The longer component is
    // at least about 0.707, so the division holds.
    const double dx = std::sin(a), dy = -std::cos(a);
    const double t = 0.5 / std::max(std::abs(dx), std::abs(dy));
    return {static_cast<float>(0.5 + dx * t), static_cast<float>(0.5 + dy * t)};
}

// Tiles never exceed this many per axis, whatever the texture window says.
constexpr int kMaxTiles = 64;

}  // namespace

SdlGeometry::Triangles SdlGeometry::Quad() {
    return {{UnitPoint{0, 0}, UnitPoint{1, 0}, UnitPoint{1, 1}},
            {UnitPoint{0, 0}, UnitPoint{1, 1}, UnitPoint{0, 1}}};
}

// ru is a fraction of the width and rv of the height, so a circular corner needs different values
// on an oblong: 20 pixels on 200×100 is 0.1 and 0.2.
SdlGeometry::Triangles SdlGeometry::RoundedRect(float ru, float rv, int segmentsPerCorner) {
    ru = std::clamp(ru, 0.0f, 0.5f);
    rv = std::clamp(rv, 0.0f, 0.5f);
    if (ru <= 0 || rv <= 0) return Quad();
    segmentsPerCorner = std::max(1, segmentsPerCorner);
    Polygon outline;
    // Corner centres clockwise from the top-right, each swept through a quarter turn.
    const UnitPoint centres[4] = {{1 - ru, rv}, {1 - ru, 1 - rv}, {ru, 1 - rv}, {ru, rv}};
    for (int c = 0; c < 4; ++c) {
        // Both ends of each quarter are included, so a corner adds segmentsPerCorner + 1 points
        // and the straight sides arise between the end of one corner and the start of the next.
        for (int s = 0; s <= segmentsPerCorner; ++s) {
            const double a =
                (c + static_cast<double>(s) / segmentsPerCorner) * std::numbers::pi / 2;
            outline.push_back({centres[c].u + ru * static_cast<float>(std::sin(a)),
                               centres[c].v - rv * static_cast<float>(std::cos(a))});
        }
    }
    Triangles out;
    const UnitPoint centre{0.5f, 0.5f};
    for (std::size_t i = 0; i < outline.size(); ++i) {
        // The modulo joins the last point to the first and closes the outline.
        out.push_back({centre, outline[i], outline[(i + 1) % outline.size()]});
    }
    return out;
}

SdlGeometry::PixelRoundedRect SdlGeometry::RoundedOnPixels(const RectF& rect, float radius,
                                                           int segmentsPerCorner, SDL_Color color) {
    PixelRoundedRect out;
    // Non-finite values become 0, and the bound of 1e8 keeps both lround and the later edge
    // differences within int.
    auto whole = [](float v) {
        return std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v, -1e8f, 1e8f))) : 0;
    };
    const int x0 = whole(rect.x), y0 = whole(rect.y);
    const int x1 = whole(rect.x + rect.w), y1 = whole(rect.y + rect.h);
    if (x1 <= x0 || y1 <= y0) return out;
    // At most half the shorter side, so opposite corners cannot overlap; a side of 7 allows 3.
    const int r = std::clamp(whole(radius), 0, std::min(x1 - x0, y1 - y0) / 2);
    auto band = [&](int l, int t, int rr, int b) {
        if (rr > l && b > t) out.bands.push_back({l, t, rr - l, b - t});
    };
    // A full-height middle and two side strips between the corners. They do not overlap, so a
    // translucent colour is not blended twice. 100×40 with radius 10 gives 80×40 and two of 10×20.
    band(x0 + r, y0, x1 - r, y1);
    band(x0, y0 + r, x0 + r, y1 - r);
    band(x1 - r, y0 + r, x1, y1 - r);
    if (r == 0) return out;
    segmentsPerCorner = std::max(1, segmentsPerCorner);
    auto vertex = [&](double x, double y) {
        return SDL_Vertex{{static_cast<float>(x), static_cast<float>(y)}, color, {0, 0}};
    };
    // Corner centres clockwise from the top-left; each fan sweeps its quarter from the
    // band beside it to the band above or below.
    const int cx[4] = {x0 + r, x1 - r, x1 - r, x0 + r}, cy[4] = {y0 + r, y0 + r, y1 - r, y1 - r};
    for (int c = 0; c < 4; ++c) {
        // With y downwards, angle pi points left and growing angles turn clockwise, so the
        // top-left corner sweeps from left to up.
        const double start = std::numbers::pi * (1 + 0.5 * c);
        for (int s = 0; s < segmentsPerCorner; ++s) {
            const double a = start + std::numbers::pi / 2 * s / segmentsPerCorner;
            const double b = start + std::numbers::pi / 2 * (s + 1) / segmentsPerCorner;
            // Whole-pixel ends on the straight edges, so the fan meets the bands exactly.
            auto at = [&](double angle, int step) {
                if (step == 0 || step == segmentsPerCorner) {
                    // Integer division gives 0 at the start of the sweep and 1 at its end,
                    // choosing this corner's direction or the next one's. The bottom-left corner
                    // ends at (3 + 1) % 4 = 0, straight left.
                    const int quarter = (c + step / segmentsPerCorner) % 4;
                    const int dx[4] = {-r, 0, r, 0}, dy[4] = {0, -r, 0, r};
                    return vertex(cx[c] + dx[quarter], cy[c] + dy[quarter]);
                }
                return vertex(cx[c] + r * std::cos(angle), cy[c] + r * std::sin(angle));
            };
            out.corners.push_back(vertex(cx[c], cy[c]));
            out.corners.push_back(at(a, s));
            out.corners.push_back(at(b, s + 1));
        }
    }
    return out;
}

SdlGeometry::Triangles SdlGeometry::Radial(float amount, int origin) {
    Triangles out;
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0) return out;
    const double quarter = std::numbers::pi / 2;
    // The mask wraps any origin into 0 to 3: up, right, down, left.
    const double start = (origin & 3) * quarter;
    const double end = start + amount * 2 * std::numbers::pi;
    // The outline between the start and end rays bends only at the square's corners.
    std::vector<double> angles{start};
    // The start is at most 3 quarters and a full turn ends by 7, so nine corner angles cover every
    // case. Half a turn from the top gives 0, 45, 135 and 180 degrees, hence three triangles. The
    // small margins avoid an empty triangle where a ray meets a corner.
    for (int k = 0; k < 9; ++k) {
        const double corner = (k + 0.5) * quarter;
        if (corner > start + 1e-9 && corner < end - 1e-9) angles.push_back(corner);
    }
    angles.push_back(end);
    const UnitPoint centre{0.5f, 0.5f};
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        out.push_back({centre, OnSquare(angles[i]), OnSquare(angles[i + 1])});
    }
    return out;
}

SdlGeometry::Triangles SdlGeometry::Clip(const Triangles& in, float u0, float v0, float u1,
                                         float v1) {
    Triangles out;
    for (const Triangle& t : in) Fan(ClipBox(Polygon(t.begin(), t.end()), u0, v0, u1, v1), out);
    return out;
}

// Straight fills cut the given shape, while Radial360 builds its sector from the unit square. A
// full fill returns the shape untouched.
SdlGeometry::Triangles SdlGeometry::Fill(const Triangles& shape, const DrawItem& item) {
    const float f = std::clamp(item.fillAmount, 0.0f, 1.0f);
    if (f >= 1) return shape;
    if (f <= 0) return {};
    switch (item.fillMethod) {
        case FillMethod::Horizontal:
            // Origin 1 fills from the right, others from the left: a quarter keeps u from 0.75 to
            // 1 or from 0 to 0.25.
            return item.fillOrigin == 1 ? Clip(shape, 1 - f, 0, 1, 1) : Clip(shape, 0, 0, f, 1);
        case FillMethod::Vertical:
            // v grows downwards, so origin 1 fills from the top and others from the bottom.
            return item.fillOrigin == 1 ? Clip(shape, 0, 0, 1, f) : Clip(shape, 0, 1 - f, 1, 1);
        case FillMethod::Radial360:
            return Radial(f, item.fillOrigin);
    }
    return shape;
}

// Appends three vertices per triangle and leaves what out already holds. SdlDamage::Footprint
// repeats this rotation, so a change to it has to be made in both places or the damage will miss
// pixels.
void SdlGeometry::Emit(const Triangles& tris, const Placement& p, SDL_Color color,
                       std::vector<SDL_Vertex>& out) {
    const double rad = p.rotation * std::numbers::pi / 180.0;
    const float cs = static_cast<float>(std::cos(rad)), sn = static_cast<float>(std::sin(rad));
    auto vertex = [&](UnitPoint q, float tu, float tv) {
        const float x = p.rect.x + q.u * p.rect.w - p.pivotX;
        const float y = p.rect.y + q.v * p.rect.h - p.pivotY;
        SDL_Vertex v;
        v.position = {p.pivotX + x * cs - y * sn, p.pivotY + x * sn + y * cs};
        v.color = color;
        v.tex_coord = {tu, tv};
        out.push_back(v);
    };
    // The tolerance keeps a window that passes 0 or 1 by rounding alone on the plain path, without
    // any cutting.
    const bool inside = p.uvX >= -1e-4f && p.uvY >= -1e-4f && p.uvX + p.uvW <= 1 + 1e-4f &&
                        p.uvY + p.uvH <= 1 + 1e-4f;
    // Windows of zero or negative size also stay here, as the tiling below divides by the size.
    if (!p.textured || inside || p.uvW <= 0 || p.uvH <= 0) {
        for (const Triangle& t : tris) {
            for (const UnitPoint& q : t) vertex(q, p.uvX + q.u * p.uvW, p.uvY + q.v * p.uvH);
        }
        return;
    }
    // A window outside the texture repeats it: cut the shape along tile borders and
    // map each piece into the texture on its own.
    const int i0 = static_cast<int>(std::floor(p.uvX + 1e-4f));
    // The tolerance drops slivers at the window's ends. A window from 0.5 with width 2 touches
    // tiles 0, 1 and 2. The cap bounds the work, and tiles beyond it are not drawn.
    const int i1 = std::min(i0 + kMaxTiles, static_cast<int>(std::ceil(p.uvX + p.uvW - 1e-4f)));
    const int j0 = static_cast<int>(std::floor(p.uvY + 1e-4f));
    const int j1 = std::min(j0 + kMaxTiles, static_cast<int>(std::ceil(p.uvY + p.uvH - 1e-4f)));
    for (int j = j0; j < j1; ++j) {
        for (int i = i0; i < i1; ++i) {
            // Turns tile borders into unit coordinates of the shape. In that window tile 1 spans
            // 0.25 to 0.75; tile 0 starts at -0.25, outside the shape, where Clip finds nothing to
            // keep.
            const float u0 = (i - p.uvX) / p.uvW, u1 = (i + 1 - p.uvX) / p.uvW;
            const float v0 = (j - p.uvY) / p.uvH, v1 = (j + 1 - p.uvY) / p.uvH;
            for (const Triangle& t : Clip(tris, u0, v0, u1, v1)) {
                for (const UnitPoint& q : t) {
                    // Taking off the tile number brings coordinates back to 0 to 1: in tile 1, u
                    // 0.25 maps to 0.5 + 0.5 - 1 = 0 and u 0.75 to 1.
                    vertex(q, p.uvX + q.u * p.uvW - static_cast<float>(i),
                           p.uvY + q.v * p.uvH - static_cast<float>(j));
                }
            }
        }
    }
}

}  // namespace engine

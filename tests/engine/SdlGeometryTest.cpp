// The backend's triangles, checked by area and by the texture coordinates they carry.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/backend/sdl/SdlGeometry.h"

namespace {

using engine::SdlGeometry;

// Sums half the cross product of two edges per triangle, in texture coordinates, where the full
// quad has area 1. The absolute value ignores winding, and overlapping triangles count twice, so a
// part filled twice shows up as too much area.
double Area(const SdlGeometry::Triangles& tris) {
    double a = 0;
    for (const auto& t : tris) {
        a += std::abs((t[1].u - t[0].u) * (t[2].v - t[0].v) -
                      (t[2].u - t[0].u) * (t[1].v - t[0].v)) /
             2;
    }
    return a;
}

// Checks every vertex against the box, with a little slack for float rounding. An empty list
// passes, so this only means something next to an area check.
bool Inside(const SdlGeometry::Triangles& tris, float u0, float v0, float u1, float v1) {
    for (const auto& t : tris) {
        for (const auto& p : t) {
            if (p.u < u0 - 1e-5f || p.u > u1 + 1e-5f || p.v < v0 - 1e-5f || p.v > v1 + 1e-5f) {
                return false;
            }
        }
    }
    return true;
}

TEST(SdlGeometryFill, FilledAreaFollowsTheAmountForEveryMethodAndOrigin) {
    struct Case {
        engine::FillMethod method;
        int origin;
        float amount;
        double area;
        float u0, v0, u1, v1;  // where the filled part must lie
    };
    using engine::FillMethod;
    // Radial fill sweeps an angle in proportion to the amount, so a tenth of a turn
    // from the top covers the triangle (0.5, 0.5), (0.5, 0), (0.5 + 0.5 tan 36°, 0).
    const double tenth = 0.25 * std::tan(std::numbers::pi / 5) / 2;
    // v grows downwards, so vertical origin 0 fills from the bottom: 0.4 leaves v in 0.6..1.
    // Radial origins 0 to 3 start at the top, right, bottom and left and sweep clockwise, so a
    // quarter from origin 0 is the top right quadrant. An eighth is half of that quadrant, and 0.6
    // is the right half plus a tenth of a turn past the bottom, 0.5 + 0.0908.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.3f, 0.3, 0, 0, 0.3f, 1},
        {FillMethod::Horizontal, 1, 0.3f, 0.3, 0.7f, 0, 1, 1},
        {FillMethod::Vertical, 0, 0.4f, 0.4, 0, 0.6f, 1, 1},
        {FillMethod::Vertical, 1, 0.4f, 0.4, 0, 0, 1, 0.4f},
        {FillMethod::Radial360, 0, 0.25f, 0.25, 0.5f, 0, 1, 0.5f},
        {FillMethod::Radial360, 1, 0.25f, 0.25, 0.5f, 0.5f, 1, 1},
        {FillMethod::Radial360, 2, 0.25f, 0.25, 0, 0.5f, 0.5f, 1},
        {FillMethod::Radial360, 3, 0.25f, 0.25, 0, 0, 0.5f, 0.5f},
        {FillMethod::Radial360, 0, 0.125f, 0.125, 0.5f, 0, 1, 0.5f},
        {FillMethod::Radial360, 0, 0.1f, tenth, 0.5f, 0, 1, 0.5f},
        {FillMethod::Radial360, 0, 0.6f, 0.5 + tenth, 0, 0, 1, 1},
        {FillMethod::Radial360, 0, 1, 1, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        engine::DrawItem item;
        item.fillMethod = c.method;
        item.fillOrigin = c.origin;
        item.fillAmount = c.amount;
        const auto tris = SdlGeometry::Fill(SdlGeometry::Quad(), item);
        EXPECT_NEAR(Area(tris), c.area, 1e-4)
            << static_cast<int>(c.method) << "/" << c.origin << " " << c.amount;
        EXPECT_TRUE(Inside(tris, c.u0, c.v0, c.u1, c.v1))
            << static_cast<int>(c.method) << "/" << c.origin << " " << c.amount;
    }
    engine::DrawItem none;
    none.fillAmount = 0;
    // A zero amount must give no triangles at all, not triangles of zero area.
    EXPECT_TRUE(SdlGeometry::Fill(SdlGeometry::Quad(), none).empty());
}

TEST(SdlGeometryShape, RoundedRectangleLosesTheCornersOutsideItsArcs) {
    const float r = 0.2f;
    // Each corner loses r² less a quarter circle, so the four together lose (4 - π) * 0.04 =
    // 0.0343 and about 0.9657 remains. The tolerance below leaves room for arcs made of straight
    // edges.
    const double want = 1 - (4 - std::numbers::pi) * r * r;
    EXPECT_NEAR(Area(SdlGeometry::RoundedRect(r, r, 16)), want, 2e-3);
    // Radii beyond half the side are capped: a circle, not a bow tie.
    EXPECT_NEAR(Area(SdlGeometry::RoundedRect(3, 3, 32)), std::numbers::pi / 4, 2e-3);
    EXPECT_NEAR(Area(SdlGeometry::RoundedRect(0, 0, 8)), 1, 1e-6);
}

TEST(SdlGeometryEmit, RepeatedWindowIsCutIntoTilesThatEachStayInsideTheTexture) {
    SdlGeometry::Placement p;
    p.rect = {0, 0, 200, 100};
    p.textured = true;
    p.uvX = 0.25f;
    p.uvW = 2;  // covers [0.25, 2.25]: three tiles across
    std::vector<SDL_Vertex> out;
    SdlGeometry::Emit(SdlGeometry::Quad(), p, {255, 255, 255, 255}, out);
    ASSERT_FALSE(out.empty());
    ASSERT_EQ(out.size() % 3, 0u);
    double area = 0;
    for (std::size_t i = 0; i < out.size(); i += 3) {
        // Within a piece the texture follows the screen, shifted by a whole tile.
        const float shift = 0.25f + out[i].position.x / 200 * 2 - out[i].tex_coord.x;
        EXPECT_NEAR(shift, std::round(shift), 1e-3);
        // All three corners must share the first one's shift; a triangle that straddled a tile
        // edge would break this or leave 0..1.
        for (std::size_t k = i; k < i + 3; ++k) {
            EXPECT_GE(out[k].tex_coord.x, -1e-4f);
            EXPECT_LE(out[k].tex_coord.x, 1 + 1e-4f);
            EXPECT_NEAR(0.25f + out[k].position.x / 200 * 2 - out[k].tex_coord.x, shift, 1e-3);
        }
        const auto& a = out[i].position;
        const auto& b = out[i + 1].position;
        const auto& c = out[i + 2].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    // The pieces add up to the whole rect, so tiling leaves no gap and draws nothing twice.
    EXPECT_NEAR(area, 200 * 100, 1);
}

TEST(SdlGeometryEmit, RotationTurnsClockwiseAboutThePivot) {
    SdlGeometry::Placement p;
    p.rect = {100, 100, 100, 20};
    // The pivot is in the same coordinates as rect, not relative to it; here it is the bar's top
    // left corner.
    p.pivotX = 100;
    p.pivotY = 100;
    p.rotation = 90;
    std::vector<SDL_Vertex> out;
    SdlGeometry::Emit(SdlGeometry::Quad(), p, {255, 255, 255, 255}, out);
    // The far end of the bar, (200, 100), swings down to (100, 200); its width goes left.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& v : out) {
        minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y), maxY = std::max(maxY, v.position.y);
    }
    // With y pointing down, a clockwise quarter turn takes an offset (dx, dy) to (-dy, dx), so the
    // bar's height (0, 20) becomes (-20, 0) and x spans 80..100.
    EXPECT_NEAR(minX, 80, 1e-3);
    EXPECT_NEAR(maxX, 100, 1e-3);
    EXPECT_NEAR(minY, 100, 1e-3);
    EXPECT_NEAR(maxY, 200, 1e-3);
}

}  // namespace

#pragma once
// Triangles for everything the SDL backend draws: rectangles (rounded or not), fill
// amounts, repeated texture windows and rotation, as SDL_RenderGeometry vertices.
#include <SDL.h>

#include <array>
#include <vector>

#include "engine/Backend.h"

namespace engine {

class SdlGeometry {
  public:
    // A point inside a rectangle: (0,0) its top-left corner, (1,1) its bottom-right.
    struct UnitPoint {
        float u = 0, v = 0;
    };
    using Triangle = std::array<UnitPoint, 3>;
    using Triangles = std::vector<Triangle>;

    static Triangles Quad();
    // Corner radii as fractions of the width (ru) and height (rv).
    static Triangles RoundedRect(float ru, float rv, int segmentsPerCorner);
    // Clockwise from the edge centre given by origin (0 top, 1 right, 2 bottom, 3 left).
    static Triangles Radial(float amount, int origin);
    // The parts of the triangles inside [u0,u1]×[v0,v1].
    static Triangles Clip(const Triangles& in, float u0, float v0, float u1, float v1);
    // The filled part of a shape by the item's fill method, amount and origin.
    static Triangles Fill(const Triangles& shape, const DrawItem& item);

    struct Placement {
        RectF rect;        // output pixels
        float pivotX = 0;  // rotation centre, output pixels
        float pivotY = 0;
        float rotation = 0;  // degrees, clockwise on screen
        float uvX = 0, uvY = 0, uvW = 1, uvH = 1;
        bool textured = false;
    };
    // Appends the vertices of the triangles placed in the rectangle. A texture window
    // reaching outside 0..1 is drawn as repeated tiles.
    static void Emit(const Triangles& tris, const Placement& p, SDL_Color color,
                     std::vector<SDL_Vertex>& out);

    // An upright rounded rectangle of one colour on whole output pixels, in the parts SDL's
    // software renderer draws fastest: up to three rectangles for its body and a fan of
    // triangles in each corner. The parts meet on pixel edges and never overlap, so a
    // translucent colour blends exactly once everywhere.
    struct PixelRoundedRect {
        std::vector<SDL_Rect> bands;  // none empty
        std::vector<SDL_Vertex> corners;
    };
    static PixelRoundedRect RoundedOnPixels(const RectF& rect, float radius, int segmentsPerCorner,
                                            SDL_Color color);
};

}  // namespace engine

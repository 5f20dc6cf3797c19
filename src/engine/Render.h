#pragma once
// How components take part in drawing and hit-testing.
#include "engine/Backend.h"

namespace engine {

struct DrawContext {
    RectF rect;  // the object's world rectangle
    float rotation = 0;
    float alpha = 1;  // product of the canvas groups above
    bool clipped = false;
    RectF clip;
};

class Drawable {
  public:
    virtual ~Drawable() = default;
    virtual void Draw(const DrawContext& ctx, DrawList& out) const = 0;
    // Whether this graphic stops the pointer (and so is a candidate for hits).
    virtual bool RaycastTarget() const { return false; }
};

// Clips the object's children to its rectangle (masks, scroll viewports).
class ClipProvider {
  public:
    virtual ~ClipProvider() = default;
    virtual bool ClipsChildren() const = 0;
};

// Fades and gates a subtree (canvas groups).
class GroupProvider {
  public:
    virtual ~GroupProvider() = default;
    virtual float GroupAlpha() const = 0;
    virtual bool GroupInteractable() const = 0;
    virtual bool GroupBlocksRaycasts() const = 0;
};

inline RectF Intersect(RectF a, RectF b) {
    float x0 = a.x > b.x ? a.x : b.x, y0 = a.y > b.y ? a.y : b.y;
    float x1 = (a.x + a.w) < (b.x + b.w) ? a.x + a.w : b.x + b.w;
    float y1 = (a.y + a.h) < (b.y + b.h) ? a.y + a.h : b.y + b.h;
    return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
}

}  // namespace engine

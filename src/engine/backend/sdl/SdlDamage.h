#pragma once
// What a new draw list changes on screen against the last one drawn: the items only one
// of the two lists has (found by an edit script, so an item added in the middle does not
// shift everything after it) and the output pixels each of them can touch.
#include <SDL.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/Backend.h"
#include "engine/backend/sdl/SdlGeometry.h"

namespace engine {

// How design pixels map to output pixels (the design scaled to fit, letterboxed).
struct SdlView {
    float scale = 1, offX = 0, offY = 0;
    int outW = 0, outH = 0;
    bool operator==(const SdlView&) const = default;
};

class SdlDamage {
  public:
    using View = SdlView;

    // The output pixels of the design area; outside it the letterbox stays black.
    static SDL_Rect DesignArea(const View& v);
    // Where an item may draw: its clip within the design area (empty: nowhere).
    static SDL_Rect ClipOf(const DrawItem& item, const View& v);
    // The item's rectangle and rotation pivot in output pixels; a text block of
    // textW×textH output pixels is aligned inside the item's rectangle.
    static SdlGeometry::Placement Place(const DrawItem& item, const View& v, int textW = 0,
                                        int textH = 0);
    // Every pixel the item can change: its placed rectangle turned about its pivot, a
    // pixel wider for edge filtering, within ClipOf. Empty when it draws nothing.
    static SDL_Rect Footprint(const DrawItem& item, const View& v, int textW = 0, int textH = 0);

    struct Result {
        bool full = false;            // so much changed that everything is redrawn
        std::vector<SDL_Rect> rects;  // otherwise the damaged pixels; none: nothing changed
    };
    static constexpr std::size_t kMaxRects = 8;
    // Edit scripts longer than this stop the comparison (a new scene, a whole list
    // scrolled): everything is redrawn.
    static constexpr int kMaxEdits = 256;

    // before and beforeBoxes: the last list drawn and its items' footprints. afterBoxes
    // receives the footprints of after's items: copied where both lists have the item,
    // asked of footprint(i) for the others (only those: a text's size costs a lookup).
    static Result Compare(const DrawList& before, const std::vector<SDL_Rect>& beforeBoxes,
                          const DrawList& after, std::vector<SDL_Rect>& afterBoxes,
                          const std::function<SDL_Rect(std::size_t)>& footprint);
    // Adds a rectangle to a damage list: rectangles that overlap enough are merged, and
    // the list never holds more than kMaxRects.
    static void Add(std::vector<SDL_Rect>& rects, SDL_Rect r);
};

}  // namespace engine

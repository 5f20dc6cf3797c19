// Placement and footprints of draw items in output pixels, Myers' edit script between
// two draw lists, and the list of damaged rectangles.
#include "engine/backend/sdl/SdlDamage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

namespace engine {

namespace {

// Design size in design pixels, the same numbers as SdlBackend::kDesignWidth and kDesignHeight;
// the two pairs have to agree, or clips and footprints would end at the wrong letterbox edge.
constexpr float kDesignWidth = 1080, kDesignHeight = 1920;
// Bound on pixel coordinates, 1048576. The difference of two bounded edges is at most 2097152, so
// widths and margins stay far from int overflow.
constexpr int kFar = 1 << 20;

// A float to a whole number within [lo, hi]; NaN and infinities included.
int ToPixels(float v, int lo, int hi) {
    // Written as a negated comparison so that NaN, which fails every comparison, ends at lo. Both
    // bounds are tested before lround because its result is unspecified for values that do not
    // fit.
    if (!(v > static_cast<float>(lo))) return lo;
    if (v >= static_cast<float>(hi)) return hi;
    return static_cast<int>(std::lround(v));
}

// The value is already whole after floor, so ToPixels only adds the bounds here; Ceil works the
// same way.
int Floor(float v) {
    return ToPixels(std::floor(v), -kFar, kFar);
}
int Ceil(float v) {
    return ToPixels(std::ceil(v), -kFar, kFar);
}

// Widened before multiplying, since two sides near 2097152 would overflow an int product.
long long Area(const SDL_Rect& r) {
    return static_cast<long long>(r.w) * r.h;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    return u;
}

// FNV-1a over the fields; only a quick "certainly different" before operator==.
class Hash {
  public:
    // Carries on from the current state, so the order of calls is part of the hash and has to be
    // the same for both lists.
    void Bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
    }
    // Hashes the object's raw bytes, so it suits only types without padding, whose bytes could
    // differ between equal values.
    template <typename T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    std::uint64_t Get() const { return h_; }

  private:
    std::uint64_t h_ = 1469598103934665603ull;
};

// Floats go in by their bytes, so 0.0 and -0.0 hash apart although they compare equal. Compare
// then takes the item as changed, which costs a redraw but leaves no stale pixels.
std::uint64_t HashOf(const DrawItem& d) {
    Hash h;
    const float f[] = {d.rect.x,  d.rect.y,     d.rect.w,   d.rect.h,      d.color.r,     d.color.g,
                       d.color.b, d.color.a,    d.rotation, d.pivotX,      d.pivotY,      d.clip.x,
                       d.clip.y,  d.clip.w,     d.clip.h,   d.uvX,         d.uvY,         d.uvW,
                       d.uvH,     d.fillAmount, d.fontSize, d.lineSpacing, d.cornerRadius};
    h.Bytes(f, sizeof f);
    // Enums and flags are widened into one int array, which has no padding bytes to disturb the
    // hash.
    const int e[] = {static_cast<int>(d.kind),
                     static_cast<int>(d.fillMethod),
                     d.fillOrigin,
                     static_cast<int>(d.hAlign),
                     static_cast<int>(d.vAlign),
                     d.clipped,
                     d.rtl,
                     d.bold,
                     d.wrap};
    h.Bytes(e, sizeof e);
    h.Bytes(d.picture.data(), d.picture.size());
    // Separates the two strings, so that picture "ab" with text "c" does not feed the same bytes
    // as "a" with "bc".
    h.Value('\x1f');
    h.Bytes(d.text.data(), d.text.size());
    return h.Get();
}

// Myers' greedy edit script between a[0..n) and b[0..m) (same(i, j): a[i] is b[j]).
// Marks the items both keep (keptOld[i], oldOfNew[j]); false when the script would be
// longer than maxEdits.
template <typename Same>
bool EditScript(int n, int m, Same same, int maxEdits, std::vector<char>& keptOld,
                std::vector<int>& oldOfNew) {
    // -1 in oldOfNew marks an item that only the new list has. Both outputs keep these starting
    // values when the function returns false.
    keptOld.assign(static_cast<std::size_t>(n), 0);
    oldOfNew.assign(static_cast<std::size_t>(m), -1);
    // n + m edits are always enough: remove every old item, then add every new one.
    const int most = std::min(n + m, maxEdits);
    const int off = most + 1;
    // v[off + k] is the furthest x reached on diagonal k = x - y. Diagonals run from -most to most
    // and each reads its two neighbours, so indices 0 to 2 * most + 2 are used.
    std::vector<int> v(static_cast<std::size_t>(2 * most + 3), 0);
    std::vector<std::vector<int>> trace;  // v after each round, for walking back
    int found = -1;
    // Round d extends every path of d edits. For A B C against A X C, round 0 keeps A and round 2
    // reaches the end after dropping B and adding X, giving keptOld {1, 0, 1} and oldOfNew {0, -1,
    // 2}.
    for (int d = 0; d <= most && found < 0; ++d) {
        for (int k = -d; k <= d; k += 2) {
            // Coming from k + 1 leaves x alone and adds an item of b; coming from k - 1 steps over
            // an item of a. The neighbour that is further along wins. In round 0 the zero at v[off
            // + 1] supplies the start.
            int x = (k == -d || (k != d && v[off + k - 1] < v[off + k + 1])) ? v[off + k + 1]
                                                                             : v[off + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && same(x, y)) ++x, ++y;
            v[off + k] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
        trace.push_back(v);
    }
    if (found < 0) return false;
    int x = n, y = m;
    // Walks from the end back to the start, repeating in each round the choice made going forward;
    // the conditions for pk must therefore match those in the search above.
    for (int d = found; d > 0; --d) {
        const std::vector<int>& p = trace[static_cast<std::size_t>(d - 1)];
        const int k = x - y;
        const int pk = (k == -d || (k != d && p[off + k - 1] < p[off + k + 1])) ? k + 1 : k - 1;
        const int px = p[off + pk], py = px - pk;
        // The diagonal after the edit is kept; the edit itself added or removed one item.
        const int sx = pk == k + 1 ? px : px + 1;
        while (x > sx) {
            --x, --y;
            keptOld[static_cast<std::size_t>(x)] = 1;
            oldOfNew[static_cast<std::size_t>(y)] = x;
        }
        x = px;
        y = py;
    }
    // What is left is the run of equal items that round 0 matched before the first edit.
    while (x > 0 && y > 0) {
        --x, --y;
        keptOld[static_cast<std::size_t>(x)] = 1;
        oldOfNew[static_cast<std::size_t>(y)] = x;
    }
    return true;
}

}  // namespace

SDL_Rect SdlDamage::DesignArea(const View& v) {
    return {static_cast<int>(std::lround(v.offX)), static_cast<int>(std::lround(v.offY)),
            static_cast<int>(std::lround(kDesignWidth * v.scale)),
            static_cast<int>(std::lround(kDesignHeight * v.scale))};
}

SDL_Rect SdlDamage::ClipOf(const DrawItem& item, const View& v) {
    SDL_Rect clip = DesignArea(v);
    if (!item.clipped) return clip;
    const int x0 = ToPixels(v.offX + item.clip.x * v.scale, -kFar, kFar);
    const int y0 = ToPixels(v.offY + item.clip.y * v.scale, -kFar, kFar);
    const int x1 = ToPixels(v.offX + (item.clip.x + item.clip.w) * v.scale, -kFar, kFar);
    const int y1 = ToPixels(v.offY + (item.clip.y + item.clip.h) * v.scale, -kFar, kFar);
    const SDL_Rect c{x0, y0, x1 - x0, y1 - y0};
    SDL_Rect both{0, 0, 0, 0};
    if (!SDL_IntersectRect(&clip, &c, &both)) return {0, 0, 0, 0};
    return both;
}

// The pivot is taken from the item's own rectangle before text narrows it, so a text block turns
// about the same point whatever its measured size. Without a text size, a Text item gets an empty
// rectangle.
SdlGeometry::Placement SdlDamage::Place(const DrawItem& item, const View& v, int textW, int textH) {
    SdlGeometry::Placement p;
    p.rect = {v.offX + item.rect.x * v.scale, v.offY + item.rect.y * v.scale, item.rect.w * v.scale,
              item.rect.h * v.scale};
    p.pivotX = p.rect.x + item.pivotX * p.rect.w;
    p.pivotY = p.rect.y + item.pivotY * p.rect.h;
    p.rotation = item.rotation;
    if (item.kind != DrawKind::Text) return p;
    const float w = static_cast<float>(textW), h = static_cast<float>(textH);
    float x = p.rect.x, y = p.rect.y;
    // A 300 pixel text centred in a 400 pixel rectangle moves right by 50. Text wider than its
    // rectangle gets a negative shift and hangs over on both sides.
    if (item.hAlign == HAlign::Center) x += (p.rect.w - w) / 2;
    if (item.hAlign == HAlign::Right) x += p.rect.w - w;
    if (item.vAlign == VAlign::Middle) y += (p.rect.h - h) / 2;
    if (item.vAlign == VAlign::Bottom) y += p.rect.h - h;
    if (item.rotation == 0) {
        // Whole pixels keep the glyphs as sharp as they were rasterised.
        x = std::round(x);
        y = std::round(y);
    }
    p.rect = {x, y, w, h};
    return p;
}

SDL_Rect SdlDamage::Footprint(const DrawItem& item, const View& v, int textW, int textH) {
    constexpr SDL_Rect kNone{0, 0, 0, 0};
    // The negated test also rejects a NaN alpha.
    if (!(item.color.a > 0)) return kNone;
    if (item.kind == DrawKind::Text && (item.text.empty() || textW <= 0 || textH <= 0))
        return kNone;
    const SDL_Rect clip = ClipOf(item, v);
    if (clip.w <= 0 || clip.h <= 0) return kNone;
    const SdlGeometry::Placement p = Place(item, v, textW, textH);
    float x0 = p.rect.x, y0 = p.rect.y, x1 = p.rect.x + p.rect.w, y1 = p.rect.y + p.rect.h;
    if (p.rotation != 0) {
        // The same turn as SdlGeometry::Emit gives the vertices.
        const double rad = p.rotation * std::numbers::pi / 180.0;
        const float cs = static_cast<float>(std::cos(rad)), sn = static_cast<float>(std::sin(rad));
        const float xs[2] = {x0, x1}, ys[2] = {y0, y1};
        // Starts inside out, so that the first turned corner sets all four limits.
        x0 = y0 = std::numeric_limits<float>::infinity();
        x1 = y1 = -std::numeric_limits<float>::infinity();
        for (float cx : xs) {
            for (float cy : ys) {
                const float dx = cx - p.pivotX, dy = cy - p.pivotY;
                const float rx = p.pivotX + dx * cs - dy * sn, ry = p.pivotY + dx * sn + dy * cs;
                x0 = std::min(x0, rx);
                x1 = std::max(x1, rx);
                y0 = std::min(y0, ry);
                y1 = std::max(y1, ry);
            }
        }
    }
    // Where the numbers are not finite nothing is sure but the clip.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return clip;
    // One pixel is added on each side, hence + 2 in the size. Edges 10.2 and 20.5 floor and ceil
    // to 10 and 21, giving a box that starts at 9 and is 13 wide.
    const SDL_Rect box{Floor(x0) - 1, Floor(y0) - 1, Ceil(x1) - Floor(x0) + 2,
                       Ceil(y1) - Floor(y0) + 2};
    SDL_Rect out{0, 0, 0, 0};
    if (!SDL_IntersectRect(&box, &clip, &out)) return kNone;
    return out;
}

void SdlDamage::Add(std::vector<SDL_Rect>& rects, SDL_Rect r) {
    if (r.w <= 0 || r.h <= 0) return;
    // Neighbours are merged when their bounding box wastes little: fewer passes.
    constexpr long long kSlack = 32 * 32;
    // After a merge the scan starts again, because the larger rectangle may now be close to ones
    // already passed. Each merge removes an entry, so the loop ends.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const SDL_Rect u = Union(rects[i], r);
            // Two 10×10 squares at x 0 and 40 merge: 500 is within 200 + 1024. Two 100×100 squares
            // at x 0 and 300 stay apart: 40000 exceeds 21024.
            if (Area(u) <= Area(rects[i]) + Area(r) + kSlack) {
                r = u;
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    rects.push_back(r);
    // Over the limit, the pair whose bounding box adds the fewest pixels is joined. Coverage only
    // ever grows, so no damaged pixel is lost.
    while (rects.size() > kMaxRects) {
        std::size_t bi = 0, bj = 1;
        long long best = std::numeric_limits<long long>::max();
        for (std::size_t i = 0; i < rects.size(); ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const long long growth =
                    Area(Union(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
                if (growth < best) best = growth, bi = i, bj = j;
            }
        }
        const SDL_Rect u = Union(rects[bi], rects[bj]);
        // bj is the larger index, so erasing it first leaves bi valid.
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bi));
        // Goes through Add again because the joined box may now reach others. Two entries went and
        // at most one returns, so the list is back within the limit.
        Add(rects, u);
    }
}

// Damage is the old footprint of each dropped item plus the new footprint of each added one, so a
// moved item counts as both and its old place is redrawn too. Boxes are copied without looking at
// the view: beforeBoxes and footprint must belong to the same one, and afterBoxes must be a
// different vector from beforeBoxes.
SdlDamage::Result SdlDamage::Compare(const DrawList& before,
                                     const std::vector<SDL_Rect>& beforeBoxes,
                                     const DrawList& after, std::vector<SDL_Rect>& afterBoxes,
                                     const std::function<SDL_Rect(std::size_t)>& footprint) {
    Result result;
    const std::size_t n = before.size(), m = after.size();
    afterBoxes.assign(m, SDL_Rect{0, 0, 0, 0});
    // Without one box per old item there is nothing to compare against. The new boxes are still
    // filled in, so that the next comparison can use them.
    if (beforeBoxes.size() != n) {
        result.full = true;
        for (std::size_t j = 0; j < m; ++j) afterBoxes[j] = footprint(j);
        return result;
    }
    std::vector<std::uint64_t> hb(n), ha(m);
    for (std::size_t i = 0; i < n; ++i) hb[i] = HashOf(before[i]);
    for (std::size_t j = 0; j < m; ++j) ha[j] = HashOf(after[j]);
    // Unequal hashes settle most pairs cheaply; the full comparison follows so that a hash
    // collision cannot hide a change.
    auto same = [&](std::size_t i, std::size_t j) {
        return hb[i] == ha[j] && before[i] == after[j];
    };
    // The common ends first: most frames change a few items in the middle.
    std::size_t pre = 0;
    while (pre < n && pre < m && same(pre, pre)) {
        afterBoxes[pre] = beforeBoxes[pre];
        ++pre;
    }
    std::size_t suf = 0;
    // Bounded by what the prefix left, so no item is counted at both ends. For [A] against [A, A]
    // the prefix takes one, the suffix none, and one added item remains.
    while (suf < n - pre && suf < m - pre && same(n - 1 - suf, m - 1 - suf)) {
        afterBoxes[m - 1 - suf] = beforeBoxes[n - 1 - suf];
        ++suf;
    }
    const int mn = static_cast<int>(n - pre - suf), mm = static_cast<int>(m - pre - suf);
    std::vector<char> keptOld;
    std::vector<int> oldOfNew;
    const bool scripted = EditScript(
        mn, mm,
        [&](int i, int j) {
            return same(pre + static_cast<std::size_t>(i), pre + static_cast<std::size_t>(j));
        },
        kMaxEdits, keptOld, oldOfNew);
    // The boxes of both common ends are already copied, so only the middle ones are asked for.
    if (!scripted) {
        result.full = true;
        for (int j = 0; j < mm; ++j) afterBoxes[pre + j] = footprint(pre + j);
        return result;
    }
    // Add ignores empty boxes, so dropping or adding an item that draws nothing causes no damage,
    // and the lists can differ while rects stays empty.
    for (int i = 0; i < mn; ++i) {
        if (!keptOld[static_cast<std::size_t>(i)]) Add(result.rects, beforeBoxes[pre + i]);
    }
    for (int j = 0; j < mm; ++j) {
        const int from = oldOfNew[static_cast<std::size_t>(j)];
        if (from >= 0) {
            afterBoxes[pre + j] = beforeBoxes[pre + static_cast<std::size_t>(from)];
        } else {
            afterBoxes[pre + j] = footprint(pre + j);
            Add(result.rects, afterBoxes[pre + j]);
        }
    }
    return result;
}

}  // namespace engine

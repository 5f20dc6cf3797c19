// What the SDL backend redraws when a draw list changes: the damaged pixels between two
// lists (a table of changes), the footprint of one item, and, drawn through the real
// backend, that a frame built by partial redraws is pixel for pixel a whole redraw.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SdlFixture.h"
#include "engine/backend/sdl/SdlDamage.h"

#ifdef HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using engine::DrawItem;
using engine::DrawKind;
using engine::DrawList;
using engine::RectF;
using engine::SdlDamage;

// Design pixels are output pixels: the numbers in the cases read directly.
const SdlDamage::View kView{1, 0, 0, 1080, 1920};
// Text blocks in the cases are this big, whatever they say.
constexpr int kTextW = 120, kTextH = 40;

// Opaque red unless a colour is given. The alpha matters to the cases: an item with alpha 0 draws
// nothing and so must have an empty footprint.
DrawItem Box(RectF r, engine::Color c = {1, 0, 0, 1}) {
    DrawItem d;
    d.kind = DrawKind::Rect;
    d.rect = r;
    d.color = c;
    return d;
}

// Alignment stays at the DrawItem default, which the cases count on being centred both ways; a
// case that needs another alignment sets it on the returned item.
DrawItem Text(RectF r, std::string text) {
    DrawItem d;
    d.kind = DrawKind::Text;
    d.rect = r;
    d.text = std::move(text);
    return d;
}

// The text block size is passed in for boxes too, so no font has to be loaded and the expected
// numbers do not depend on glyph shapes.
SDL_Rect Foot(const DrawItem& d) {
    return SdlDamage::Footprint(d, kView, kTextW, kTextH);
}

// One footprint per item, in list order, so that index i here belongs to item i of the list.
// Compare needs this pairing for the older list.
std::vector<SDL_Rect> Boxes(const DrawList& list) {
    std::vector<SDL_Rect> out;
    for (const DrawItem& d : list) out.push_back(Foot(d));
    return out;
}

// What one comparison gives back: the damage itself, the footprints to keep for the next frame,
// and a record of how much work was done to get them.
struct Compared {
    SdlDamage::Result result;
    std::vector<SDL_Rect> afterBoxes;
    std::vector<std::size_t> asked;  // items whose footprint was computed afresh
};

// Plays the part of a renderer between two frames: the old list comes with footprints already
// known, the new one gets its footprints through the callback. The callback notes each index it is
// asked for, which lets a test see which footprints were reused and which were computed.
Compared Compare(const DrawList& before, const DrawList& after) {
    Compared c;
    c.result = SdlDamage::Compare(before, Boxes(before), after, c.afterBoxes, [&](std::size_t i) {
        c.asked.push_back(i);
        return Foot(after[i]);
    });
    return c;
}

// SDL_PointInRect leaves out the right and bottom edges: {0, 0, 100, 100} holds x = 99 but not x =
// 100. Callers therefore probe the last pixel inside, not the edge.
bool Covers(const std::vector<SDL_Rect>& rects, int x, int y) {
    const SDL_Point p{x, y};
    for (const SDL_Rect& r : rects)
        if (SDL_PointInRect(&p, &r)) return true;
    return false;
}

// Every pixel of the rectangle is inside the damage.
bool CoversAll(const std::vector<SDL_Rect>& rects, RectF r) {
    // Probes every third pixel each way, then the bottom-right pixel separately, since the step
    // can pass over it: for x from 100 to 299 the last column visited is 298, and the return line
    // looks at 299.
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); y += 3)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); x += 3)
            if (!Covers(rects, x, y)) return false;
    return Covers(rects, static_cast<int>(r.x + r.w) - 1, static_cast<int>(r.y + r.h) - 1);
}

// No pixel of the rectangle is inside the damage.
bool Misses(const std::vector<SDL_Rect>& rects, RectF r) {
    const SDL_Rect q{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                     static_cast<int>(r.h)};
    // Rectangles that merely touch do not intersect, so damage may end exactly where an untouched
    // area begins.
    for (const SDL_Rect& d : rects)
        if (SDL_HasIntersection(&d, &q)) return false;
    return true;
}

// One row of the table. The two rectangle lists leave a gap between them on purpose: pixels in
// neither may go either way, which leaves room for the margin and for merged rectangles. An empty
// covered list is stricter and demands no damage at all.
struct DamageCase {
    const char* name;
    DrawList before, after;
    std::vector<RectF> covered;    // must be redrawn
    std::vector<RectF> untouched;  // must be left alone
};

std::vector<DamageCase> DamageCases() {
    // The backdrop lies under everything and is the same in both lists, so a case fails if an
    // unchanged item that merely overlaps a change is counted as damage.
    const DrawItem bg = Box({0, 0, 1080, 1920}, {0.1f, 0.1f, 0.3f, 1});
    const DrawItem a = Box({100, 100, 200, 100});
    const DrawItem far = Box({700, 1500, 200, 200}, {0, 1, 0, 1});
    std::vector<DamageCase> cases;
    cases.push_back({"identical lists damage nothing", {bg, a, far}, {bg, a, far}, {}, {}});
    {
        // The old place ends at x = 300 and the new one starts at 500. The strip from 320 to 480
        // has to stay clean, so the two places may not be joined into one bounding box.
        DrawItem moved = a;
        moved.rect.x = 500;
        cases.push_back({"a moved item damages where it was and where it is",
                         {bg, a, far},
                         {bg, moved, far},
                         {a.rect, moved.rect},
                         {far.rect, {320, 100, 160, 100}}});
    }
    {
        DrawItem recoloured = a;
        recoloured.color = {0, 0, 1, 0.5f};
        cases.push_back({"a colour or alpha change damages the item only",
                         {bg, a, far},
                         {bg, recoloured, far},
                         {a.rect},
                         {far.rect}});
    }
    cases.push_back(
        {"a removed item damages where it was", {bg, a, far}, {bg, far}, {a.rect}, {far.rect}});
    {
        // The insertion moves the last item from index 2 to index 3. Matching items by position
        // alone would report it as changed, which the untouched list rules out.
        const DrawItem added = Box({400, 700, 100, 100}, {1, 1, 0, 1});
        cases.push_back({"an item added in the middle damages itself, not the items after it",
                         {bg, a, far},
                         {bg, a, added, far},
                         {added.rect},
                         {a.rect, far.rect}});
    }
    {
        // A 200×200 square turned 45° about its centre (500, 500) reaches 141 pixels out.
        DrawItem sq = Box({400, 400, 200, 200});
        // Half the diagonal is 100 × √2, about 141.4, so the bounds run from about 358.6 to 641.4.
        // The covered square, 362 to 638, lies just inside them, and the untouched one ends at
        // 355, just outside.
        DrawItem turned = sq;
        turned.rotation = 45;
        cases.push_back({"a rotated item damages the bounds of the turned shape",
                         {bg, sq, far},
                         {bg, turned, far},
                         {{362, 362, 276, 276}},
                         {far.rect, {300, 300, 55, 55}}});
    }
    {
        // The item reaches x = 900 but its clip shows it up to 400 at first and up to 700
        // afterwards. The untouched strip starts at 710: it is inside the item's rectangle and
        // still outside both clips.
        DrawItem inside = Box({100, 100, 800, 200});
        inside.clipped = true;
        inside.clip = {100, 100, 300, 200};
        DrawItem wider = inside;
        wider.clip.w = 600;
        cases.push_back({"a wider clip damages what it now shows",
                         {bg, inside, far},
                         {bg, wider, far},
                         {{100, 100, 600, 200}},
                         {{710, 100, 180, 200}, far.rect}});
    }
    {
        const DrawItem t = Text({200, 900, 600, 100}, "سل");
        DrawItem typed = t;
        typed.text = "سلا";
        // The case's text blocks are 120×40, centred in the item's rectangle.
        cases.push_back({"a changed text damages its block, not its whole rectangle",
                         {bg, t, far},
                         {bg, typed, far},
                         {{440, 930, 120, 40}},
                         {{200, 900, 200, 100}, far.rect}});
    }
    {
        // The items span 100 to 400 and 250 to 550 on both axes, so they share the 150 pixel
        // square at (250, 250). Both are translucent, so the order changes the blended colour
        // there, and that square is what must be redrawn.
        const DrawItem top = Box({100, 100, 300, 300}, {0, 0, 1, 0.5f});
        const DrawItem under = Box({250, 250, 300, 300}, {1, 0, 0, 0.5f});
        cases.push_back({"swapped overlapping items damage both",
                         {bg, top, under, far},
                         {bg, under, top, far},
                         {{250, 250, 150, 150}},
                         {far.rect}});
    }
    {
        // Two ways to draw nothing: alpha 0, and a clip of 0 to 50 that does not meet a box
        // starting at (400, 700). Their presence in the list is a change, but not one that reaches
        // a pixel.
        DrawItem hidden = Box({400, 700, 100, 100}, {1, 1, 0, 0});
        DrawItem outside = Box({400, 700, 100, 100});
        outside.clipped = true;
        outside.clip = {0, 0, 50, 50};
        cases.push_back({"items that draw nothing damage nothing",
                         {bg, a, far},
                         {bg, a, hidden, outside, far},
                         {},
                         {hidden.rect}});
    }
    return cases;
}

// Besides the rectangles, each case checks that small edits do not fall back to a full redraw,
// that the list stays within kMaxRects, and that the footprints handed on are right. A wrong
// footprint would do its harm one frame later, as the old position of an item.
TEST(SdlDamage, ChangesDamageWhatTheyTouchAndNothingElse) {
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(c.name);
        const Compared got = Compare(c.before, c.after);
        EXPECT_FALSE(got.result.full);
        if (c.covered.empty()) {
            EXPECT_TRUE(got.result.rects.empty());
        }
        for (const RectF& r : c.covered) EXPECT_TRUE(CoversAll(got.result.rects, r));
        for (const RectF& r : c.untouched) EXPECT_TRUE(Misses(got.result.rects, r));
        EXPECT_LE(got.result.rects.size(), SdlDamage::kMaxRects);
        // The next frame is compared with these: every footprint as if computed afresh.
        ASSERT_EQ(got.afterBoxes.size(), c.after.size());
        // Reused footprints must equal fresh ones as well, so a footprint carried over to the
        // wrong index after an insertion or removal shows up here.
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_TRUE(SDL_RectEquals(&got.afterBoxes[i], &Boxes(c.after)[i])) << i;
        }
    }
}

// Footprints of text need the block's size, so asking again for unchanged items would cost work on
// each frame. Index 40 of the new list is old item 39, pushed along by the insertion at 20; the
// items in between moved by one place and must still be recognised.
TEST(SdlDamage, OnlyItemsTheLastListLacksHaveTheirFootprintComputed) {
    DrawList before;
    for (int i = 0; i < 50; ++i) before.push_back(Text({0, i * 30.0f, 500, 30}, std::to_string(i)));
    DrawList after = before;
    after.insert(after.begin() + 20, Text({600, 600, 300, 30}, "new"));
    after[40].text = "changed";
    const Compared got = Compare(before, after);
    EXPECT_EQ(got.asked, (std::vector<std::size_t>{20, 40}));
}

// No box of the old list has a counterpart in the new one, as y goes from 10 to 40. That takes
// kMaxEdits removals plus as many insertions, too many to follow one by one.
TEST(SdlDamage, AWholeNewListIsAFullRedraw) {
    DrawList before, after;
    for (int i = 0; i < SdlDamage::kMaxEdits; ++i) {
        // The x position repeats after 50 boxes and stays below 1000, so the boxes remain in the
        // design area however large kMaxEdits is.
        before.push_back(Box({static_cast<float>(i % 50) * 20, 10, 10, 10}));
        after.push_back(Box({static_cast<float>(i % 50) * 20, 40, 10, 10}));
    }
    EXPECT_TRUE(Compare(before, after).result.full);
    // A list of another length than its footprints is never trusted.
    std::vector<SDL_Rect> boxes;
    EXPECT_TRUE(SdlDamage::Compare(before, {}, after, boxes, [&](std::size_t i) {
                    return Foot(after[i]);
                }).full);
    // Giving up on the comparison does not excuse the footprints: they must still be filled in for
    // the whole new list, or the following frame would have nothing valid to compare with.
    EXPECT_EQ(boxes.size(), after.size());
}

struct FootprintCase {
    const char* name;
    DrawItem item;
    SdlDamage::View view;
    SDL_Rect want;
};

// A footprint that is too small leaves stale pixels behind. The expected values are exact, so one
// that is needlessly large fails too.
TEST(SdlDamage, FootprintCoversEveryPixelTheItemCanChange) {
    std::vector<FootprintCase> cases;
    // One pixel of margin all round, for edge filtering.
    cases.push_back({"plain rect", Box({100, 200, 300, 50}), kView, {99, 199, 302, 52}});
    {
        // Half of 800 either side of y = 550 gives 150 to 950, and half of 100 either side of x =
        // 500 gives 450 to 550. The margin makes that {449, 149, 102, 802}.
        DrawItem d = Box({100, 500, 800, 100});
        d.rotation = 90;  // about (500, 550): 100 wide, 800 tall
        cases.push_back({"turned a quarter", d, kView, {449, 149, 102, 802}});
        // The turned shape covers x from 0 to 100 and y from 500 to 1300. The margin would start
        // at x = -1, where the output ends, so the width is 101 and not 102.
        d.pivotX = d.pivotY = 0;  // about (100, 500): hangs to the left, down
        cases.push_back({"turned about a corner", d, kView, {0, 499, 101, 802}});
    }
    {
        // The clip cuts the margin as well: nothing is drawn outside it, so the footprint starts
        // at 100 and not at 99.
        DrawItem d = Box({100, 100, 800, 800});
        d.clipped = true;
        d.clip = {100, 100, 400, 800};
        cases.push_back({"within its clip", d, kView, {100, 100, 400, 800}});
    }
    cases.push_back(
        {"within the design area", Box({-50, 1900, 200, 100}), kView, {0, 1899, 151, 21}});
    {
        // 700×700 output: the design is scaled by 700/1920 and centred.
        const float s = 700.0f / 1920;
        // The scale is about 0.3646, which makes the design 393.75 pixels wide with 153.125 left
        // over on each side. Rounded outwards that is 153 to 547, hence a width of 394, and the
        // margin is cut off at the design's edge.
        const SdlDamage::View letterbox{s, (700 - 1080 * s) / 2, 0, 700, 700};
        cases.push_back({"scaled into a letterboxed window",
                         Box({0, 0, 1080, 1920}),
                         letterbox,
                         {153, 0, 394, 700}});
    }
    {
        // Right alignment puts the 120 pixel block at 700 - 120 = 580 and top alignment puts it at
        // y = 100. One pixel of margin gives {579, 99, 122, 42}.
        DrawItem t = Text({100, 100, 600, 100}, "سلام");
        t.hAlign = engine::HAlign::Right;
        t.vAlign = engine::VAlign::Top;
        cases.push_back({"a text block aligned in its rect", t, kView, {579, 99, 122, 42}});
    }
    cases.push_back({"invisible", Box({100, 100, 10, 10}, {1, 1, 1, 0}), kView, {0, 0, 0, 0}});
    cases.push_back({"empty text", Text({100, 100, 10, 10}, ""), kView, {0, 0, 0, 0}});
    {
        // With a NaN width no bounds can be worked out. The answer has to err on the large side,
        // because an empty footprint would leave whatever the item drew on the screen.
        DrawItem d = Box({100, 100, 10, 10});
        d.rect.w = std::nanf("");
        cases.push_back(
            {"numbers that are not numbers: the whole clip", d, kView, {0, 0, 1080, 1920}});
    }
    for (const FootprintCase& c : cases) {
        const SDL_Rect got = SdlDamage::Footprint(c.item, c.view, kTextW, kTextH);
        // An empty rectangle may be reported at any position, so two empty ones count as equal
        // whatever their x and y.
        EXPECT_TRUE(SDL_RectEquals(&got, &c.want) ||
                    (SDL_RectEmpty(&got) && SDL_RectEmpty(&c.want)))
            << c.name << ": got " << got.x << "," << got.y << " " << got.w << "x" << got.h;
    }
}

TEST(SdlDamage, DamageListMergesNeighboursAndStaysShort) {
    std::vector<SDL_Rect> rects;
    // The two squares overlap by half and share their x range, so their bounding box {0, 0, 100,
    // 150} holds no pixel that neither of them had.
    SdlDamage::Add(rects, {0, 0, 100, 100});
    SdlDamage::Add(rects, {0, 50, 100, 100});
    ASSERT_EQ(rects.size(), 1u) << "rectangles whose bounding box wastes nothing become one";
    EXPECT_TRUE(Covers(rects, 0, 0) && Covers(rects, 99, 149));
    SdlDamage::Add(rects, {900, 1700, 50, 50});
    EXPECT_EQ(rects.size(), 2u) << "far apart they stay apart";
    SdlDamage::Add(rects, {0, 0, 0, 10});
    EXPECT_EQ(rects.size(), 2u) << "an empty rectangle adds nothing";
    // Scatters 40 small squares in 8 columns and 5 rows, with wide gaps between them. Staying
    // under the limit may force merges that take in clean pixels, but no square may be lost: the
    // loop below probes the centre of each.
    for (int i = 0; i < 40; ++i) {
        SdlDamage::Add(rects, {(i % 8) * 130, 300 + (i / 8) * 300, 20, 20});
    }
    EXPECT_LE(rects.size(), SdlDamage::kMaxRects);
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(Covers(rects, (i % 8) * 130 + 10, 310 + (i / 8) * 300)) << i;
    }
    EXPECT_TRUE(Covers(rects, 925, 1725));
}

}  // namespace

namespace {

using sdltest::Image;

// A screen like the game's: a picture backdrop, a translucent card with the typed word,
// a turned coin and needle, a clipped scrolling list, overlapping translucent boxes, a radial
// clock, and a message box over everything when open.
struct Screen {
    std::string typed = "س";
    float coinX = 400, coinTurn = 30;
    float cardAlpha = 0.5f;
    bool card = true;
    float scroll = 0, listClipW = 880;
    bool swapped = false;
    float clock = 0.3f;
    bool messageBox = false;
    float barAlpha = 1;

    DrawList Draw() const {
        DrawList l;
        DrawItem bg;
        bg.kind = DrawKind::Image;
        bg.rect = {0, 0, 1080, 1700};  // the bar below it is drawn over black
        bg.picture = "pictures/ui/background_menu.png";
        l.push_back(bg);
        // Leaving the card out shifts the index of everything after it, so the comparison has to
        // match items across a removal near the front of the list.
        if (card) {
            DrawItem c = Box({100, 200, 880, 600}, {1, 1, 1, cardAlpha});
            c.cornerRadius = 40;
            l.push_back(c);
        }
        l.push_back(sdltest::Label(typed, {100, 250, 880, 200}, 90));
        l.push_back(sdltest::Label("امتیاز ۱۲۰", {100, 40, 880, 80}, 48, engine::HAlign::Right));
        DrawItem coin;
        coin.kind = DrawKind::Image;
        coin.rect = {coinX, 1000, 200, 200};
        coin.rotation = coinTurn;
        coin.picture = "pictures/ui/icon_coin.png";
        l.push_back(coin);
        // Shares the coin's centre, (coinX + 100, 1100), so both turn about the same point. At 30°
        // its right end reaches under the translucent box at x = 600, and redrawing it means
        // blending that box again as well.
        DrawItem needle = Box({coinX - 100, 1080, 400, 40}, {0.9f, 0.9f, 0.9f, 1});
        needle.rotation = coinTurn;
        l.push_back(needle);
        // The clip shows y from 1300 to 1700. Row 5 starts at 1750, or at 1705 when scrolled by
        // 45, so the last three rows are in the list without drawing a pixel.
        for (int i = 0; i < 8; ++i) {
            const RectF row{100, 1300 + static_cast<float>(i) * 90 - scroll, 880, 80};
            DrawItem r = Box(row, i % 2 ? engine::Color{0.9f, 0.8f, 0.2f, 0.8f}
                                        : engine::Color{0.2f, 0.6f, 0.9f, 0.8f});
            DrawItem t = sdltest::Label("ردیف " + std::to_string(i + 1), row, 44);
            // The row's box and its text get the same clip and are appended in this order, which
            // keeps the text on top.
            for (DrawItem* d : {&r, &t}) {
                d->clipped = true;
                d->clip = {100, 1300, listClipW, 400};
                l.push_back(*d);
            }
        }
        DrawItem a = Box({600, 850, 300, 300}, {0, 0, 1, 0.5f});
        DrawItem b = Box({700, 950, 300, 300}, {1, 0, 0, 0.5f});
        if (swapped) std::swap(a, b);
        l.push_back(a);
        l.push_back(b);
        DrawItem dial;
        dial.kind = DrawKind::Image;
        dial.rect = {820, 1080, 150, 150};
        dial.picture = "pictures/ui/icon_clock.png";
        dial.fillMethod = engine::FillMethod::Radial360;
        dial.fillAmount = clock;
        l.push_back(dial);
        // Lies below the end of the picture, so when its alpha drops to 0 no other item repaints
        // the area. The pixels must go back to black through the clearing of the damage itself.
        l.push_back(Box({100, 1750, 600, 60}, {1, 0.8f, 0, barAlpha}));
        if (messageBox) {
            // Covers the whole design area, so opening or closing the message box changes nearly
            // every visible pixel.
            l.push_back(Box({0, 0, 1080, 1920}, {0, 0, 0, 0.6f}));
            DrawItem panel = Box({140, 700, 800, 500}, {1, 1, 1, 1});
            panel.cornerRadius = 30;
            l.push_back(panel);
            DrawItem q = sdltest::Label("آیا مطمئن هستید؟", {140, 750, 800, 150}, 56);
            q.color = {0.1f, 0.1f, 0.2f, 1};
            l.push_back(q);
        }
        return l;
    }
};

struct Step {
    const char* what;
    std::function<void(Screen&)> change;
    bool small;  // expected to redraw well under half the window
};
// The steps build on each other: each changes the Screen the one before left behind, so closing
// the message box or showing the bar has an effect because an earlier step opened or hid it.
// Reordering them can turn a step into one that changes nothing.
std::vector<Step> Steps() {
    return {
        {"type a letter", [](Screen& x) { x.typed = "سل"; }, true},
        {"type another", [](Screen& x) { x.typed = "سلا"; }, true},
        {"type a third", [](Screen& x) { x.typed = "سلام"; }, true},
        {"delete two", [](Screen& x) { x.typed = "سل"; }, true},
        {"move and turn the coin",
         [](Screen& x) {
             x.coinX = 437;
             x.coinTurn = 75;
         },
         true},
        {"fade the card", [](Screen& x) { x.cardAlpha = 0.3f; }, false},
        {"scroll the list", [](Screen& x) { x.scroll = 45; }, true},
        {"swap the overlapping boxes", [](Screen& x) { x.swapped = true; }, true},
        {"open the message box", [](Screen& x) { x.messageBox = true; }, false},
        {"close it", [](Screen& x) { x.messageBox = false; }, false},
        {"remove the card", [](Screen& x) { x.card = false; }, false},
        {"run the clock", [](Screen& x) { x.clock = 0.8f; }, true},
        {"narrow the list's clip", [](Screen& x) { x.listClipW = 500; }, true},
        {"hide the bar", [](Screen& x) { x.barAlpha = 0; }, true},
        {"show it and type on",
         [](Screen& x) {
             x.barAlpha = 1;
             x.typed = "سلام دنیا";
         },
         true},
    };
}

struct RedrawSetup {
    const char* name;
    engine::SdlRenderer renderer;
    int w, h;
    // SDL's software renderer samples a scaled picture from where the clip starts, so
    // a picture redrawn in part may pick the neighbouring texel; stale pixels differ far
    // more than that.
    int tolerance = 0;
};

// GoogleTest finds this overload through the argument's namespace and uses it when it prints the
// parameter; without it the raw bytes of the struct would be printed.
void PrintTo(const RedrawSetup& s, std::ostream* os) {
    *os << s.name;
}

class SdlPartialRedraw : public sdltest::SdlFixture,
                         public ::testing::WithParamInterface<RedrawSetup> {
  protected:
    Image Save(engine::SdlBackend& b, const std::string& name) {
        const std::string path = (dir_ / (name + ".png")).string();
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(b.Screenshot(path));
        return sdltest::LoadPng(path);
    }

    // The frame a new window draws for the list: everything from scratch.
    Image Whole(const DrawList& list, const std::string& name) {
        // The options repeat those of the backend under test, above all size and renderer, as any
        // difference there would show up as differing pixels. The new backend has no earlier
        // frame, so it cannot reuse one.
        engine::SdlOptions o;
        o.assetsDir = SOURCE_ROOT "/assets";
        o.windowWidth = GetParam().w;
        o.windowHeight = GetParam().h;
        o.renderer = GetParam().renderer;
        o.audio = false;
        o.vsync = false;
        engine::SdlBackend fresh(o);
        fresh.Present(list);
        return Save(fresh, name);
    }
};

// Pixels where a channel differs by more than the tolerance; -1 when the sizes differ.
int Differing(const Image& a, const Image& b, int tolerance = 0) {
    if (a.w != b.w || a.h != b.h) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.px.size(); ++i) {
        int d = 0;
        for (int shift : {0, 8, 16, 24})
            d = std::max(d, std::abs(static_cast<int>((a.px[i] >> shift) & 0xFF) -
                                     static_cast<int>((b.px[i] >> shift) & 0xFF)));
        n += d > tolerance;
    }
    return n;
}

// One backend lives through all the steps and redraws in parts, while for each step a fresh one
// draws the same list whole. As the first is never reset, an error left by one step stays visible
// to the comparisons that follow.
TEST_P(SdlPartialRedraw, FrameAfterPartialRedrawsIsPixelForPixelAWholeRedraw) {
    engine::SdlBackend& b =
        Open(SOURCE_ROOT "/assets", GetParam().w, GetParam().h, GetParam().renderer);
    EXPECT_EQ(b.DrawsInSoftware(), GetParam().renderer == engine::SdlRenderer::Software);
    Screen s;
    b.Present(s.Draw());
    int outW = 0, outH = 0;
    b.OutputSize(outW, outH);
    const long long whole = static_cast<long long>(outW) * outH;

    const std::vector<Step> steps = Steps();
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(s);
        const DrawList list = s.Draw();
        b.Present(list);
        // Without the flag the amount drawn goes unchecked and the step is judged by its pixels
        // alone. The count is read before the screenshot, so it belongs to the frame just
        // presented.
        if (step.small) {
            EXPECT_LT(b.LastDrawnPixels() * 2, whole);
        }
        const Image partial = Save(b, "partial-" + std::to_string(i));
        const Image full = Whole(list, "whole-" + std::to_string(i));
        // Two images without pixels would compare as equal, so an empty one has to stop the test
        // here.
        ASSERT_GT(partial.w, 0);
        EXPECT_EQ(Differing(partial, full, GetParam().tolerance), 0);
        ++i;
    }
    // The same list again draws and shows nothing, and the frame stays as it was.
    const auto skipped = b.SkippedFrames();
    b.Present(s.Draw());
    EXPECT_EQ(b.SkippedFrames(), skipped + 1);
    EXPECT_EQ(Differing(Save(b, "again"), Whole(s.Draw(), "again-whole"), GetParam().tolerance), 0);
}

class SdlLostFrame : public sdltest::SdlFixture {
  protected:
    // Queues the event for the backend's own window and polls at once, so that the backend
    // receives it before the caller's next Present.
    void Push(Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        e.window.event = windowEvent;
        e.window.windowID = SDL_GetWindowID(backend->Window());
        SDL_PushEvent(&e);
        backend->Poll(0);
    }
};

TEST_F(SdlLostFrame, ExposedWindowIsShownAgainAndALostDeviceDrawsEverythingAgain) {
    for (const auto renderer : {engine::SdlRenderer::Gpu, engine::SdlRenderer::Software}) {
        SCOPED_TRACE(renderer == engine::SdlRenderer::Gpu ? "gpu" : "software");
        Open(SOURCE_ROOT "/assets", kWidth, kHeight, renderer);
        int w = 0, h = 0;
        backend->OutputSize(w, h);
        const DrawList list = Screen{}.Draw();
        backend->Present(list);
        const auto skipped = backend->SkippedFrames();

        // The window lost its pixels, the composed frame did not: shown, nothing drawn.
        Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_EXPOSED);
        backend->Present(list);
        // Presenting an unchanged list would normally add one to this count; after the expose
        // event it must not, since the window needs its pixels back.
        EXPECT_EQ(backend->SkippedFrames(), skipped);

        // Every texture is gone: the whole frame is drawn again, and looks as before.
        const std::string before = (dir_ / "before.png").string();
        ASSERT_TRUE(backend->Screenshot(before));
        Push(SDL_RENDER_DEVICE_RESET);
        backend->Present(list);
        EXPECT_EQ(backend->LastDrawnPixels(), static_cast<long long>(w) * h);
        const std::string after = (dir_ / "after.png").string();
        ASSERT_TRUE(backend->Screenshot(after));
        // No tolerance, even for the software renderer: both frames were drawn whole, so pictures
        // are sampled from the same clip start.
        EXPECT_EQ(Differing(sdltest::LoadPng(before), sdltest::LoadPng(after)), 0);

        // This event means that the contents of render targets are gone while other textures
        // survive. The composed frame can't be relied on then either, so the full pixel count is
        // expected again.
        Push(SDL_RENDER_TARGETS_RESET);
        backend->Present(list);
        EXPECT_EQ(backend->LastDrawnPixels(), static_cast<long long>(w) * h);
        EXPECT_EQ(backend->SkippedFrames(), skipped);
    }
}

// 540 × 960 is exactly half the design size and fills the window. 700 × 640 scales by a third to
// 360 × 640 and leaves bars of 170 pixels at the sides. The names become part of the test names,
// so they are limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Renderers, SdlPartialRedraw,
    ::testing::Values(RedrawSetup{"GpuRenderer", engine::SdlRenderer::Gpu, 540, 960},
                      RedrawSetup{"SoftwareRenderer", engine::SdlRenderer::Software, 540, 960, 24},
                      RedrawSetup{"LetterboxedGpu", engine::SdlRenderer::Gpu, 700, 640},
                      RedrawSetup{"LetterboxedSoftware", engine::SdlRenderer::Software, 700, 640,
                                  24}),
    [](const ::testing::TestParamInfo<RedrawSetup>& p) { return std::string(p.param.name); });

#ifdef HAVE_X11
// The software renderer sends the display only the rectangles a frame changed: what a
// real X server shows must still be the whole frame, after every partial redraw.
class SdlOnX11 : public sdltest::SdlFixture {
  protected:
    void SetUp() override {
        SdlFixture::SetUp();
        // SDL picks its video driver when video starts, so with video already running the
        // variables set below would come too late.
        if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "SDL video already started";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The child becomes the X server. With -displayfd it chooses a free display number itself
        // and writes it to the pipe, whose write end stays open across exec; this avoids both a
        // fixed number and guessing when the server is ready.
        xvfb_ = fork();
        if (xvfb_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x1000x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            // Reached when exec fails, for instance because Xvfb is not installed. _exit leaves
            // without running the exit handlers copied from the test process.
            _exit(127);
        }
        // The parent has to drop its copy of the write end. Otherwise a child that dies without
        // writing would not end the pipe, and the read loop would wait forever instead of finding
        // an empty display name.
        close(fds[1]);
        std::string display;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') display += c;
        close(fds[0]);
        if (display.empty()) GTEST_SKIP() << "no Xvfb to show a window on";
        setenv("DISPLAY", (":" + display).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override {
        // The base class goes first, while the server that its window belongs to is still running.
        SdlFixture::TearDown();
        // The guard matters: xvfb_ is still -1 when SetUp skipped before the fork, and kill with
        // -1 signals every process the caller may signal. waitpid then reaps the child, even one
        // that had already exited.
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
    }

    // The window's pixels as the X server holds them.
    Image Shown() {
        Image img;
        SDL_SysWMinfo info;
        // SDL_GetWindowWMInfo needs the version filled in beforehand to know which layout of the
        // struct the caller was built with.
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(backend->Window(), &info) || info.subsystem != SDL_SYSWM_X11)
            return img;
        int w = 0, h = 0;
        backend->OutputSize(w, h);
        XImage* x =
            XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, w, h, AllPlanes, ZPixmap);
        if (!x) return img;
        img.w = w;
        img.h = h;
        // Row by row, as in the loaded PNG. The server's 24-bit pixels carry no alpha, so it is
        // set to opaque; Differing compares that channel too.
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w; ++i)
                img.px.push_back(0xFF000000u | (XGetPixel(x, i, y) & 0xFFFFFF));
        XDestroyImage(x);
        return img;
    }

    pid_t xvfb_ = -1;
};

TEST_F(SdlOnX11, EveryPartialRedrawReachesTheDisplayWhole) {
    engine::SdlBackend& b =
        Open(SOURCE_ROOT "/assets", kWidth, kHeight, engine::SdlRenderer::Software);
    ASSERT_TRUE(b.DrawsInSoftware());
    Screen s;
    b.Present(s.Draw());
    for (const Step& step : Steps()) {
        SCOPED_TRACE(step.what);
        step.change(s);
        b.Present(s.Draw());
        const std::string path = (dir_ / "frame.png").string();
        ASSERT_TRUE(b.Screenshot(path));
        // The screenshot gives the frame the backend composed and Shown what arrived at the
        // server. A changed rectangle that was not sent makes them differ, and since both hold the
        // same frame no tolerance is needed.
        const Image shown = Shown();
        ASSERT_EQ(shown.w, kWidth);
        EXPECT_EQ(Differing(shown, sdltest::LoadPng(path)), 0);
    }
    // A frame drawn for a screenshot and not shown yet (here at a new window size) reaches
    // the display with the next frame, whatever that one changes.
    SDL_SetWindowSize(b.Window(), kWidth - 40, kHeight - 60);
    // A resize passes through the window system and takes effect some time later, so this polls
    // until the output has the new width, for at most 20 rounds. If it never does, the width
    // assertion further down fails.
    for (int i = 0; i < 20 && Shown().w != kWidth - 40; ++i) {
        b.Poll(0.05);
    }
    // The image itself is not compared. The call is here for its effect: the frame gets composed
    // at the new size without being shown.
    ASSERT_TRUE(b.Screenshot((dir_ / "resized.png").string()));
    // A small change on purpose: if just its own damage were sent, the rest of the resized window
    // would not match the screenshot.
    s.typed = "سلام";
    b.Present(s.Draw());
    const std::string path = (dir_ / "after-resize.png").string();
    ASSERT_TRUE(b.Screenshot(path));
    const Image shown = Shown();
    ASSERT_EQ(shown.w, kWidth - 40);
    EXPECT_EQ(Differing(shown, sdltest::LoadPng(path)), 0);
}
#endif

}  // namespace

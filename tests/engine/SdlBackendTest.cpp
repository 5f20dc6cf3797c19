// The SDL backend's drawing of rectangles and pictures (fill, repeat, rotation, clip,
// rounded corners), its fallbacks, letterboxing, input events and audio.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "SdlFixture.h"

namespace {

using namespace sdltest;
using engine::DrawItem;
using engine::DrawKind;
using engine::DrawList;
using engine::FillMethod;
using engine::InputKind;

// The tests run a small picture through the real backend and read the frame back as pixels.
// Assets() writes under dir_ and returns the folder to hand to Open(), so it has to run before the
// backend is opened on it.
class SdlDrawing : public SdlFixture {
  protected:
    // An assets folder with a 4×2 picture: left half red, right half blue.
    std::string Assets() {
        const auto assets = dir_ / "assets";
        std::filesystem::create_directories(assets / "pictures");
        std::filesystem::create_directories(assets / "fonts");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_ARGB8888);
        auto* px = static_cast<Uint32*>(s->pixels);
        for (int y = 0; y < 2; ++y) {
            // pitch is in bytes and a pixel takes four, so y * pitch / 4 is the index of the row's
            // first pixel even when SDL pads the rows. The values are ARGB with full alpha.
            for (int x = 0; x < 4; ++x) px[y * s->pitch / 4 + x] = x < 2 ? 0xFFFF0000 : 0xFF0000FF;
        }
        // A non-fatal check, because the ASSERT_ macros return without a value and cannot be used
        // in a function that returns a string.
        EXPECT_EQ(IMG_SavePNG(s, (assets / "pictures/halves.png").c_str()), 0);
        SDL_FreeSurface(s);
        return assets.string();
    }
};
// GoogleTest ties a suite name to one fixture class, so these empty subclasses only give the tests
// below separate suite names.
class SdlFallbacks : public SdlFixture {};
class SdlWindow : public SdlFixture {};
class SdlInput : public SdlFixture {};

struct Rgb {
    int r, g, b;
};
constexpr Rgb kBg{26, 26, 77};  // Background() colour
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

// Compares each channel on its own and ignores alpha; the limit is inclusive. The default of 24
// absorbs rounding and filtering yet still tells kBg from black, which are 26 apart in red and 77
// in blue.
bool Near(Uint32 p, Rgb c, int tolerance = 24) {
    return std::abs(Image::R(p) - c.r) <= tolerance && std::abs(Image::G(p) - c.g) <= tolerance &&
           std::abs(Image::B(p) - c.b) <= tolerance;
}

DrawItem Box(engine::RectF r, engine::Color c = {1, 0, 0, 1}) {
    DrawItem d;
    d.kind = DrawKind::Rect;
    d.rect = r;
    d.color = c;
    return d;
}

// The path is relative to the assets folder the backend was opened with. The colour is left at its
// default, so a test that wants a tint or a fade sets it afterwards.
DrawItem Picture(engine::RectF r, std::string picture) {
    DrawItem d;
    d.kind = DrawKind::Image;
    d.rect = r;
    d.picture = std::move(picture);
    return d;
}

struct Probe {
    float x, y;  // design pixels
    Rgb want;
};

// One item drawn alone over the background, with the points to sample afterwards. Probes sit well
// away from edges where they can, so that antialiasing does not decide a case.
struct DrawCase {
    const char* name;
    DrawItem item;
    std::vector<Probe> probes;
};

// push_back copies the item, so each block keeps changing the same d and a later case inherits
// whatever the earlier ones set. Moving a case within its block therefore changes what it draws.
std::vector<DrawCase> DrawCases() {
    const engine::RectF sq{100, 100, 400, 400};
    std::vector<DrawCase> cases;
    // sq spans 100 to 500 on both axes, so 600 lies to its right and 550 below it.
    cases.push_back({"plain rect", Box(sq), {{300, 300, kRed}, {600, 300, kBg}, {300, 550, kBg}}});
    {
        DrawItem d = Box(sq);
        // The top-left arc is centred on (200, 200). The probe at (108, 108) is about 130 from
        // there, outside the radius of 100, while (104, 300) is just inside the straight left edge
        // and must stay filled.
        d.cornerRadius = 100;
        cases.push_back({"rounded corners",
                         d,
                         {{108, 108, kBg},
                          {492, 492, kBg},
                          {300, 300, kRed},
                          {104, 300, kRed},
                          {300, 104, kRed}}});
    }
    {
        // An image item without a picture is expected to draw as its plain colour, which lets the
        // fill cases run without any file. Half of 400 fills x from 100 to 300.
        DrawItem d = Box(sq);
        d.kind = DrawKind::Image;
        d.fillAmount = 0.5f;
        cases.push_back({"horizontal fill from the left", d, {{150, 300, kRed}, {450, 300, kBg}}});
        // Only the origin changes: the filled half is now x from 300 to 500, so the same two
        // probes swap colours.
        d.fillOrigin = 1;
        cases.push_back({"horizontal fill from the right", d, {{150, 300, kBg}, {450, 300, kRed}}});
        d.fillMethod = FillMethod::Vertical;
        // For a vertical fill origin 0 is the bottom edge. A quarter of 400 covers y from 400 to
        // 500, which takes in 480 and leaves 150 bare.
        d.fillOrigin = 0;
        d.fillAmount = 0.25f;
        cases.push_back({"vertical fill from the bottom", d, {{300, 480, kRed}, {300, 150, kBg}}});
        // The sweep turns about the centre (300, 300) and each probe sits in the middle of one
        // quadrant. A quarter turn clockwise from the top covers only the upper right one.
        d.fillMethod = FillMethod::Radial360;
        d.fillAmount = 0.25f;
        cases.push_back({"radial quarter from the top, clockwise",
                         d,
                         {{400, 200, kRed}, {200, 200, kBg}, {400, 400, kBg}, {200, 400, kBg}}});
        // Three quarters add the lower right and lower left quadrants, in that order, so the upper
        // left is the one left empty.
        d.fillAmount = 0.75f;
        cases.push_back({"radial three quarters",
                         d,
                         {{400, 200, kRed}, {400, 400, kRed}, {200, 400, kRed}, {200, 200, kBg}}});
        // The method is still Radial360 here, so this checks that an empty sweep draws nothing
        // rather than a full circle.
        d.fillAmount = 0;
        cases.push_back({"nothing at fill zero", d, {{300, 300, kBg}, {400, 200, kBg}}});
    }
    {
        DrawItem d = Box({100, 500, 800, 100});
        // The turned box covers x from 450 to 550 and y from 150 to 950. The red probes lie
        // outside the unrotated box and the background ones inside it, so ignoring the rotation
        // fails all four.
        d.rotation = 90;  // about the centre (500, 550): now 100 wide, 800 tall
        cases.push_back({"rotated about the pivot",
                         d,
                         {{500, 200, kRed}, {500, 900, kRed}, {150, 550, kBg}, {850, 550, kBg}}});
        // The pivot is a fraction of the rect. This case also fixes the direction: a clockwise
        // quarter turn puts the box at x 0 to 100 and y 500 to 1300, whereas the other way would
        // send it up and to the right.
        d.pivotX = 0;
        d.pivotY = 0;  // about the top-left corner (100, 500): hangs down and to the left
        cases.push_back({"rotated about a corner", d, {{50, 900, kRed}, {500, 550, kBg}}});
    }
    {
        DrawItem d = Box({100, 100, 800, 800});
        d.clipped = true;
        // The clip keeps x from 100 to 500 of a box that reaches 900, so the probe at 700 is
        // inside the rect but outside the clip.
        d.clip = {100, 100, 400, 800};
        cases.push_back({"clipped", d, {{200, 500, kRed}, {700, 500, kBg}}});
    }
    {
        // Half of the source plus half of kBg: red is (255 + 26) / 2, about 140, green 26 / 2 = 13
        // and blue 77 / 2, about 38.
        DrawItem d = Box(sq, {1, 0, 0, 0.5f});
        cases.push_back({"half transparent", d, {{300, 300, {140, 13, 38}}}});
    }
    {
        // The picture is stretched over x from 100 to 900, so its red and blue halves meet at 500
        // and the probes at 300 and 700 are the middles of the halves.
        const engine::RectF wide{100, 100, 800, 400};
        DrawItem d = Picture(wide, "pictures/halves.png");
        cases.push_back({"picture", d, {{300, 300, kRed}, {700, 300, kBlue}}});
        // Each tile is now 400 wide and each colour band 200: red from 100, blue from 300, red
        // from 500 and blue from 700. The probes are the middles of the four bands.
        d.uvW = 2;  // a scrolling strip: the window covers the picture twice
        cases.push_back(
            {"repeated texture window",
             d,
             {{200, 300, kRed}, {400, 300, kBlue}, {600, 300, kRed}, {800, 300, kBlue}}});
        // The window runs from 0.5 to 1.5 of the picture, so the part past 1 has to come from the
        // start again instead of repeating the last column.
        d.uvX = 0.5f;
        d.uvW = 1;  // scrolled by half: blue first, then the next tile's red
        cases.push_back({"scrolled window wraps", d, {{300, 300, kBlue}, {700, 300, kRed}}});
        d = Picture(wide, "pictures/halves.png");
        d.color = {1, 1, 1, 0.5f};  // faded: blended though every pixel is opaque
        cases.push_back(
            {"faded opaque picture", d, {{300, 300, {140, 13, 38}}, {700, 300, {13, 13, 166}}}});
        d = Picture(wide, "pictures/halves.png");
        // The tint multiplies each channel, so red becomes black. Black differs from kBg, which
        // shows that the red half was drawn and not skipped.
        d.color = {0, 0, 1, 1};  // a blue tint leaves only the blue half
        cases.push_back({"tinted picture", d, {{300, 300, {0, 0, 0}}, {700, 300, kBlue}}});
        d = Picture(wide, "pictures/halves.png");
        // The fill cuts the picture along with its rect: x from 100 to 500 shows the first half of
        // the texture, which is all red, and not the whole picture squeezed in.
        d.fillAmount = 0.5f;
        cases.push_back(
            {"filled picture shows its left half", d, {{300, 300, kRed}, {700, 300, kBg}}});
    }
    return cases;
}

// Runs the same table through both renderers, which must agree within the tolerance. Each case is
// a frame of its own with the background first, so nothing left by one case can satisfy the next.
TEST_F(SdlDrawing, ShapesPicturesAndTransformsLandOnTheExpectedPixels) {
    const std::string assets = Assets();
    for (const auto renderer : {engine::SdlRenderer::Gpu, engine::SdlRenderer::Software}) {
        SCOPED_TRACE(renderer == engine::SdlRenderer::Gpu ? "gpu" : "software");
        Open(assets, kWidth, kHeight, renderer);
        for (const DrawCase& c : DrawCases()) {
            const Image img = Shot({Background(), c.item});
            // Fatal, because the probes below index into the image and make no sense if the shot
            // failed or has another size.
            ASSERT_EQ(img.w, kWidth);
            for (const Probe& p : c.probes) {
                const Uint32 px = img.At(static_cast<int>(p.x / 2), static_cast<int>(p.y / 2));
                EXPECT_TRUE(Near(px, p.want))
                    << c.name << " at (" << p.x << "," << p.y << "): got " << Image::R(px) << ","
                    << Image::G(px) << "," << Image::B(px) << " want " << p.want.r << ","
                    << p.want.g << "," << p.want.b;
            }
        }
    }
}

// Guards against a card put together from parts that overlap or leave gaps. At half alpha either
// fault shows: a second blend lifts red from about 140 to about 197, and a gap leaves it at 26.
TEST_F(SdlDrawing, ATranslucentRoundedCardBlendsOnceEverywhereInsideItsArcs) {
    // Off the pixel grid, so the parts of the shape meet between pixels.
    DrawItem card = Box({101.3f, 203.7f, 617.1f, 301.9f}, {1, 1, 1, 0.5f});
    card.cornerRadius = 61.7f;
    for (const auto renderer : {engine::SdlRenderer::Gpu, engine::SdlRenderer::Software}) {
        SCOPED_TRACE(renderer == engine::SdlRenderer::Gpu ? "gpu" : "software");
        Open(SOURCE_ROOT "/assets", kWidth, kHeight, renderer);
        const Image img = Shot({Background(), card});
        ASSERT_EQ(img.w, kWidth);
        // This pixel is close to the card's centre and becomes the reference for all the others.
        // It is first checked against white at half strength over kBg, so that a uniformly wrong
        // card does not pass.
        const Uint32 inside = img.At(205, 177);
        EXPECT_TRUE(Near(inside, {140, 140, 166}, 3))
            << Image::R(inside) << "," << Image::G(inside) << "," << Image::B(inside);
        // Output pixels of the card (half the design), two pixels in from its box; those
        // in a corner square count only when well inside the arc.
        const double x0 = 101.3 / 2, y0 = 203.7 / 2, x1 = (101.3 + 617.1) / 2,
                     y1 = (203.7 + 301.9) / 2, r = 61.7 / 2;
        int off = 0, seen = 0;
        for (int y = static_cast<int>(y0) + 2; y < static_cast<int>(y1) - 2; ++y) {
            for (int x = static_cast<int>(x0) + 2; x < static_cast<int>(x1) - 2; ++x) {
                // Clamping gives the nearest point of the box shrunk by r on every side. In a
                // corner that point is the arc's centre, and along a straight edge the distance
                // only measures depth, so the one comparison with r - 2 serves both.
                const double cx = std::clamp(x + 0.5, x0 + r, x1 - r);
                const double cy = std::clamp(y + 0.5, y0 + r, y1 - r);
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > r - 2) continue;
                ++seen;
                // SDL's software renderer rounds a blended triangle a level apart from a
                // blended rectangle; a second blend or a gap is far off.
                off +=
                    !Near(img.At(x, y), {Image::R(inside), Image::G(inside), Image::B(inside)}, 2);
            }
        }
        // Without a lower bound the next check would pass when the loop visited nothing. The card
        // covers about 308 by 151 output pixels, and some 43,000 remain after the margins and
        // corners.
        EXPECT_GT(seen, 40000);
        EXPECT_EQ(off, 0) << "pixels blended twice or not at all";
        // This pixel is inside the card's box but beyond the corner arc, so it must be the
        // untouched background, with no tolerance at all.
        EXPECT_TRUE(Near(img.At(static_cast<int>(x0) + 1, static_cast<int>(y0) + 1), kBg, 0));
    }
}

TEST_F(SdlFallbacks, MissingPictureLogsOnceAndDrawsACheckerboard) {
    Open();
    // Created after Open() so that only messages from the drawing are counted.
    ErrorLog log;
    const engine::RectF r{100, 100, 800, 800};
    DrawList list{Background(), Picture(r, "pictures/no-such-picture.png")};
    // The list is drawn here and again for the shot; together they must leave a single log line,
    // so a missing picture does not fill the log frame after frame.
    backend->Present(list);
    const Image img = Shot(list);
    EXPECT_EQ(log.lines.size(), 1u);
    int magenta = 0, black = 0;
    for (int y = 50; y < 450; ++y) {
        for (int x = 50; x < 450; ++x) {
            magenta += Near(img.At(x, y), {255, 0, 255});
            black += Near(img.At(x, y), {0, 0, 0});
        }
    }
    // The rect covers 400 by 400 output pixels, 160,000 in all. Each colour needs a quarter of
    // that, which leaves room for any size of square and for blurred borders.
    EXPECT_GT(magenta, 40000);
    EXPECT_GT(black, 40000);
    EXPECT_TRUE(Near(img.At(470, 470), kBg)) << "nothing outside the picture's rect";
}

TEST_F(SdlFallbacks, MissingFontLogsOnceAndLeavesAVisibleBarWhereTheTextGoes) {
    const auto empty = dir_ / "no-fonts";
    std::filesystem::create_directories(empty);
    // The assets folder exists but is empty, so the font lookup fails while opening the window
    // still works.
    Open(empty.string());
    ErrorLog log;
    const engine::RectF r{100, 600, 880, 200};
    DrawList list{Background({0, 0, 0, 1}), Label("سلام دنیا", r, 80)};
    backend->Present(list);
    const Image img = Shot(list);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Vazirmatn-Regular.ttf"), std::string::npos);
    // The background is black here, so any pixel with red above 60 inside the label's rect belongs
    // to the bar.
    int lit = 0;
    for (int y = 300; y < 400; ++y) {
        for (int x = 50; x < 490; ++x) lit += Image::R(img.At(x, y)) > 60;
    }
    EXPECT_GT(lit, 1000);
    float w = 0, h = 0;
    // Measuring must still give a usable size without a font, and must not log the missing font a
    // second time.
    backend->MeasureText("سلام", true, 40, false, w, h);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(SdlFallbacks, UnwritableScreenshotPathFailsWithALogLine) {
    Open();
    ErrorLog log;
    backend->Present({Background()});
    // The parent folder is never created, so the file cannot be opened. The caller learns of it
    // from the return value and the log from exactly one line.
    EXPECT_FALSE(backend->Screenshot((dir_ / "missing-dir" / "shot.png").string()));
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(SdlWindow, WideWindowLetterboxesTheDesignAndMapsThePointerIntoIt) {
    // 800×960: the design is 540 wide at this height, with 130-pixel bars either side.
    Open(SOURCE_ROOT "/assets", 800, 960);
    const Image img = Shot({Background({1, 1, 1, 1})});
    ASSERT_EQ(img.w, 800);
    ASSERT_EQ(img.h, 960);
    EXPECT_TRUE(Near(img.At(100, 480), {0, 0, 0}));
    EXPECT_TRUE(Near(img.At(700, 480), {0, 0, 0}));
    EXPECT_TRUE(Near(img.At(140, 480), {255, 255, 255}));
    EXPECT_TRUE(Near(img.At(660, 480), {255, 255, 255}));

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // Undoes the letterbox: (400 - 130) / 0.5 = 540 and 240 / 0.5 = 480 in design pixels.
    // Forgetting the bar would give 800 for x.
    e.button.x = 130 + 270;
    e.button.y = 240;
    SDL_PushEvent(&e);
    std::vector<engine::InputEvent> got;
    // Other events may still be queued from opening the window, so only the presses are kept.
    for (const auto& ev : backend->Poll(0.1)) {
        if (ev.kind == InputKind::PointerDown) got.push_back(ev);
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FLOAT_EQ(got[0].x, 540);
    EXPECT_FLOAT_EQ(got[0].y, 480);
}

TEST_F(SdlWindow, ResizedWindowRedrawsAtTheNewSizeWithTheDesignScaledToFit) {
    Open();
    backend->Present({Background({1, 1, 1, 1})});
    SDL_Window* window = backend->Window();
    SDL_SetWindowSize(window, 400, 1000);  // narrower: bars above and below
    bool resized = false;
    // The window system may deliver the new size late, so this polls up to 20 times, about a
    // second in all, and stops at the first resize event.
    for (int i = 0; i < 20 && !resized; ++i) {
        for (const auto& e : backend->Poll(0.05)) resized |= e.kind == InputKind::Resize;
    }
    EXPECT_TRUE(resized);
    int w = 0, h = 0;
    backend->OutputSize(w, h);
    ASSERT_EQ(w, 400);
    ASSERT_EQ(h, 1000);
    // 1080×1920 at 400/1080 is 400×711, centred: bars of about 144 pixels.
    const Image img = Shot({Background({1, 1, 1, 1})});
    ASSERT_EQ(img.w, 400);
    // The lower bar starts near y 856. The probes at 100 and 900 fall in the bars, and those at
    // 160 and 840 about 16 pixels inside the design.
    EXPECT_TRUE(Near(img.At(200, 100), {0, 0, 0}));
    EXPECT_TRUE(Near(img.At(200, 900), {0, 0, 0}));
    EXPECT_TRUE(Near(img.At(200, 160), {255, 255, 255}));
    EXPECT_TRUE(Near(img.At(200, 840), {255, 255, 255}));
}

TEST_F(SdlWindow, NoDisplayThrowsAnErrorThatSaysHowToRunHeadless) {
    // SDL starts once per process; in a process that already has a display this
    // cannot be seen (ctest runs every test in a process of its own).
    if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "SDL video already started";
    const char* display = std::getenv("DISPLAY");
    // Copied before unsetenv, which may invalidate the pointer from getenv. Afterwards display is
    // only tested for null, so a variable that was not set is not created.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    // Forces the X11 driver, which cannot start without DISPLAY; otherwise SDL could pick another
    // driver and open a window after all.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    engine::SdlOptions o;
    o.assetsDir = SOURCE_ROOT "/assets";
    o.audio = false;
    try {
        engine::SdlBackend b(o);
        ADD_FAILURE() << "a window opened without a display";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("--headless"), std::string::npos) << e.what();
    }
    if (display) setenv("DISPLAY", saved.c_str(), 1);
    // Once a display is there, the same process can open a window.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Open();
    EXPECT_FALSE(backend->Headless());
}

TEST_F(SdlWindow, KeepAwakeTurnsTheScreenSaverOffAndOnAgain) {
    Open();
    backend->SetKeepAwake(true);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    backend->SetKeepAwake(false);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

TEST_F(SdlInput, CtrlVPastesTheClipboardAsTypedText) {
    Open();
    // The clipboard belongs to the video driver and may be absent, which says nothing about
    // pasting, so the test is skipped then.
    if (SDL_SetClipboardText("۰۹۱۲ ۳۴۵ ۶۷۸۹") != 0)
        GTEST_SKIP() << "no clipboard: " << SDL_GetError();
    // Drains what opening the window and setting the clipboard queued, so that the count below
    // covers the paste alone.
    backend->Poll(0);
    SDL_Event paste{};
    paste.type = SDL_KEYDOWN;
    paste.key.keysym.sym = SDLK_v;
    paste.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&paste);
    auto got = backend->Poll(0.2);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, InputKind::Text);
    EXPECT_EQ(got[0].text, "۰۹۱۲ ۳۴۵ ۶۷۸۹");
    paste.key.keysym.mod = KMOD_NONE;  // a plain "v" is text input, not a paste
    SDL_PushEvent(&paste);
    EXPECT_TRUE(backend->Poll(0.2).empty());
}

TEST_F(SdlInput, SdlEventsBecomeEngineInput) {
    Open();
    struct Case {
        const char* name;
        SDL_Event event;
        InputKind kind;
        // For Focus, true means gained; for Pause, true means paused. The other kinds are expected
        // to leave it false.
        bool flag;
        std::string text;
    };
    auto key = [](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        return e;
    };
    auto window = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    };
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The event holds its text in a fixed array; the bounded copy keeps it terminated.
    SDL_strlcpy(text.text.text, "س", sizeof text.text.text);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event up{};
    up.type = SDL_MOUSEBUTTONUP;
    up.button.button = SDL_BUTTON_LEFT;
    up.button.x = 100;
    up.button.y = 200;
    const Case cases[] = {
        {"escape is back", key(SDLK_ESCAPE), InputKind::Back, false, ""},
        {"backspace", key(SDLK_BACKSPACE), InputKind::Backspace, false, ""},
        {"enter", key(SDLK_RETURN), InputKind::Enter, false, ""},
        {"typed Persian", text, InputKind::Text, false, "س"},
        {"close", quit, InputKind::Quit, false, ""},
        {"release", up, InputKind::PointerUp, false, ""},
        {"focus lost", window(SDL_WINDOWEVENT_FOCUS_LOST), InputKind::Focus, false, ""},
        {"focus gained", window(SDL_WINDOWEVENT_FOCUS_GAINED), InputKind::Focus, true, ""},
        {"minimised", window(SDL_WINDOWEVENT_MINIMIZED), InputKind::Pause, true, ""},
        {"restored", window(SDL_WINDOWEVENT_RESTORED), InputKind::Pause, false, ""},
        {"resized", window(SDL_WINDOWEVENT_SIZE_CHANGED), InputKind::Resize, false, ""},
    };
    backend->Poll(0);  // whatever the window produced on opening
    for (const Case& c : cases) {
        SDL_Event e = c.event;
        SDL_PushEvent(&e);
        const auto got = backend->Poll(0.2);
        // Exactly one engine event per SDL event: each case empties the queue, so an extra event
        // is blamed on the case that caused it.
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got[0].kind, c.kind) << c.name;
        EXPECT_EQ(got[0].flag, c.flag) << c.name;
        EXPECT_EQ(got[0].text, c.text) << c.name;
        if (c.kind == InputKind::PointerUp) {
            // The window is half the design size, so (100, 200) in the window is (200, 400) in the
            // design.
            EXPECT_FLOAT_EQ(got[0].x, 200);
            EXPECT_FLOAT_EQ(got[0].y, 400);
        }
    }
    // Unmapped keys and repeated back presses are not input.
    SDL_Event other = key(SDLK_a);
    SDL_PushEvent(&other);
    SDL_Event repeat = key(SDLK_ESCAPE);
    // Both events are queued before a single poll. The flag marks a key being held down, which
    // must not step back through several screens.
    repeat.key.repeat = 1;
    SDL_PushEvent(&repeat);
    EXPECT_TRUE(backend->Poll(0).empty());
}

TEST_F(SdlInput, PollWithoutEventsReturnsEmptyAfterTheTimeout) {
    Open();
    backend->Poll(0);
    const Uint64 start = SDL_GetTicks64();
    EXPECT_TRUE(backend->Poll(0.05).empty());
    // The wait is 50 ms; 40 allows for coarse timers. There is no upper limit, since a busy
    // machine may wake the process late.
    EXPECT_GE(SDL_GetTicks64() - start, 40u);
}

TEST_F(SdlFallbacks, TheAudioSystemStartsAtTheFirstSoundAndNeverWithSoundOff) {
    // SDL's audio stays up once started; ctest runs every test in a process of its own.
    if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "SDL audio already started";
    // SDL's dummy driver needs no sound hardware, so the opening half of the test works on any
    // machine.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::SdlOptions o;
    o.assetsDir = dir_.string();
    o.windowWidth = kWidth;
    o.windowHeight = kHeight;
    o.audio = false;
    ErrorLog log;
    backend = std::make_unique<engine::SdlBackend>(o);
    backend->PlayClip("sounds/none.wav", 1);
    backend->PlayMusic("sounds/none.ogg", true, 0.5f);
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
    EXPECT_FALSE(backend->AudioOpen());

    // Assigning the new backend directly would build it while the old one still exists, so the old
    // one is destroyed first.
    backend.reset();
    o.audio = true;
    backend = std::make_unique<engine::SdlBackend>(o);
    backend->StopMusic();
    // Asks SDL and not AudioOpen(), which a later test sees return true before any sound was
    // played. Stopping music that never started must not open the device.
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO)) << "opened before any sound";
    // The file does not exist, yet asking for a sound is enough to start the audio system.
    backend->PlayClip("sounds/none.wav", 1);
    EXPECT_TRUE(SDL_WasInit(SDL_INIT_AUDIO));
    EXPECT_TRUE(backend->AudioOpen());
    unsetenv("SDL_AUDIODRIVER");
}

// A sound system that cannot open its device (ALSA here, told to open an unknown kind of
// device) leaves one warning of ours and nothing of its own on the terminal.
TEST_F(SdlFallbacks, AFailingAudioDeviceLeavesOneWarningAndNoLibraryLines) {
    if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "SDL audio already started";
    const std::string conf = (dir_ / "asound.conf").string();
    // Replaces ALSA's default device with a type that does not exist, so opening fails the same
    // way whether or not the machine has a sound card.
    std::ofstream(conf) << "pcm.!default { type nonexistent }\n";
    setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    engine::SdlOptions o;
    o.assetsDir = dir_.string();
    o.windowWidth = kWidth;
    o.windowHeight = kHeight;
    o.audio = true;
    std::vector<std::string> warnings;
    // The callback holds a reference to the local vector, so it has to be unsubscribed before the
    // test returns.
    const auto token = engine::Log::Subscribe([&](const engine::LogLine& l) {
        if (l.type == engine::LogType::Warning) warnings.push_back(l.message);
    });
    // Our own warning would otherwise be echoed into the captured file and look like library
    // output.
    engine::Log::SetEchoToStderr(false);
    // Whatever reaches file descriptor 2 meanwhile lands in a file.
    const std::string captured = (dir_ / "stderr").string();
    // Empties stderr's buffer first, so that text written earlier does not end up in the capture.
    std::fflush(stderr);
    // Keeps a copy of the real descriptor. Redirecting at this level also catches libraries that
    // write to descriptor 2 without going through this program's log.
    const int saved = dup(2);
    const int file = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    backend = std::make_unique<engine::SdlBackend>(o);
    backend->PlayClip("sounds/none.wav", 1);
    const bool open = backend->AudioOpen();
    // Must come before descriptor 2 is restored, or buffered library output would reach the
    // terminal and be missed by the check.
    std::fflush(stderr);
    dup2(saved, 2);
    ::close(saved);
    ::close(file);
    engine::Log::SetEchoToStderr(true);
    engine::Log::Unsubscribe(token);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("ALSA_CONFIG_PATH");

    EXPECT_FALSE(open);
    std::ifstream in(captured);
    // The empty braces are the end-of-stream iterator, so this reads the whole file.
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "") << "the sound libraries wrote to the terminal";
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("sound is off"), std::string::npos) << warnings[0];
}

TEST_F(SdlFallbacks, AudioWithoutADeviceOrClipStaysSilentAndLogsMissingFilesOnce) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::SdlOptions o;
    o.assetsDir = dir_.string();
    o.windowWidth = kWidth;
    o.windowHeight = kHeight;
    o.audio = true;
    ErrorLog log;
    backend = std::make_unique<engine::SdlBackend>(o);
    EXPECT_TRUE(backend->AudioOpen());
    unsetenv("SDL_AUDIODRIVER");
    backend->PlayClip("sounds/none.wav", 1);
    backend->PlayClip("sounds/none.wav", 1);
    backend->PlayMusic("sounds/none.ogg", true, 0.5f);
    backend->PlayMusic("sounds/none.ogg", true, 0.5f);
    backend->StopMusic();
    // Two distinct files were each asked for twice, which makes two lines: one for the clip and
    // one for the music.
    EXPECT_EQ(log.lines.size(), 2u);

    // A real clip plays without an error.
    SDL_AudioSpec audio{};
    audio.freq = 22050;
    audio.format = AUDIO_S16SYS;
    audio.channels = 1;
    // A tenth of a second of silence: 2205 samples at 22050 per second.
    std::vector<Sint16> samples(2205, 0);
    const auto wav = dir_ / "beep.wav";
    {
        // A minimal PCM WAV file: RIFF header, fmt chunk, data chunk.
        std::ofstream f(wav, std::ios::binary);
        auto u32 = [&](Uint32 v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](Uint16 v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        const Uint32 data = static_cast<Uint32>(samples.size() * 2);
        // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8
        // for the data header make 36, plus 4410 bytes of samples. Then come the fmt length 16,
        // format 1 for PCM and one channel.
        f.write("RIFF", 4), u32(36 + data), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
        // Bytes per second are the rate times 2, for one channel of 16-bit samples; the block size
        // is 2 and the depth 16. Numbers go out in host order, which suits the format on a
        // little-endian machine.
        u32(audio.freq), u32(audio.freq * 2), u16(2), u16(16), f.write("data", 4), u32(data);
        f.write(reinterpret_cast<const char*>(samples.data()), data);
    }
    // The stream went out of scope above, so the file is flushed and closed before the backend
    // reads it. The log count must stay at two.
    backend->PlayClip("beep.wav", 0.5f);
    EXPECT_EQ(log.lines.size(), 2u);
}

}  // namespace

// Pictures in the SDL backend: decoded at the size the window draws them, kept while a
// widget names them, shrunk without dark fringes; fonts read once for every size; bad
// picture and font files.
#include <cstdlib>
#include <fstream>

#include "SdlFixture.h"
#include "engine/Engine.h"
#include "engine/Graphic.h"
#include "engine/Object.h"
#include "engine/PictureUses.h"
#include "engine/backend/sdl/SdlResample.h"

namespace {

using namespace sdltest;
using engine::DrawItem;
using engine::DrawKind;
using engine::DrawList;

struct Rgb {
    int r, g, b;
};
// Compares colour channel by channel and ignores alpha.
bool Near(Uint32 p, Rgb c, int tolerance = 24) {
    return std::abs(Image::R(p) - c.r) <= tolerance && std::abs(Image::G(p) - c.g) <= tolerance &&
           std::abs(Image::B(p) - c.b) <= tolerance;
}

// A picture file of w×h, opaque green.
void WritePicture(const std::filesystem::path& file, int w, int h) {
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    // Green 0xC0 is 192, the {0, 192, 0} the tests look for in screenshots.
    SDL_FillRect(s, nullptr, 0xFF00C000u);
    // A failed ASSERT returns from this helper only, and needs it to return void; the calling test
    // carries on.
    ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0);
    SDL_FreeSurface(s);
}

// Opening the stream creates the file even when there are no bytes to write.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Builds a bare draw item with no widget behind it, so a test that needs the picture kept also
// holds a PictureRef to it.
DrawItem PictureAt(engine::RectF r, std::string picture) {
    DrawItem d;
    d.kind = DrawKind::Image;
    d.rect = r;
    d.picture = std::move(picture);
    return d;
}

// Writes small pictures to disk and asks the backend which of them it holds and at what size they
// were decoded.
class SdlPictureCache : public SdlFixture {
  protected:
    // Writes under dir_, so it has to run after SetUp and before the backend draws. It returns the
    // root that Open takes; picture names are relative to that root.
    std::string Assets() {
        const auto assets = dir_ / "assets";
        WritePicture(assets / "pictures/shared.png", 400, 200);
        WritePicture(assets / "pictures/old.png", 400, 200);
        WritePicture(assets / "pictures/new.png", 400, 200);
        WritePicture(assets / "pictures/capture.png", 270, 480);
        return assets.string();
    }
    // Asks for the decoded size just to learn whether the backend has one; the size itself is
    // dropped.
    bool Held(const std::string& picture) const {
        int w = 0, h = 0;
        return backend->PictureDecodedSize(picture, w, h);
    }
    void Resize(int w, int h) {
        SDL_SetWindowSize(backend->Window(), w, h);
        bool resized = false;
        // The resize reaches the backend as an event, so this polls until it arrives, at most 20
        // times. Presenting before then could still use the old size.
        for (int i = 0; i < 20 && !resized; ++i) {
            for (const auto& e : backend->Poll(0.05))
                resized |= e.kind == engine::InputKind::Resize;
        }
        EXPECT_TRUE(resized);
    }
    std::pair<int, int> Decoded(const std::string& picture) const {
        int w = 0, h = 0;
        EXPECT_TRUE(backend->PictureDecodedSize(picture, w, h)) << picture;
        return {w, h};
    }
};

// A scene of images "Image 0", "Image 1"…, one per picture, each 400×200 design pixels
// at x 100..500, the first at y 100..300, the next 300 lower each.
void ImagesScene(engine::Scene& s, std::vector<std::string> pictures) {
    // y is the centre of the image: 200 with a height of 200 spans 100..300.
    float y = 200;
    for (const auto& p : pictures) {
        // The index comes back out of the position: y = 500 gives (500 - 200) / 300 = 1, hence
        // "Image 1".
        auto* o = s.CreateRoot("Image " + std::to_string(static_cast<int>(y - 200) / 300));
        o->Place({0, 0}, {400, 200}, {300, y});
        o->AddComponent<engine::Image>()->SetPicture(p);
        y += 300;
    }
}

TEST_F(SdlPictureCache, APictureBothScenesShowStaysAndOneOnlyTheOldSceneShowedIsReleased) {
    Open(Assets());
    // The engine gets a plain pointer; as a local it ends before TearDown destroys the backend.
    engine::Engine engine(backend.get());
    engine.RegisterScene("A", 90, [](engine::Scene& s) {
        ImagesScene(s, {"pictures/shared.png", "pictures/old.png"});
    });
    engine.RegisterScene("B", 91, [](engine::Scene& s) {
        ImagesScene(s, {"pictures/shared.png", "pictures/new.png"});
    });
    // Runs whole frames with real events; the tests allow a few so that they don't depend on the
    // exact frame in which a scene is swapped or a picture released.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) engine.Tick(1.0 / 60, backend->Poll(0));
    };
    engine.LoadScene("A");
    frames(3);
    EXPECT_TRUE(Held("pictures/shared.png"));
    EXPECT_TRUE(Held("pictures/old.png"));
    // Taken once scene A has drawn, so the difference later counts what scene B decoded.
    const auto decodes = backend->PictureDecodes();

    engine.LoadScene("B");
    frames(3);
    EXPECT_TRUE(Held("pictures/shared.png"));
    EXPECT_TRUE(Held("pictures/new.png"));
    EXPECT_FALSE(Held("pictures/old.png")) << "no widget names it any more";
    EXPECT_EQ(backend->PictureDecodes(), decodes + 1) << "only the new picture is decoded";
    EXPECT_EQ(backend->PicturesHeld(), 2u);
    // Two pictures of 400×200 drawn in a half-size window are held at 200×100, four bytes a pixel:
    // 160000 bytes in all.
    EXPECT_EQ(backend->PictureBytes(), 2u * 200 * 100 * 4);

    // A widget letting go of its picture mid-scene releases it too.
    engine.Find("Image 1")->GetComponent<engine::Image>()->SetPicture("");
    frames(2);
    EXPECT_FALSE(Held("pictures/new.png"));
    EXPECT_TRUE(Held("pictures/shared.png"));
}

struct DecodeCase {
    const char* name;
    const char* picture;
    engine::RectF drawn;  // design pixels
    int windowW, windowH;
    int wantW, wantH;
};

TEST_F(SdlPictureCache, PicturesAreDecodedAtTheSizeTheWindowDrawsThemNeverAboveTheirOwn) {
    const std::string assets = Assets();
    // The expected size is the picture's own size times the window's scale, raised if it is drawn
    // larger than that and capped at its own size. At half size, 400×200 gives 200×100; drawn 800
    // wide it needs 400, all it has; drawn 200 wide it still keeps 200, not 100. The capture would
    // need 540×960 but has 270×480. In the 600 wide window the scale 600 / 1080 asks for about
    // 222, and the result is slightly larger: 225 is 9/16 of 400, and 113 is 112.5 rounded up.
    const DecodeCase cases[] = {
        {"half-size window", "pictures/shared.png", {0, 0, 400, 200}, 540, 960, 200, 100},
        {"design-size window", "pictures/shared.png", {0, 0, 400, 200}, 1080, 1920, 400, 200},
        {"drawn twice as large: its own size",
         "pictures/shared.png",
         {0, 0, 800, 400},
         540,
         960,
         400,
         200},
        {"a window capture drawn over the whole design",
         "pictures/capture.png",
         {0, 0, 1080, 1920},
         540,
         960,
         270,
         480},
        {"drawn smaller than designed: the window's scale",
         "pictures/shared.png",
         {0, 0, 200, 100},
         540,
         960,
         200,
         100},
        {"a window that is not a whole fraction",
         "pictures/shared.png",
         {0, 0, 400, 200},
         600,
         1066,
         225,
         113},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new backend per case starts with nothing decoded, so an earlier, larger decode can't
        // satisfy a later case.
        Open(assets, c.windowW, c.windowH);
        engine::PictureRef named;  // drawn with no widget: named here so no sweep drops it
        named.Set(c.picture);
        backend->Present({Background(), PictureAt(c.drawn, c.picture)});
        EXPECT_EQ(Decoded(c.picture), std::make_pair(c.wantW, c.wantH));
        // Drops this window before the next Open builds another.
        backend.reset();
    }
}

TEST_F(SdlPictureCache, ALargerWindowDecodesAgainAndASmallerOneKeepsWhatIsThere) {
    Open(Assets());
    engine::PictureRef named;
    named.Set("pictures/shared.png");
    // The same list is presented throughout, so the window's size is the one thing that changes
    // between decodes.
    const DrawList list{Background(), PictureAt({100, 100, 400, 200}, "pictures/shared.png")};
    backend->Present(list);
    EXPECT_EQ(Decoded("pictures/shared.png"), std::make_pair(200, 100));
    const auto decodes = backend->PictureDecodes();

    Resize(1080, 1920);
    // (The off-screen driver keeps its first surface size, so only the decode is checked
    // here; the pixels of a grown window are checked at the smaller size below.)
    backend->Present(list);
    EXPECT_EQ(Decoded("pictures/shared.png"), std::make_pair(400, 200));
    // The 200×100 copy is too small for the full-size window, so it is replaced by exactly one new
    // decode.
    EXPECT_EQ(backend->PictureDecodes(), decodes + 1);

    Resize(540, 960);
    const Image small = Shot(list, "small");
    EXPECT_EQ(Decoded("pictures/shared.png"), std::make_pair(400, 200));
    EXPECT_EQ(backend->PictureDecodes(), decodes + 1) << "no decode for a smaller window";
    // Window pixel (150, 100) is design point (300, 200), the centre of the picture.
    EXPECT_TRUE(Near(small.At(150, 100), {0, 192, 0}, 8));
}

TEST_F(SdlPictureCache, PicturesDecodedWhileTheWindowOpensAreUsedByTheFirstDrawWithoutADecode) {
    // Filled in by hand because Open has no parameter for prefetch.
    engine::SdlOptions o;
    o.assetsDir = Assets();
    o.windowWidth = kWidth;
    o.windowHeight = kHeight;
    o.audio = false;
    o.vsync = false;
    o.prefetch = {"pictures/shared.png", "pictures/missing.png"};
    backend = std::make_unique<engine::SdlBackend>(o);
    engine::PictureRef named;
    named.Set("pictures/shared.png");
    const DrawList list{Background(), PictureAt({100, 100, 400, 200}, "pictures/shared.png")};
    const Image img = Shot(list);
    // The counter stays at zero although the picture is there: pictures decoded ahead are not
    // counted, and the first draw adds no decode of its own.
    EXPECT_EQ(backend->PictureDecodes(), 0u);
    // The head start already used the window's scale, half of 400×200, without knowing the draw
    // list.
    EXPECT_EQ(Decoded("pictures/shared.png"), std::make_pair(200, 100));
    EXPECT_TRUE(Near(img.At(150, 100), {0, 192, 0}, 8));
    // A missing one is only reported when a screen draws it, as without the head start.
    ErrorLog log;
    engine::PictureRef missing;
    missing.Set("pictures/missing.png");
    backend->Present({Background(), PictureAt({0, 0, 100, 100}, "pictures/missing.png")});
    // The log was created after the window opened and the first frame was drawn, so this one line
    // comes from drawing the missing picture.
    EXPECT_EQ(log.lines.size(), 1u);
}

struct ShrinkCase {
    const char* name;
    std::vector<Uint32> in;  // ARGB, one row
    int outW;
    std::vector<Uint32> want;
};

TEST(SdlResample, ShrinkingAveragesByAreaAndTransparentPixelsAddNoColour) {
    // Three to two gives each output pixel 1.5 input pixels: the first takes all of the red and
    // half of the green, so 255 / 1.5 = 170 (AA) and 127.5 / 1.5 = 85 (55). With a transparent
    // middle the alpha is again 170, but colour is weighted by alpha, so the white stays FFFFFF.
    // Without that weighting it would darken to AAAAAA.
    const ShrinkCase cases[] = {
        {"two opaque pixels become their mean", {0xFFFF0000, 0xFF0000FF}, 1, {0xFF800080}},
        // A transparent black neighbour halves the alpha but leaves the white white: the
        // edge of a picture against nothing does not turn grey.
        {"white beside transparent black", {0xFFFFFFFF, 0x00000000}, 1, {0x80FFFFFF}},
        {"nothing stays nothing", {0x00000000, 0x00FF0000}, 1, {0x00000000}},
        {"three to two: the middle pixel shared",
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
         2,
         {0xFFAA5500, 0xFF0055AA}},
        {"three to two with a transparent middle",
         {0xFFFFFFFF, 0x00000000, 0xFFFFFFFF},
         2,
         {0xAAFFFFFF, 0xAAFFFFFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = static_cast<int>(c.in.size());
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, 1, 32, SDL_PIXELFORMAT_ARGB8888);
        // The surface is a single row, so the pixels can be copied in one go without regard to
        // pitch.
        std::copy(c.in.begin(), c.in.end(), static_cast<Uint32*>(src->pixels));
        SDL_Surface* out = engine::ResampleArea(src, c.outW, 1);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->w, c.outW);
        for (int x = 0; x < c.outW; ++x) {
            const Uint32 got = static_cast<Uint32*>(out->pixels)[x];
            // Channels are compared one by one because a mean such as 127.5 may round either way;
            // a tolerance on the packed value would allow an error in blue alone.
            for (int shift : {24, 16, 8, 0}) {
                const int g = static_cast<int>((got >> shift) & 0xFF);
                const int want = static_cast<int>((c.want[x] >> shift) & 0xFF);
                EXPECT_NEAR(g, want, 1) << "pixel " << x << " channel shift " << shift;
            }
        }
        SDL_FreeSurface(out);
        SDL_FreeSurface(src);
    }
}

TEST(SdlResample, ARgbPictureHalvedMatchesTheSameShrunkFromArgb) {
    // SDL_image hands opaque pictures over as RGB24; the direct path reads them as is.
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<Uint32*>(argb->pixels);
    const Uint32 colours[8] = {0xFF102030, 0xFF405060, 0xFFFF0000, 0xFF00FF00,
                               0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF808080};
    // Pitch is in bytes, so a quarter of it is the row step in pixels: i = 5 lands in row 1,
    // column 1.
    for (int i = 0; i < 8; ++i) px[(i / 4) * argb->pitch / 4 + i % 4] = colours[i];
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(argb, SDL_PIXELFORMAT_RGB24, 0);
    // Halved in both directions, so each output pixel is the mean of a 2×2 block.
    SDL_Surface* a = engine::ResampleArea(argb, 2, 1);
    SDL_Surface* b = engine::ResampleArea(rgb, 2, 1);
    ASSERT_TRUE(a && b);
    for (int x = 0; x < 2; ++x) {
        // Exact equality: both source formats must round alike, with no tolerance.
        EXPECT_EQ(static_cast<Uint32*>(a->pixels)[x], static_cast<Uint32*>(b->pixels)[x]);
    }
    // The left block is 102030, 405060, 0000FF and FFFFFF. Red is 335 / 4 = 83.75, rounded to 84
    // (54); green 367 / 4 = 91.75, to 92 (5C); blue 654 / 4 = 163.5, to 164 (A4).
    EXPECT_EQ(static_cast<Uint32*>(a->pixels)[0], 0xFF545CA4u);
    for (SDL_Surface* s : {argb, rgb, a, b}) SDL_FreeSurface(s);
}

class SdlBadFiles : public SdlFixture {};

TEST_F(SdlBadFiles, ACorruptPictureLogsOnceDrawsTheCheckerboardAndTheRestStillDraws) {
    const auto assets = dir_ / "assets";
    // The eight signature bytes are those of a real PNG, so the file passes for one until its
    // contents are read.
    WriteBytes(assets / "pictures/broken.png", "\x89PNG\r\n\x1a\n not really a picture");
    WritePicture(assets / "pictures/good.png", 400, 200);
    Open(assets.string());
    ErrorLog log;
    engine::Engine engine(backend.get());
    engine.RegisterScene("S", 90, [](engine::Scene& s) {
        ImagesScene(s, {"pictures/broken.png", "pictures/good.png"});
    });
    engine.LoadScene("S");
    // Several frames, so that an error repeated on each draw would give more than one line.
    for (int i = 0; i < 5; ++i) engine.Tick(1.0 / 60, backend->Poll(0));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("broken.png"), std::string::npos);
    const std::string shot = (dir_ / "scene.png").string();
    // Reads back the frame the engine has presented; Shot would present a list of its own over it.
    ASSERT_TRUE(backend->Screenshot(shot));
    const Image img = LoadPng(shot);
    // The broken one's rect (window 50..250 × 50..150) shows the checkerboard; the good
    // one's (50..250 × 200..300) is green.
    int magenta = 0;
    // Stays 10 pixels inside the picture's rect, clear of its edges.
    for (int y = 60; y < 140; ++y)
        for (int x = 60; x < 240; ++x) magenta += Near(img.At(x, y), {255, 0, 255});
    // Out of 180 × 80 = 14400 sampled pixels, which leaves ample room for the checkerboard's other
    // colour.
    EXPECT_GT(magenta, 3000);
    EXPECT_TRUE(Near(img.At(150, 250), {0, 192, 0}, 8));
    EXPECT_EQ(log.lines.size(), 1u) << "logged once, not per frame";
}

struct FontCase {
    const char* name;
    std::string regular, bold;  // file contents; empty: no file
    bool textDrawn;             // false: placeholder bars
    // One for each damaged face, however many frames or labels use it.
    std::size_t logLines;
};

TEST_F(SdlBadFiles, CorruptOrEmptyFontFilesLogOnceAndTextFallsBackToTheRegularFaceOrBars) {
    std::string regular;
    {
        // A real face is needed so that the damaged bold one has something to fall back to.
        std::ifstream in(SOURCE_ROOT "/assets/fonts/Vazirmatn-Regular.ttf", std::ios::binary);
        regular.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(regular.empty());
    const FontCase cases[] = {
        {"a corrupt bold face: bold text in the regular face", regular, "garbage bytes", true, 1},
        {"an empty bold face", regular, "", true, 1},
        {"both faces corrupt: bars", "not a font", "not a font either", false, 2},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own assets directory; its parent path is what Open takes.
        const auto fonts = dir_ / ("assets" + std::to_string(n++)) / "fonts";
        std::filesystem::create_directories(fonts);
        WriteBytes(fonts / "Vazirmatn-Regular.ttf", c.regular);
        WriteBytes(fonts / "Vazirmatn-Bold.ttf", c.bold);
        Open(fonts.parent_path().string());
        ErrorLog log;
        DrawItem bold = Label("سلام", {100, 600, 880, 200}, 80);
        bold.bold = true;
        // Text drawn with a face goes through shaping and raises this count, while placeholder
        // bars leave it unchanged, which tells the two apart without looking at pixels.
        const auto shaped = backend->ShapingCalls();
        backend->Present({Background(), Label("سلام", {100, 200, 880, 200}, 80), bold});
        // The second frame asks for the regular face at another size, so a damaged file that was
        // tried again would log again.
        backend->Present({Background(), Label("دنیا", {100, 200, 880, 200}, 60), bold});
        EXPECT_EQ(backend->ShapingCalls() > shaped, c.textDrawn);
        EXPECT_EQ(log.lines.size(), c.logLines);
        backend.reset();
    }
}

TEST_F(SdlBadFiles, EverySizeOfAFaceComesFromTheFileReadOnce) {
    const auto fonts = dir_ / "assets" / "fonts";
    std::filesystem::create_directories(fonts);
    for (const char* f : {"Vazirmatn-Regular.ttf", "Vazirmatn-Bold.ttf"}) {
        // Works on copies because the test deletes the files halfway through.
        std::filesystem::copy_file(std::filesystem::path(SOURCE_ROOT "/assets/fonts") / f,
                                   fonts / f);
    }
    Open(fonts.parent_path().string());
    ErrorLog log;
    DrawItem bold = Label("سلام", {100, 600, 880, 200}, 50);
    bold.bold = true;
    // Draws one label in each face, so both files have been read before they are removed.
    backend->Present({Background(), Label("سلام", {100, 200, 880, 200}, 40), bold});
    // Both faces are open; without their files, new sizes still draw real glyphs.
    std::filesystem::remove_all(fonts);
    const auto shaped = backend->ShapingCalls();
    DrawItem bigBold = Label("خداحافظ", {100, 600, 880, 300}, 120);
    bigBold.bold = true;
    const Image img = Shot({Background({0, 0, 0, 1}), Label("دنیا", {100, 200, 880, 300}, 90),
                            Label("سلام دنیا", {100, 1200, 880, 300}, 30), bigBold});
    // Three labels, each with a new size, need at least one shaping call each.
    EXPECT_GE(backend->ShapingCalls(), shaped + 3);
    EXPECT_TRUE(log.lines.empty());
    float w = 0, h = 0;
    // Measuring has to work without the files too, not just drawing.
    backend->MeasureText("سلام", true, 70, false, w, h);
    EXPECT_GT(w, 0);
    int lit = 0;
    // The window area of the size 90 label: design 100..980 × 200..500, halved. The background is
    // black, so bright red values come from its text.
    for (int y = 100; y < 250; ++y)
        for (int x = 50; x < 490; ++x) lit += Image::R(img.At(x, y)) > 128;
    EXPECT_GT(lit, 200) << "glyphs drawn, not a bar";
}

}  // namespace

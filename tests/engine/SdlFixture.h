/*
 * Gives a test a working SdlBackend with no display and turns what it draws into pixels to assert
 * on. A test calls Open to build the backend, then Shot, which presents a draw list, saves a PNG
 * in the test's own temporary directory and loads it back as an Image. SetUp picks the driver and
 * directory first, and Open must come before Shot, which uses the backend unchecked. Background
 * and Label work in the 1080×1920 design space, while screenshots are in window pixels, half that
 * by default.
 */
#pragma once
// A windowless SDL backend (SDL's offscreen video driver) and helpers that read the
// screenshots back, for the backend's tests.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/backend/sdl/SdlBackend.h"

namespace sdltest {

// The pixels of a screenshot, read back from its PNG.
struct Image {
    int w = 0, h = 0;
    std::vector<Uint32> px;  // ARGB
    // Row-major lookup with no bounds check: x must be in 0..w-1 and y in 0..h-1.
    Uint32 At(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
    static int R(Uint32 p) { return (p >> 16) & 0xFF; }
    static int G(Uint32 p) { return (p >> 8) & 0xFF; }
    static int B(Uint32 p) { return p & 0xFF; }
};

// Returns a 0×0 image when the file can't be loaded or converted. Converting to ARGB8888 makes the
// shifts in R, G and B hold for whatever format the PNG decoded to.
inline Image LoadPng(const std::string& path) {
    Image img;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return img;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return img;
    img.w = s->w;
    img.h = s->h;
    img.px.resize(static_cast<std::size_t>(img.w) * img.h);
    for (int y = 0; y < img.h; ++y) {
        // Pitch is in bytes and may exceed w * 4, so rows are copied one at a time.
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        std::copy(row, row + img.w, img.px.begin() + static_cast<std::ptrdiff_t>(y) * img.w);
    }
    SDL_FreeSurface(s);
    return img;
}

// Collects error lines written while it lives.
class ErrorLog {
  public:
    // The callback captures this, so the destructor must unsubscribe before lines is destroyed.
    ErrorLog() {
        token_ = engine::Log::Subscribe([this](const engine::LogLine& l) {
            if (l.type == engine::LogType::Error) lines.push_back(l.message);
        });
    }
    ~ErrorLog() { engine::Log::Unsubscribe(token_); }
    std::vector<std::string> lines;

  private:
    engine::Log::Token token_;
};

class SdlFixture : public ::testing::Test {
  protected:
    static constexpr int kWidth = 540, kHeight = 960;  // half the design size

    void SetUp() override {
        // No display needed; SDL_TEST_VIDEODRIVER=x11 runs the same tests under Xvfb.
        const char* driver = std::getenv("SDL_TEST_VIDEODRIVER");
        // Must precede Open, because SDL reads the variable when its video subsystem starts.
        setenv("SDL_VIDEODRIVER", driver ? driver : "offscreen", 1);
        // The process id keeps parallel runs of one test apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("sdltest-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        backend.reset();
        std::error_code ec;
        // A failed test keeps its directory for inspection; ec stops a cleanup error from
        // throwing.
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir_, ec);
    }

    engine::SdlBackend& Open(std::string assets = SOURCE_ROOT "/assets", int w = kWidth,
                             int h = kHeight,
                             engine::SdlRenderer renderer = engine::SdlRenderer::Auto) {
        engine::SdlOptions o;
        o.renderer = renderer;
        o.assetsDir = std::move(assets);
        o.windowWidth = w;
        o.windowHeight = h;
        o.audio = false;
        o.vsync = false;
        // The new backend is built before the old one is destroyed, so tests that open several
        // reset the pointer in between.
        backend = std::make_unique<engine::SdlBackend>(o);
        return *backend;
    }

    // Presents the list and reads the frame back.
    Image Shot(const engine::DrawList& list, const std::string& name = "shot") {
        backend->Present(list);
        const std::string path = (dir_ / (name + ".png")).string();
        EXPECT_TRUE(backend->Screenshot(path));
        // SDL_TEST_SHOTS=DIR keeps every screenshot for a person to look at.
        if (const char* keep = std::getenv("SDL_TEST_SHOTS")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            // The counter keeps shots with the same name in one test from overwriting each other.
            const auto to = std::filesystem::path(keep) / (std::string(info->name()) + "-" + name +
                                                           "-" + std::to_string(shots_++) + ".png");
            std::error_code ec;
            std::filesystem::copy_file(path, to, std::filesystem::copy_options::overwrite_existing,
                                       ec);
        }
        return LoadPng(path);
    }

    std::filesystem::path dir_;
    int shots_ = 0;
    std::unique_ptr<engine::SdlBackend> backend;
};

inline engine::DrawItem Background(engine::Color c = {0.1f, 0.1f, 0.3f, 1}) {
    engine::DrawItem d;
    d.kind = engine::DrawKind::Rect;
    d.rect = {0, 0, 1080, 1920};
    d.color = c;
    return d;
}

inline engine::DrawItem Label(std::string text, engine::RectF rect, float size = 60,
                              engine::HAlign align = engine::HAlign::Center) {
    engine::DrawItem d;
    d.kind = engine::DrawKind::Text;
    d.rect = rect;
    d.text = std::move(text);
    d.rtl = true;
    d.fontSize = size;
    d.hAlign = align;
    d.color = {1, 1, 1, 1};
    return d;
}

}  // namespace sdltest

/*
 * Builds the SDL backends the client draws with: a window set up from the options, and a hidden
 * one that turns a draw list into a picture file. Exceptions from making a backend end here and
 * become a null pointer with a message, or false with a log line. The hidden backend is kept
 * between calls, so the assets folder of the call that made it serves the later ones too.
 */
#include "app/WindowBackend.h"

#include <cstdlib>
#include <exception>

#include "engine/Log.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "scenes/StartupShared.h"

namespace app {

std::unique_ptr<engine::Backend> CreateWindowBackend(const Options& o, const std::string& assets,
                                                     std::string& error) {
    engine::SdlOptions so;
    so.assetsDir = assets;
    so.windowWidth = o.width;
    so.windowHeight = o.height;
    so.title = "اسم فامیل";
    so.prefetch = scenes::FirstPictures(assets);
    so.drawWhole = o.redrawEveryFrame;
    so.renderer = o.renderer == "gpu"        ? engine::SdlRenderer::Gpu
                  : o.renderer == "software" ? engine::SdlRenderer::Software
                                             : engine::SdlRenderer::Auto;
    try {
        return std::make_unique<engine::SdlBackend>(so);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

bool RenderOffscreen(const engine::DrawList& list, const std::string& assets,
                     const std::string& path) {
    // One hidden renderer on SDL's off-screen driver, made on first use: headless
    // screenshots need no display at all.
    static std::unique_ptr<engine::SdlBackend> renderer;
    // Remembers a failed attempt, so it is made and logged once and later calls return false at
    // once.
    static bool failed = false;
    if (!renderer && !failed) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::SdlOptions so;
        so.assetsDir = assets;
        // A fixed size: --size has no effect on these pictures.
        so.windowWidth = 720;
        so.windowHeight = 1280;
        so.audio = false;
        so.vsync = false;
        so.hidden = true;
        try {
            renderer = std::make_unique<engine::SdlBackend>(so);
        } catch (const std::exception& e) {
            failed = true;
            engine::Log::Error(std::string("no off-screen renderer for screenshots: ") + e.what());
        }
    }
    if (!renderer) return false;
    // Present has to come first, since Screenshot is given only a path and no list.
    renderer->Present(list);
    return renderer->Screenshot(path);
}

}  // namespace app

#include "app/WindowBackend.h"

#include <cstdlib>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/backend/sdl/SdlBackend.h"

namespace app {

std::unique_ptr<engine::Backend> CreateWindowBackend(const Options& o, const std::string& assets,
                                                     std::string& error) {
    engine::SdlOptions so;
    so.assetsDir = assets;
    so.windowWidth = o.width;
    so.windowHeight = o.height;
    so.title = "اسم فامیل";
    try {
        return std::make_unique<engine::SdlBackend>(so);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

bool RenderOffscreen(const engine::DrawList& list, const std::string& assets,
                     const std::string& path) {
    // One hidden full-size renderer on SDL's off-screen driver, made at the first shot.
    static std::unique_ptr<engine::SdlBackend> renderer;
    if (!renderer) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::SdlOptions so;
        so.assetsDir = assets;
        so.windowWidth = 1080;
        so.windowHeight = 1920;
        so.audio = false;
        so.vsync = false;
        so.hidden = true;
        try {
            renderer = std::make_unique<engine::SdlBackend>(so);
        } catch (const std::exception& e) {
            engine::Log::Error("screenshot " + path + ": " + e.what());
            return false;
        }
    }
    renderer->Present(list);
    return renderer->Screenshot(path);
}

}  // namespace app

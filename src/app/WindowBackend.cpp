#include "app/WindowBackend.h"

#include "engine/Log.h"

namespace app {

std::unique_ptr<engine::Backend> CreateWindowBackend(const Options&, const std::string&,
                                                     std::string& error) {
    error = "this build has no window backend";
    return nullptr;
}

bool RenderOffscreen(const engine::DrawList&, const std::string&, const std::string& path) {
    engine::Log::Error("screenshot " + path + ": this build has no renderer");
    return false;
}

}  // namespace app

#pragma once
// The window backend and an off-screen renderer for screenshots without a display.
#include <functional>
#include <memory>
#include <string>

#include "app/Options.h"
#include "engine/Backend.h"

namespace app {

std::unique_ptr<engine::Backend> CreateWindowBackend(const Options& o, const std::string& assets,
                                                     std::string& error);
// Renders a draw list to a PNG with SDL's off-screen video driver; false when unavailable.
bool RenderOffscreen(const engine::DrawList& list, const std::string& assets,
                     const std::string& path);

}  // namespace app

#include "scenes/Scenes.h"

#include "ui/SpriteManager.h"

namespace scenes {
namespace {
Config current;
}

const Config& CurrentConfig() {
    return current;
}

void RegisterAll(engine::Engine& e, const Config& config) {
    current = config;
    // Pictures by id work in every scene.
    Manager::SpriteManager::Install(config.assetsDir);
    e.RegisterScene("demo", 100, BuildDemo);
    e.RegisterScene("gallery", 101, BuildGallery);
}

std::string DefaultScene() {
    return "demo";
}

}  // namespace scenes

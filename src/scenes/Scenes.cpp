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
    e.RegisterScene("Start", 0, BuildStart);
    e.RegisterScene("Loading", 1, BuildLoading);
    e.RegisterScene("Menu", 2, BuildMenu);
    e.RegisterScene("EsmFamilMode", 3, BuildEsmFamil);
    e.RegisterScene("EsmFamil32Mode", 4, BuildEsmFamil32);
    e.RegisterScene("AMode", 7, BuildAMode);
    e.RegisterScene("JadidMode", 8, BuildJadid);
}

std::string DefaultScene() {
    return "Start";
}

}  // namespace scenes

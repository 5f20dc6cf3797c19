#include "scenes/Scenes.h"

#include "scenes/StartupShared.h"
#include "social/LeaderboardManager.h"
#include "ui/SpriteManager.h"

namespace scenes {
namespace {
Config current;

// A scene a player can be in: its own objects, then what every such scene shares.
engine::Engine::SceneBuilder PlayerScene(void (*build)(engine::Scene&)) {
    return [build](engine::Scene& s) {
        build(s);
        SharedOverlays(s);
    };
}
}  // namespace

const Config& CurrentConfig() {
    return current;
}

void RegisterAll(engine::Engine& e, const Config& config) {
    current = config;
    // Pictures by id work in every scene.
    Manager::SpriteManager::Install(config.assetsDir);
    Social::LeaderboardManager::Install();
    e.RegisterScene("demo", 100, BuildDemo);
    e.RegisterScene("gallery", 101, BuildGallery);
    e.RegisterScene("Start", 0, PlayerScene(BuildStart));
    e.RegisterScene("Loading", 1, PlayerScene(BuildLoading));
    e.RegisterScene("Menu", 2, PlayerScene(BuildMenu));
    e.RegisterScene("EsmFamilMode", 3, PlayerScene(BuildEsmFamil));
    e.RegisterScene("EsmFamil32Mode", 4, PlayerScene(BuildEsmFamil32));
    e.RegisterScene("SpeedMode", 5, PlayerScene(BuildSpeed));
    e.RegisterScene("BMode", 6, PlayerScene(BuildBMode));
    e.RegisterScene("AMode", 7, PlayerScene(BuildAMode));
    e.RegisterScene("JadidMode", 8, PlayerScene(BuildJadid));
}

std::string DefaultScene() {
    return "Start";
}

}  // namespace scenes

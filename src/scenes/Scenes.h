#pragma once
// Every scene of the game, registered by name and build index.
#include <string>

#include "engine/Engine.h"

namespace scenes {

// What scene builders need from the command line and settings.
struct Config {
    std::string serverHost = "127.0.0.1";
    int serverPort = 3000;
    std::string assetsDir = "assets";
    std::string dataDir;
};

const Config& CurrentConfig();
void RegisterAll(engine::Engine& e, const Config& config);
std::string DefaultScene();

// Builders, one per scene.
void BuildDemo(engine::Scene& s);
void BuildEsmFamil(engine::Scene& s);
void BuildEsmFamil32(engine::Scene& s);
// Points the match screens' sounds, panels and message boxes at this scene's managers.
void WireGameUi();
void BuildGallery(engine::Scene& s);

}  // namespace scenes

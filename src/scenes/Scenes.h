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
    // Idle time before the connection closes. The phone's 12 s suits a hand-held
    // screen; on a desk the window often sits untouched for minutes.
    float idleDisconnectSeconds = 300;
};

const Config& CurrentConfig();
void RegisterAll(engine::Engine& e, const Config& config);
std::string DefaultScene();

// Builders, one per scene.
void BuildDemo(engine::Scene& s);
void BuildEsmFamil(engine::Scene& s);
void BuildEsmFamil32(engine::Scene& s);
void BuildSpeed(engine::Scene& s);
void BuildBMode(engine::Scene& s);
// Points the match screens' sounds, panels and message boxes at this scene's managers.
void WireGameUi();
void BuildGallery(engine::Scene& s);
void BuildStart(engine::Scene& s);
void BuildLoading(engine::Scene& s);
void BuildMenu(engine::Scene& s);
void BuildAMode(engine::Scene& s);
void BuildJadid(engine::Scene& s);
// The ad placements of the menu's home tab and of a match's waiting screen.
void BuildMenuAds(engine::Scene& s, engine::Object* home);
void BuildMatchAds(engine::Object* waitingPanel);

}  // namespace scenes

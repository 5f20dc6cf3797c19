#pragma once
// The menu's entries for the league (mode A, and mode B through its daily gate) and
// for the word puzzle.
#include "engine/Engine.h"

namespace Server {
class LoadSceneManager;
}
namespace Tools {
class PanelManager;
}

namespace scenes {

// Adds the entry strip to the home tab and the league sheet as the panel "League".
void BuildLeagueEntry(engine::Scene& s, engine::Object* home, Server::LoadSceneManager* loader,
                      Tools::PanelManager* panels);

}  // namespace scenes

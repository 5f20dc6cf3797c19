#pragma once
// Pieces the start-up scenes and the menu share: the backdrop and the two
// connection-problem panels with their restart buttons.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "net/DisConnected.h"

namespace scenes {

// The pictures the first screens show (the backdrop, the emblem), as files under the
// assets folder: what a window may decode while it opens.
std::vector<std::string> FirstPictures(const std::string& assetsDir);
// The full-screen backdrop with the game's colours.
engine::Object* Backdrop(engine::Scene& s, const std::string& name);
// The two panels (both hidden) on their own root, above the screen.
TcpClientKit::DisConnected* ConnectionPanels(engine::Scene& s);
// What every scene a player can be in has: the connection panels, and the debug
// console that the server may open (one for the process, made by the first scene).
void SharedOverlays(engine::Scene& s);
// Plays "Blob" for every button tap of the screen while the object lives.
void TapSound(engine::Object* o);

}  // namespace scenes

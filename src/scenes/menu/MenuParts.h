#pragma once
// Builders of the menu's economy parts, each called once from the menu scene.
#include "engine/Engine.h"
#include "engine/Object.h"

namespace Data {
class MainMenuData;
}
namespace Server {
class LoadSceneManager;
}
namespace Tools {
class PanelManager;
}
namespace UI {
class VelTabMenu;
}

namespace scenes::menu {

// The shop tab's sections and slots, the shop manager, the pen shortcut and the
// waiting panels (registered with the screen's panel manager).
void BuildShopTab(engine::Object* shopPanel, UI::VelTabMenu* menu, Tools::PanelManager* panels);

// The fortune wheel page over the menu and the home tab's wheel button.
void BuildWheelPage(engine::Scene& s, engine::Object* home, Server::LoadSceneManager* loader);

// The home tab's pen row and treasure button, and the header's coin box (which
// takes the balance over from the plain counter).
void BuildWallet(engine::Scene& s, engine::Object* home, engine::Object* header,
                 Data::MainMenuData* data);

}  // namespace scenes::menu

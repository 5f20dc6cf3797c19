#pragma once
// The menu's plain entry into mode B (its league gate comes separately).
#include "engine/Object.h"

namespace Server {
class LoadSceneManager;
}

namespace scenes {
void AddModeBEntry(engine::Object* home, Server::LoadSceneManager* loader);
}

/*
 * Empties the shared input history before sending the ExitRoom message.
 */
#include "game/ExitRoom.h"

#include "input/KeyInput.h"
#include "input/Wire.h"

namespace Manager::Game {

void ExitRoom::Awake() {
    UI::Input::KeyInput::InputHistory.clear();
    Wire::Send("ExitRoom");
}

}  // namespace Manager::Game

/*
 * Resets the scene's fields and turns the selected index into a field.
 */
#include "input/InputsManager.h"

#include "input/Input.h"
#include "input/KeyInput.h"

namespace Manager::Game::Input {

void InputsManager::ResetValues() {
    // Clears the shared map whole, including entries whose index matches no field here.
    UI::Input::KeyInput::InputHistory.clear();
    for (auto* i : inputs) i->HardReset();
}

UI::Input::Input* InputsManager::Selected() const {
    if (SelectedInputIndex < 0 || SelectedInputIndex >= static_cast<int>(inputs.size()))
        return nullptr;
    return inputs[SelectedInputIndex];
}

}  // namespace Manager::Game::Input

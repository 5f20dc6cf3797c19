#pragma once
// The ordered answer fields of a scene and which one has focus.
#include <vector>

#include "engine/Component.h"

namespace UI::Input {
class Input;
}
namespace Manager::Game {
class IModeManager;
}

namespace Manager::Game::Input {

class IInputsManager {
  public:
    virtual ~IInputsManager() = default;
    virtual void HighLightPrevInput() = 0;
    virtual void HighLightNextInput() = 0;
    virtual void ResetValues() = 0;
};

class InputsManager : public engine::Component, public IInputsManager {
  public:
    std::vector<UI::Input::Input*> inputs;
    int PreviousSelectedInputIndex = 0;
    int SelectedInputIndex = 0;
    IModeManager* modeManager = nullptr;

    std::string TypeName() const override { return "InputsManager"; }
    bool WantsUpdate() const override { return false; }

    void HighLightPrevInput() override {}
    void HighLightNextInput() override {}
    // Empties the whole input history, then hard-resets every field.
    void ResetValues() final;
    // The focused field, or none when the index is out of range.
    UI::Input::Input* Selected() const;
};

}  // namespace Manager::Game::Input

#pragma once
// The speed mode's answer field, its manager and its keyboard.
#include "game/input/SelfCheckingInput.h"
#include "input/InputKeyboard.h"

namespace UI::Input {

class InputSpeedMode : public SelfCheckingInput {
  public:
    std::string TypeName() const override { return "InputSpeedMode"; }
    // Clears every typed cell by the tap rule; given and hint letters stay.
    void SoftReset() override;
    void LockLetter() override;

  protected:
    std::string AnswerPayload() const override;
    bool TapsIgnoredWhenLocked() const override { return true; }
};

class InputKeyboardSpeedMode : public InputKeyboardNostalojiMode {
  public:
    std::string TypeName() const override { return "InputKeyboardSpeedMode"; }
};

}  // namespace UI::Input

namespace Manager::Game::Input {

class SpeedModeInputsManager : public SelfCheckingInputsManager {
  public:
    std::string TypeName() const override { return "SpeedModeInputsManager"; }
};

}  // namespace Manager::Game::Input

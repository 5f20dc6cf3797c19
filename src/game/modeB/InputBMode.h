#pragma once
// The mode-B answer field (with a backspace), its manager and its keyboard.
#include "game/input/SelfCheckingInput.h"
#include "input/InputKeyboard.h"

namespace UI::Input {

class InputBMode : public SelfCheckingInput {
  public:
    std::string TypeName() const override { return "InputBMode"; }
    // Erases the last typed letter; given and hint letters stay. Nothing is sent.
    void BackSpace();

  protected:
    std::string AnswerPayload() const override;
    bool TapsIgnoredWhenLocked() const override { return false; }
};

class InputKeyboardBMode : public InputKeyboardNostalojiMode {
  public:
    std::string TypeName() const override { return "InputKeyboardBMode"; }
};

}  // namespace UI::Input

namespace Manager::Game::Input {

class BModeInputsManager : public SelfCheckingInputsManager {
  public:
    std::string TypeName() const override { return "BModeInputsManager"; }
    void BackSpace();

  protected:
    void Awake() override;
};

}  // namespace Manager::Game::Input

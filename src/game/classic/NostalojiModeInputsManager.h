#pragma once
// The answer fields of both classic modes: focus moves with wrap-around, the
// backspace key erases the focused field's last typed letter.
#include "input/InputsManager.h"

namespace Manager::Game::Input {

class NostalojiModeInputsManager : public InputsManager {
  public:
    std::string TypeName() const override { return "NostalojiModeInputsManager"; }
    void HighLightPrevInput() override;
    void HighLightNextInput() override;
    void BackSpace();
    // Clipping by masks below this object off (after a round's data) and back on.
    void DisableMaskable() { SetMaskable(false); }
    void EnableMaskable() { SetMaskable(true); }
    bool Maskable() const { return maskable; }

  protected:
    void Awake() override;

  private:
    void Move(int step);
    void SetMaskable(bool on);
    bool maskable = true;
};

}  // namespace Manager::Game::Input

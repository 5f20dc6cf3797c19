#pragma once
// A keyboard skin: letter keys carrying the round's letter pool, focus arrows, and
// the key pictures of its three states. The mode keyboards say where letters go.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Controls.h"

namespace Manager::Game::Input {
class InputsManager;
}

namespace UI::Input {

class KeyInput;

class InputKeyboard : public engine::Component {
  public:
    int Id = 0;
    Manager::Game::Input::InputsManager* inputsManager = nullptr;
    std::vector<engine::Button*> buttons;
    engine::Button* up = nullptr;
    engine::Button* down = nullptr;
    std::string ButtonUp, ButtonDown, ButtonDisable;

    std::string TypeName() const override { return "InputKeyboard"; }
    bool WantsUpdate() const override { return false; }

    bool Enable() const { return enable; }
    void SetEnable(bool on) { enable = on; }

    virtual int PushLetter(int letterIndex) { return -1; }
    virtual void RemoveLetter(int letterIndex) {}

    // Key i shows character i (or string i); keys beyond keep their labels.
    void LoadKeyboardLetters(const std::string& letters);
    void LoadKeyboardLetters(const std::vector<std::string>& letters);
    // The label of key i, as shown.
    std::string Label(int i) const;

  protected:
    void Start() override;

  private:
    bool enable = true;
};

// Writes character letterIndex of the round's letters into the focused field.
class InputKeyboardNostalojiMode : public InputKeyboard {
  public:
    std::string TypeName() const override { return "InputKeyboardNostalojiMode"; }
    int PushLetter(int letterIndex) override;
    void RemoveLetter(int letterIndex) override;
};

}  // namespace UI::Input

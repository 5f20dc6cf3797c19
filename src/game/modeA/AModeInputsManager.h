#pragma once
// The mode-A table's selection: two picks make a pair; a right pair stays marked, a
// wrong one shows red while the keyboard is blocked, and both go to the server.
#include <vector>

#include "engine/Component.h"

namespace Categories {
class CategoryDataAMode;
}
namespace UI::Input {
class InputAMode;
class InputKeyboardAMode;
}  // namespace UI::Input

namespace Manager::Game {
class AModeManager;
class CorrectAnswerSetterAMode;
}  // namespace Manager::Game

namespace Manager::Game::Input {

class AModeInputsManager : public engine::Component {
  public:
    int firstSelected = -1;
    int secondSelected = -1;
    std::vector<UI::Input::InputAMode*> inputs;
    CorrectAnswerSetterAMode* correctAnswerSetter = nullptr;
    AModeManager* modeManager = nullptr;
    std::vector<int> disabledButtons;
    float timeout = 1.5f;

    std::string TypeName() const override { return "AModeInputsManager"; }
    bool WantsUpdate() const override { return false; }

    void LoadGameTable(const Categories::CategoryDataAMode& categoryData);
    void HighLightInput(int index);
    engine::Routine TimeoutKeyboardAndInput(int firstKey, int secondKey);
    void GetCorrectAnswers();

  protected:
    void Awake() override;

  private:
    UI::Input::InputKeyboardAMode* Keyboard() const;
    const Categories::CategoryDataAMode* Round() const;
};

}  // namespace Manager::Game::Input

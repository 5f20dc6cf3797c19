#pragma once
// Keeps the focused answer in view: the first five fields sit at the top of the
// list, the others at the bottom.
#include "engine/Component.h"
#include "engine/Controls.h"

namespace Manager::Game::Input {
class NostalojiModeInputsManager;
}

namespace UI::Input {

class ChangeScrollNostalojiMode : public engine::Component {
  public:
    engine::Scrollbar* scrollbar = nullptr;
    Manager::Game::Input::NostalojiModeInputsManager* inputsManager = nullptr;
    int lastIndex = -1;

    std::string TypeName() const override { return "ChangeScrollNostalojiMode"; }

  protected:
    void FixedUpdate() override;
};

}  // namespace UI::Input

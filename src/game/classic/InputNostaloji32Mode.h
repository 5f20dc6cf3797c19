#pragma once
// The classic-32 answer field: asks the server to validate a field as the player
// leaves it, and shows a confirmed field as correct until it changes.
#include "game/classic/InputNostalojiMode.h"

namespace UI::Input {

class InputNostaloji32Mode : public InputNostalojiMode {
  public:
    std::string TypeName() const override { return "InputNostaloji32Mode"; }
    void Refresh() override;
    void GetFocus() override;
    void AnswerValidated();
};

}  // namespace UI::Input

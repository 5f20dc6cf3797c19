#pragma once
// The classic-32 keyboard: the classic keyboard (shared with the speed and B modes,
// which build on it) under its own name.
#include "input/InputKeyboard.h"

namespace UI::Input {

class InputKeyboardNostaloji32Mode : public InputKeyboardNostalojiMode {
  public:
    std::string TypeName() const override { return "InputKeyboardNostaloji32Mode"; }
};

}  // namespace UI::Input

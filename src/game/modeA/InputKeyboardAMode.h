#pragma once
// Mode A's selection keyboard: one key per card, labelled with the card's word. Keys
// pick cards rather than write letters, so pushing one writes nothing.
#include <vector>

#include "input/InputKeyboard.h"

namespace UI::Input {

class KeyInput;

class InputKeyboardAMode : public InputKeyboard {
  public:
    std::vector<KeyInput*> keyInputs;
    int x = 0;

    std::string TypeName() const override { return "InputKeyboardAMode"; }

    void Select(int index);
    void DeSelectAll();
    void DisableAll();
    void EnableAll();
    void EnableAllUnPushed();
    void DisableButton(int index);
    void EnableButton(int index);
    void DeactiveButton(int index);

  private:
    void SetSkinEnable(bool on);
};

}  // namespace UI::Input

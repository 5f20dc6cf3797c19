#pragma once
// One key of the on-screen keyboard. Plain keys write on every press (the classic
// modes, with a backspace). One-time keys serve once per field, for pools that hold
// exactly the letters needed: the key shows as pressed while its letter sits in the
// focused field and a second press takes the letter back.
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "input/InputHistory.h"

namespace UI::Input {

class InputKeyboard;

class KeyInput : public engine::Component {
  public:
    // Key states follow typing.
    double UpdateDueIn() const override { return kOnOtherFrames; }
    enum class ButtonState { Up = 0, Down = 1, Disable = 2 };

    engine::Image* buttonImage = nullptr;
    int index = 0;
    InputKeyboard* inputKeyboard = nullptr;
    bool oneTimeKey = false;
    int writtenLetterIndex = -1;
    bool addButtonEvent = true;

    static inline InputHistoryMap InputHistory;
    static inline int SelectedIndex = -1;

    std::string TypeName() const override { return "KeyInput"; }

    ButtonState State() const { return state; }
    void SetState(ButtonState s);
    void Push();

  protected:
    void Start() override;
    void FixedUpdate() override;
    bool WantsUpdate() const override { return oneTimeKey; }

  private:
    // The cell this key wrote in the focused field, or -1.
    int CellInFocusedField() const;
    ButtonState state = ButtonState::Up;
};

}  // namespace UI::Input

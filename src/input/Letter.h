#pragma once
// One answer cell: a character on a background whose picture follows its mode.
#include "engine/Component.h"
#include "engine/Graphic.h"

namespace UI::Text {

// The numbers are also the sprite ids of the cell pictures.
enum class Mode { Normal = 1000, Lock = 1001, Hint = 1002, HintLowOpacity = 1003, Correct = 1004 };

class Letter : public engine::Component {
  public:
    engine::Text* text = nullptr;
    engine::Image* image = nullptr;

    std::string TypeName() const override { return "Letter"; }
    bool WantsUpdate() const override { return false; }

    // Exactly one character, or 0 for an empty cell (or a text that is not one character).
    char16_t GetText() const;
    // Ignored while locked; 0 empties the cell.
    void SetText(char16_t c);
    Mode GetMode() const { return mode; }
    void SetMode(Mode m);
    // Switches the background picture off (true) or on; the character stays.
    void SetHide(bool hide);
    void SetFontSize(float size);

  private:
    Mode mode = Mode::Normal;
};

}  // namespace UI::Text

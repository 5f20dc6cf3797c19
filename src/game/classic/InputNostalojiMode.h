#pragma once
// The classic answer field: grows with the answer, shows bought hint letters and
// sends the answer to the server after every change.
#include <string>

#include "engine/Layout.h"
#include "input/Input.h"

namespace UI::Input {

class InputNostalojiMode : public Input {
  public:
    engine::GridLayout* textsGrid = nullptr;
    std::u16string hintInserted;
    // The grid's usable width; the column count follows the cell size.
    float gridWidth = 1000;

    std::string TypeName() const override { return "InputNostalojiMode"; }

    void SetFirstLetter(char16_t c) override;
    std::u16string GetText() const override;
    void SetText(const std::u16string& value) override;
    void HardReset() override;
    int Write(char16_t letter) override;
    void UpdateAnswers();
    void BackSpace();
    bool ShowHint() override;
    void SelectOrClearLetter(int letterIndex) override;
    void Refresh() override;

  protected:
    void Awake() override;
    // One character per cell as the answer text sees it: a faint hint or an empty
    // cell is a space. Positions are cell positions.
    std::u16string CellText() const;
};

}  // namespace UI::Input

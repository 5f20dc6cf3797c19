#pragma once
// The word puzzle's table: its rows, their captions, the selected row, the letter
// pool the keys write from, and the check of a row's word against the table.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "game/jadid/CategoryDataJadidMode.h"

namespace Manager::Game {
class JadidModeManager;
}

namespace UI::Input {

class InputJadid;

class InputRowManager_JadidMode : public engine::Component {
  public:
    std::vector<InputJadid*> inputRows;
    std::vector<engine::Text*> textCaptions;
    Categories::CategoryDataJadidMode categoryData;
    std::vector<std::string> captions;
    std::u16string letters;
    Manager::Game::JadidModeManager* modeManager = nullptr;

    std::string TypeName() const override { return "InputRowManager_JadidMode"; }
    bool WantsUpdate() const override { return false; }

    int SelectedRow() const { return selectedRow; }
    void PrepairGame(const Categories::CategoryDataJadidMode& data);
    void Input(int letterIndex);
    void ChangeFocus(int direction);
    void ChangeFocusTo(int index);
    void HighligthRow();
    bool CheckAnswer(int captionIndex, const std::string& answer);
    std::string Answers() const;
    // Every row of the table solved.
    bool Complete() const;
    void BackSpace();

  protected:
    void Awake() override;

  private:
    int selectedRow = 0;
};

}  // namespace UI::Input

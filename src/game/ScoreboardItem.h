#pragma once
// One row of the score table: a caption, one cell per seat, and the highlight that
// walks down the table when the scores are revealed.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphic.h"

namespace UI::Scoreboard {

class ScoreboardItem : public engine::Component {
  public:
    engine::Text* caption = nullptr;
    std::vector<engine::Text*> answers;
    engine::Image* highlightImage = nullptr;
    bool highlight = false;
    ScoreboardItem* nextItem = nullptr;
    float delayNextShowStep1 = 0.4f;
    float delayNextShowStep2 = 0.3f;

    std::string TypeName() const override { return "ScoreboardItem"; }
    bool WantsUpdate() const override { return false; }

    void SetCaption(const std::string& text) {
        if (caption) caption->SetText(text);
    }
    std::vector<std::string> Answers() const;
    void SetAnswers(const std::vector<std::string>& texts);
    void SetHighlight(bool on);
    // Runs this row's step of the reveal, then hands over to the next row.
    void ToBeDisplayed(ScoreboardItem* prevItem);

  private:
    engine::Routine Step(ScoreboardItem* prevItem);
};

}  // namespace UI::Scoreboard

/*
 * Declares a card that keeps its number in a field but its word only in the caption text, so
 * GetWord returns an empty string when that text is not set.
 */
#pragma once
// One numbered word card of the mode-A table with its selected, wrong and matched
// overlays.
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"

namespace UI::Input {

class InputAMode : public engine::Component {
  public:
    engine::Text* numberText = nullptr;
    engine::Text* captionText = nullptr;
    engine::Image* higthLightImage = nullptr;
    engine::Image* yellowLayer = nullptr;
    engine::Image* redLayer = nullptr;
    engine::Image* greenLayer = nullptr;
    float fadeAfterCorrect = 0.5f;

    std::string TypeName() const override { return "InputAMode"; }
    // No per-frame work is needed here: fadeout spreads over frames as a routine instead.
    bool WantsUpdate() const override { return false; }

    int AnswerIndex() const { return answerIndex; }
    void SetAnswerIndex(int i);
    void SetCaption(const std::string& word);
    std::string GetWord() const;

    void SelectAnswer();
    void DeselectAnswer();
    void CorrectAnswer();
    void WrongAnswer();
    void HigthLightAnswer();
    void HigthLightQuestion();
    void DeHigthLight();
    engine::Routine fadeout();

  private:
    // Switches all three overlays at once; a null one is skipped.
    void Layers(bool yellow, bool red, bool green);
    int answerIndex = 0;
};

}  // namespace UI::Input

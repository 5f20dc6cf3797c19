#pragma once
// The right pairs of a mode-A round: a label with the two card numbers for each pair
// found, flashing as it appears, and the end panel's list of pairs.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphic.h"

namespace Manager::Game {

class CorrectAnswerAMode : public engine::Component {
  public:
    engine::Text* firstNumber = nullptr;
    engine::Text* secondNumber = nullptr;
    engine::Image* labelToFade = nullptr;
    float speedToFade = 2;

    std::string TypeName() const override { return "CorrectAnswerAMode"; }
    // Shows the two 1-based card numbers and starts the flash.
    void Set(int first, int second);

  protected:
    void Update() override;

  private:
    float a = 0;
};

class CorrectAnswerSetterAMode : public engine::Component {
  public:
    std::vector<CorrectAnswerAMode*> correctAnswerAModes;
    int index = 0;
    std::vector<engine::Text*> questions, answers, questionsNumbers, answersNumbers;
    int indexForQA = 0;

    std::string TypeName() const override { return "CorrectAnswerSetterAMode"; }
    bool WantsUpdate() const override { return false; }

    void SetNewAnswer(int firstAnswer, int SecondAnswer);
    void SetNewCorrectAnswerForEndLevel(const std::string& question, const std::string& answer,
                                        int index1, int index2);

  protected:
    void Start() override {
        index = 0;
        indexForQA = 0;
    }
};

}  // namespace Manager::Game

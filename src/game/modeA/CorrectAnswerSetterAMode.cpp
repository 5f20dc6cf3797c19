/*
 * Fills a round's two lists of right pairs: SetNewAnswer takes the next flashing label for a pair
 * found, and SetNewCorrectAnswerForEndLevel writes the next line of the end panel. Each list has
 * its own running index, reset in Start, so the order of calls is the order shown.
 */
#include "game/modeA/CorrectAnswerSetterAMode.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/Time.h"

namespace Manager::Game {

void CorrectAnswerAMode::Set(int first, int second) {
    gameObject().SetActive(true);
    if (firstNumber) firstNumber->SetText(std::to_string(first));
    if (secondNumber) secondNumber->SetText(std::to_string(second));
    a = labelToFade ? labelToFade->Alpha() * 100 : 0;
}

void CorrectAnswerAMode::Update() {
    if (!labelToFade || a < 10) return;
    // Eases a, the alpha in percent, towards 0: with speedToFade 2 and a 0.1 s frame, 100 becomes
    // 80, then 64. The min keeps a long frame from overshooting below 0, and under 10 the label
    // goes fully clear.
    a = a + (0 - a) * std::min(1.0f, static_cast<float>(engine::Time::deltaTime()) * speedToFade);
    if (a < 10)
        labelToFade->SetColor({1, 1, 1, 0});
    else
        labelToFade->SetColor({1, 1, 1, a / 100});
}

void CorrectAnswerSetterAMode::SetNewAnswer(int firstAnswer, int SecondAnswer) {
    if (index < 0 || index >= static_cast<int>(correctAnswerAModes.size())) return;
    if (auto* label = correctAnswerAModes[index]) label->Set(firstAnswer, SecondAnswer);
    ++index;
}

void CorrectAnswerSetterAMode::SetNewCorrectAnswerForEndLevel(const std::string& question,
                                                              const std::string& answer, int index1,
                                                              int index2) {
    const auto line = static_cast<std::size_t>(indexForQA);
    auto put = [line](std::vector<engine::Text*>& texts, const std::string& s) {
        if (line < texts.size() && texts[line]) texts[line]->SetText(s);
    };
    put(questions, question);
    put(answers, answer);
    put(questionsNumbers, std::to_string(index1));
    put(answersNumbers, std::to_string(index2));
    ++indexForQA;
}

}  // namespace Manager::Game

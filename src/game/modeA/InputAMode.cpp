/*
 * Drives a word card's look by switching overlays: selecting, deselecting, matching and a wrong
 * choice all go through Layers, which sets the three overlays together so that no more than one is
 * on. The highlight image is separate and is shown or hidden by its alpha alone.
 */
#include "game/modeA/InputAMode.h"

#include <algorithm>

#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"

namespace UI::Input {

void InputAMode::SetAnswerIndex(int i) {
    answerIndex = i;
    if (numberText) numberText->SetText(std::to_string(i));
}

void InputAMode::SetCaption(const std::string& word) {
    if (captionText) captionText->SetText(word);
}

std::string InputAMode::GetWord() const {
    return captionText ? captionText->GetText() : std::string();
}

void InputAMode::Layers(bool yellow, bool red, bool green) {
    auto show = [](engine::Image* img, bool on) {
        if (img) img->gameObject().SetActive(on);
    };
    show(yellowLayer, yellow);
    show(redLayer, red);
    show(greenLayer, green);
}

void InputAMode::SelectAnswer() {
    Layers(true, false, false);
}

void InputAMode::DeselectAnswer() {
    Layers(false, false, false);
}

void InputAMode::CorrectAnswer() {
    // Dims the whole card through its CanvasGroup; without that component only the green overlay
    // marks the match.
    if (auto* cg = gameObject().GetComponent<engine::CanvasGroup>()) cg->SetAlpha(fadeAfterCorrect);
    Layers(false, false, true);
}

void InputAMode::WrongAnswer() {
    Layers(false, true, false);
}

void InputAMode::HigthLightAnswer() {
    engine::Log::Info("HigthLightAnswer");
    if (higthLightImage) higthLightImage->SetColor({1, 1, 1, 1});
}

void InputAMode::HigthLightQuestion() {
    engine::Log::Info("HigthLightQuestion");
    if (higthLightImage) higthLightImage->SetColor({1, 1, 1, 1});
}

void InputAMode::DeHigthLight() {
    if (higthLightImage) higthLightImage->SetColor({1, 1, 1, 0});
}

engine::Routine InputAMode::fadeout() {
    if (!redLayer) co_return;
    // The overlay keeps its own red; only how much of it shows fades.
    float a = 0.85f;
    redLayer->SetAlpha(a);
    while (a > 0) {
        co_await engine::NextFrame{};
        // Falls by 0.3 a second whatever the frame rate, so 0.85 takes about 2.8 seconds; max
        // stops it at exactly 0, which ends the loop.
        a = std::max(0.0f, a - 0.3f * static_cast<float>(engine::Time::deltaTime()));
        redLayer->SetAlpha(a);
    }
}

}  // namespace UI::Input

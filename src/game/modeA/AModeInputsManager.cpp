/*
 * Turns taps on cards into pairs and marks each pair right or wrong against the round's partner
 * list. HighLightInput keeps the first pick in firstSelected until a second one settles the pair,
 * then sends both to the server and clears the selection. A wrong pair goes on in
 * TimeoutKeyboardAndInput, which blocks the keyboard for a while. Found cards are gathered in
 * disabledButtons, so that this routine can tell them apart when it restores the rest.
 */
#include "game/modeA/AModeInputsManager.h"

#include <algorithm>

#include "engine/Log.h"
#include "game/modeA/AModeManager.h"
#include "game/modeA/CorrectAnswerSetterAMode.h"
#include "game/modeA/InputAMode.h"
#include "game/modeA/InputKeyboardAMode.h"
#include "input/KeyboardManager.h"
#include "input/Wire.h"

namespace Manager::Game::Input {

void AModeInputsManager::Awake() {
    RegisterAction("HighLightInput",
                   std::function<void(int)>([this](int i) { HighLightInput(i); }));
}

// Null when there is no keyboard manager or another kind of keyboard is selected, so callers test
// it and the cards work without it.
UI::Input::InputKeyboardAMode* AModeInputsManager::Keyboard() const {
    auto* km = KeyboardManager::Instance;
    return km ? dynamic_cast<UI::Input::InputKeyboardAMode*>(km->GetSelected()) : nullptr;
}

// Points into the mode manager's own data and is null until a round is there.
const Categories::CategoryDataAMode* AModeInputsManager::Round() const {
    return modeManager && modeManager->HaveRound() ? &modeManager->CategoryData : nullptr;
}

void AModeInputsManager::LoadGameTable(const Categories::CategoryDataAMode& categoryData) {
    const auto& words = categoryData.Words();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (!inputs[i]) continue;
        // Cards are numbered from 1 for display, while the selection and the partner list count
        // from 0.
        inputs[i]->SetAnswerIndex(static_cast<int>(i) + 1);
        inputs[i]->SetCaption(i < words.size() ? words[i] : std::string());
        // Cards beyond the round's table stay out of sight.
        inputs[i]->gameObject().SetActive(i < words.size());
    }
}

void AModeInputsManager::HighLightInput(int index) {
    const auto* round = Round();
    if (!round || index < 0 || index >= static_cast<int>(round->Words().size()) ||
        index >= static_cast<int>(inputs.size()))
        return;
    auto* kb = Keyboard();
    if (firstSelected == -1) {
        inputs[index]->SelectAnswer();
        firstSelected = index;
        if (kb) kb->Select(index);
        // Leaves before the DeSelectAll at the end, which would wipe the key just selected.
        return;
    }
    if (secondSelected != -1) return;
    // A second tap on the same card takes the pick back, and nothing is sent.
    if (index == firstSelected) {
        firstSelected = -1;
        inputs[index]->DeselectAnswer();
    } else {
        inputs[index]->SelectAnswer();
        inputs[index]->HigthLightAnswer();
        secondSelected = index;
        if (kb) kb->Select(index);
        // AnswerIndex gives the partner's index: if entry 2 holds 7, picking 2 and then 7 is
        // right, and the answer list receives 3 and 8.
        if (secondSelected == round->AnswerIndex()[firstSelected]) {
            inputs[firstSelected]->CorrectAnswer();
            inputs[secondSelected]->CorrectAnswer();
            inputs[secondSelected]->DeHigthLight();
            engine::Log::Info("true selected");
            if (kb) {
                kb->DeactiveButton(firstSelected);
                kb->DeactiveButton(secondSelected);
            }
            disabledButtons.push_back(firstSelected);
            disabledButtons.push_back(secondSelected);
            if (correctAnswerSetter)
                correctAnswerSetter->SetNewAnswer(firstSelected + 1, secondSelected + 1);
        } else {
            engine::Log::Info("wrong selected");
            // The routine gets the two indices by value, so resetting the selection below does not
            // disturb it during its wait.
            StartRoutine(TimeoutKeyboardAndInput(firstSelected, secondSelected));
        }
        // Sent for right and wrong pairs alike, and before the reset, which would turn both
        // numbers into -1.
        Wire::Send("UpdateAnswer", "{\"firstSelected\":" + std::to_string(firstSelected) +
                                       ",\"secondSelected\":" + std::to_string(secondSelected) +
                                       "}");
        firstSelected = -1;
        secondSelected = -1;
    }
    if (kb) kb->DeSelectAll();
}

engine::Routine AModeInputsManager::TimeoutKeyboardAndInput(int firstKey, int secondKey) {
    for (int k : {firstKey, secondKey}) {
        inputs[k]->WrongAnswer();
        inputs[k]->StartRoutine(inputs[k]->fadeout());
    }
    if (auto* kb = Keyboard()) kb->DisableAll();
    co_await engine::Seconds{timeout};
    // The keyboard is looked up again because another one may have been selected during the wait.
    if (auto* kb = Keyboard()) {
        kb->EnableAll();
        // EnableAll also opens the keys of pairs already found, so these are closed again one by
        // one.
        for (int d : disabledButtons) kb->DisableButton(d);
    }
    for (int k : {firstKey, secondKey}) {
        inputs[k]->DeHigthLight();
        // A pair found meanwhile keeps its green.
        if (std::find(disabledButtons.begin(), disabledButtons.end(), k) == disabledButtons.end())
            inputs[k]->DeselectAnswer();
    }
    if (auto* kb = Keyboard()) kb->DeSelectAll();
}

void AModeInputsManager::GetCorrectAnswers() {
    const auto* round = Round();
    if (!round || !correctAnswerSetter) return;
    const auto& partner = round->AnswerIndex();
    const auto& words = round->Words();
    // Looks at no more than the first ten entries, and k stays below n so that a partner outside
    // that range is skipped.
    const int n = std::min<int>(10, static_cast<int>(partner.size()));
    int found = 0;
    for (int i = 0; i < n && found < 3; ++i)
        for (int k = 0; k < n && found < 3; ++k)
            // Each pair once: its reverse would be the same line again.
            if (i < k && k == partner[i]) {
                correctAnswerSetter->SetNewCorrectAnswerForEndLevel(words[i], words[k], i + 1,
                                                                    k + 1);
                ++found;
            }
}

}  // namespace Manager::Game::Input

/*
 * Sets up a speed round from its payload. GameData parses the round, resets the key history and
 * the keys, prepares the input fields, loads the keyboard letters and focuses the first field.
 * PlaceHelps then turns each help's index into a field and a cell, where the letter is written and
 * locked. LockInput acts on the selected field alone.
 */
#include "game/SpeedFormatModeManager.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "input/InputKeyboard.h"
#include "input/InputsManager.h"
#include "input/KeyInput.h"
#include "input/KeyboardManager.h"
#include "input/Utf16.h"

namespace Manager::Game {

using UI::Text::Mode;

// Treats the words as laid end to end, with offset as the start of word j. With lengths 3 and 4, a
// help at 5 misses 0 to 2, falls within 3 to 6 and gives {1, 2}. One at 7, or a negative one,
// keeps {-1, -1}. Results stand in the order of the helps.
std::vector<std::pair<int, int>> SpeedFormatModeManager::PlaceHelps(
    const std::vector<int>& lengths, const std::vector<Categories::HelpData>& helps) {
    std::vector<std::pair<int, int>> at(helps.size(), {-1, -1});
    int offset = 0;
    for (int j = 0; j < static_cast<int>(lengths.size()); ++j) {
        for (std::size_t h = 0; h < helps.size(); ++h) {
            if (at[h].first >= 0) continue;
            const int i = helps[h].IndexOf;
            if (i >= offset && i < offset + lengths[j]) at[h] = {j, i - offset};
        }
        offset += lengths[j];
    }
    return at;
}

void SpeedFormatModeManager::GameData(const std::string& s) {
    // Read whole before anything changes: a bad payload leaves the screen as it was.
    auto round = Categories::CategoryDataSpeedMode::Parse(s);
    CategoryData = std::move(round);
    haveRound = true;
    // The history is process-wide: a match left through the exit box leaves its pairs
    // behind, and they would show this round's keys as used.
    UI::Input::KeyInput::InputHistory.clear();
    if (auto* km = KeyboardManager::Instance)
        for (auto& skin : km->keyboards)
            for (auto* b : skin.Value ? skin.Value->buttons : std::vector<engine::Button*>{})
                if (auto* key = b->gameObject().GetComponent<UI::Input::KeyInput>()) {
                    key->writtenLetterIndex = -1;
                    key->SetState(UI::Input::KeyInput::ButtonState::Up);
                }

    // Covers every category, even one without a field, because the help offsets count through all
    // the words of the round.
    std::vector<int> lengths;
    for (std::size_t i = 0; i < CategoryData.Count(); ++i)
        lengths.push_back(static_cast<int>(CategoryData.FirstWord(i).size()));
    if (inputsManager) {
        auto& inputs = inputsManager->inputs;
        if (CategoryData.Count() > inputs.size())
            engine::Log::Warning("the round has " + std::to_string(CategoryData.Count()) +
                                 " categories for " + std::to_string(inputs.size()) + " fields");
        for (std::size_t i = 0; i < CategoryData.Count() && i < inputs.size(); ++i) {
            inputs[i]->SetCaption(CategoryData[i].Caption());
            // Other kinds of input are left at the length they have.
            if (auto* f = dynamic_cast<UI::Input::SelfCheckingInput*>(inputs[i]))
                f->SetLength(lengths[i]);
            inputs[i]->SetFirstLetter(CategoryData.FirstWord(i)[0]);
        }
    }
    if (auto* km = KeyboardManager::Instance)
        if (auto* kb = km->GetSelected()) kb->LoadKeyboardLetters(CategoryData.KeyboardLetters);
    if (inputsManager && !inputsManager->inputs.empty()) inputsManager->inputs[0]->GetFocus();

    const auto at = PlaceHelps(lengths, CategoryData.HelpsList);
    for (std::size_t h = 0; h < at.size(); ++h) {
        const auto [field, cell] = at[h];
        if (field < 0) {
            engine::Log::Warning("help " + std::to_string(h) + " at " +
                                 std::to_string(CategoryData.HelpsList[h].IndexOf) +
                                 " lies past the last letter; not placed");
            continue;
        }
        // A help may fall in a category without a field, or below in a cell its field lacks; it is
        // then skipped without a log line.
        if (!inputsManager || field >= static_cast<int>(inputsManager->inputs.size())) continue;
        auto& letters = inputsManager->inputs[field]->letters;
        if (cell >= static_cast<int>(letters.size())) continue;
        letters[cell]->SetText(CategoryData.HelpsList[h].Letter);
        letters[cell]->SetMode(Mode::Lock);
    }
}

void SpeedFormatModeManager::LockInput() {
    // The cast gives null for a missing manager, no selection or another kind of input, and the
    // call then does nothing.
    if (auto* f = dynamic_cast<UI::Input::SelfCheckingInput*>(
            inputsManager ? inputsManager->Selected() : nullptr))
        f->LockLetter();
}

}  // namespace Manager::Game

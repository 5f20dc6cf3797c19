/*
 * Runs an answer field that tests itself against the round's accepted words after each written or
 * hinted letter, and moves focus among such fields. A key press goes through Write to CheckAnswer,
 * which on a match asks the mode manager to lock, sends the payload and tells the inputs manager
 * to move on. That move soft-resets the field being left unless it is locked, so the lock request
 * has to come first. Cell edits also maintain KeyInput::InputHistory, which is keyed by field
 * index.
 */
#include "game/input/SelfCheckingInput.h"

#include <algorithm>

#include "engine/Controls.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "game/CategoryDataSpeedMode.h"
#include "input/IModeManager.h"
#include "input/InputsManager.h"
#include "input/KeyInput.h"
#include "input/Utf16.h"
#include "input/Wire.h"

namespace UI::Input {

using UI::Text::Mode;

void SelfCheckingInput::Awake() {
    for (int i = 0; i < static_cast<int>(letters.size()); ++i)
        if (auto* b = letters[i]->gameObject().GetComponent<engine::Button>())
            b->onClick.Add([this, i] { SelectOrClearLetter(i); });
}

void SelfCheckingInput::SetLength(int value) {
    // Cells past value are left as they are, not hidden.
    for (int i = 0; i < value; ++i) {
        if (i >= static_cast<int>(letters.size())) {
            engine::Log::Error("field " + std::to_string(index) + " has no cell " +
                               std::to_string(i) + " for a word of " + std::to_string(value) +
                               " letters");
            continue;
        }
        letters[i]->gameObject().SetActive(true);
        letters[i]->SetText(0);
    }
    // Holds the full value even when cells ran out, so ShowHint caps it with the number of cells.
    maxLength = value;
}

int SelfCheckingInput::Write(char16_t letter) {
    const int written = Input::Write(letter);
    CheckAnswer();
    return written;
}

void SelfCheckingInput::CheckAnswer() {
    // A solved field has been sent once; a key pressed on it later changes nothing.
    if (locked || !modeManager) return;
    const auto* round =
        dynamic_cast<const Categories::CategoryDataSpeedMode*>(modeManager->GetCategoryData());
    if (!round || index >= round->Count()) return;
    if (!round->Contain((*round)[index].Caption(), ToUtf8(RealText()))) return;
    if (auto* lock = dynamic_cast<Manager::Game::ILockInput*>(modeManager)) lock->LockInput();
    Manager::Game::Wire::Send("UpdateAnswer", AnswerPayload());
    if (auto* m = Manager()) m->HighLightNextInput();
}

// Fills the first free normal cell from the word FirstWord returns. False means nothing was
// placed: no speed-format round, no free cell, or a free cell past the word's end, such as cell 3
// for a three-letter word.
bool SelfCheckingInput::ShowHint() {
    const auto* round =
        modeManager
            ? dynamic_cast<const Categories::CategoryDataSpeedMode*>(modeManager->GetCategoryData())
            : nullptr;
    if (!round) return false;
    const std::u16string word = round->FirstWord(index);
    const int n = std::min<int>(maxLength, static_cast<int>(letters.size()));
    int cell = -1;
    for (int i = 0; i < n; ++i)
        if (letters[i]->GetMode() == Mode::Normal && Free(i)) {
            cell = i;
            break;
        }
    if (cell < 0 || cell >= static_cast<int>(word.size())) return false;
    letters[cell]->SetMode(Mode::Hint);
    letters[cell]->SetText(word[cell]);
    const std::u16string keys = ToUtf16(round->KeyboardLetters);
    const auto key = keys.find(word[cell]);
    // Pairs the cell with the letter's first position in KeyboardLetters, or -1 when the letter is
    // not there.
    KeyInput::InputHistory[index].emplace_back(
        cell, key == std::u16string::npos ? -1 : static_cast<int>(key));
    // The hint bypasses Write and may complete the word, so the check is repeated here.
    CheckAnswer();
    return true;
}

void SelfCheckingInput::GetFocus() {
    if (locked) return;
    Input::GetFocus();
}

// A tap on an unfocused field only moves the focus; a tap on the focused one clears the cell.
void SelfCheckingInput::SelectOrClearLetter(int letterIndex) {
    if (locked && TapsIgnoredWhenLocked()) return;
    if (auto* m = Manager(); m && m->SelectedInputIndex != index) {
        m->SelectedInputIndex = index;
        GetFocus();
        return;
    }
    ClearCell(letterIndex);
}

void SelfCheckingInput::ClearCell(int letterIndex) {
    if (letterIndex < 0 || letterIndex >= static_cast<int>(letters.size())) return;
    const Mode m = letters[letterIndex]->GetMode();
    if (m == Mode::Lock || m == Mode::Hint) return;
    std::u16string t = GetText();
    if (letterIndex >= static_cast<int>(t.size())) return;
    // A space keeps the later letters in their cells; erasing the character would shift them.
    t[letterIndex] = u' ';
    SetText(t);
    if (auto it = KeyInput::InputHistory.find(index); it != KeyInput::InputHistory.end())
        std::erase_if(it->second, [&](auto& p) { return p.first == letterIndex; });
}

// Takes the longest accepted length; with none set, maxLength keeps its earlier value.
void SelfCheckingInput::RefreshMaxLength() {
    for (int n = 7; n >= 2; --n)
        if (Len(n)) {
            maxLength = n;
            return;
        }
}

int SelfCheckingInput::GetLengths() const {
    int v = 0;
    // Ascending order puts the shortest length first: 3 and 5 give 3, then 3 * 10 + 5 = 35. No
    // lengths give 0.
    for (int n = 2; n <= 7; ++n)
        if (Len(n)) v = v * 10 + n;
    return v;
}

void SelfCheckingInput::Refresh() {
    RefreshMaxLength();
    const std::string digits = std::to_string(GetLengths());
    // One digit means a single length or none, so there is nothing to separate.
    if (digits.size() < 2) return;
    // A marker after each shorter accepted length: placed where the cell of that
    // position sits, between it and the one before.
    for (std::size_t k = 0; k + 1 < digits.size() && k < plusImages.size(); ++k) {
        // For 35 only the 3 is used, putting the marker midway between cells 2 and 3.
        const int at = digits[k] - '0';
        if (!plusImages[k] || at <= 0 || at >= static_cast<int>(letters.size())) continue;
        auto& before = letters[at - 1]->gameObject();
        auto& after = letters[at]->gameObject();
        const engine::Vec2 a = before.AnchoredPosition(), b = after.AnchoredPosition();
        auto& marker = plusImages[k]->gameObject();
        marker.SetAnchoredPosition({(a.x + b.x) / 2, (a.y + b.y) / 2});
        marker.SetActive(true);
    }
}

void SelfCheckingInput::LockLetter() {
    for (auto* l : letters) l->SetMode(Mode::Lock);
    // No code in this class sets it back to false.
    locked = true;
    if (background) background->SetColor({0.86f, 0.96f, 0.86f, 1});
}

}  // namespace UI::Input

namespace Manager::Game::Input {

void SelfCheckingInputsManager::Awake() {
    RegisterAction("HighLightNextInput", std::function<void()>([this] { HighLightNextInput(); }));
    RegisterAction("HighLightPrevInput", std::function<void()>([this] { HighLightPrevInput(); }));
}

void SelfCheckingInputsManager::CheckUnCompletedInput(int i) {
    if (i < 0 || i >= static_cast<int>(inputs.size())) return;
    auto* f = dynamic_cast<UI::Input::SelfCheckingInput*>(inputs[i]);
    if (f && !f->Locked()) f->SoftReset();
}

void SelfCheckingInputsManager::Move(int step) {
    const int n = static_cast<int>(inputs.size());
    if (n == 0) return;
    CheckUnCompletedInput(SelectedInputIndex);
    // Adding n handles C++'s negative remainder: with five fields, -1 becomes 4.
    auto wrap = [n](int i) { return ((i % n) + n) % n; };
    auto locked = [&](int i) {
        auto* f = dynamic_cast<UI::Input::SelfCheckingInput*>(inputs[i]);
        return f && f->Locked();
    };
    int i = wrap(SelectedInputIndex + step);
    // At most n steps, so the loop ends even when every field is locked; GetFocus then does
    // nothing on the locked field reached.
    for (int k = 0; k < n && locked(i); ++k) i = wrap(i + step);
    SelectedInputIndex = i;
    inputs[i]->GetFocus();
}

}  // namespace Manager::Game::Input

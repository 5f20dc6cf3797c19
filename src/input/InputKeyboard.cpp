/*
 * Puts the round's letters on the keys of a keyboard skin and turns a key press into a letter in
 * the focused answer field. A key's index is also its letter's position in the pool, so labels and
 * PushLetter must follow the same order.
 */
#include "input/InputKeyboard.h"

#include "engine/Graphic.h"
#include "engine/Object.h"
#include "input/CategoryData.h"
#include "input/GameUi.h"
#include "input/IModeManager.h"
#include "input/Input.h"
#include "input/InputsManager.h"
#include "input/Utf16.h"

namespace UI::Input {

using Manager::Game::GameUi;

namespace {
engine::Text* LabelOf(engine::Button* b) {
    return b ? b->gameObject().GetComponentInChildren<engine::Text>() : nullptr;
}
}  // namespace

// The text is split into UTF-16 units, the same units PushLetter indexes, so key i shows what it
// will write.
void InputKeyboard::LoadKeyboardLetters(const std::string& letters) {
    const std::u16string s = ToUtf16(letters);
    for (std::size_t i = 0; i < s.size() && i < buttons.size(); ++i)
        if (auto* t = LabelOf(buttons[i])) t->SetText(ToUtf8(s[i]));
}

void InputKeyboard::LoadKeyboardLetters(const std::vector<std::string>& letters) {
    for (std::size_t i = 0; i < letters.size() && i < buttons.size(); ++i)
        if (auto* t = LabelOf(buttons[i])) t->SetText(letters[i]);
}

std::string InputKeyboard::Label(int i) const {
    if (i < 0 || i >= static_cast<int>(buttons.size())) return {};
    auto* t = LabelOf(buttons[i]);
    return t ? t->GetText() : std::string();
}

void InputKeyboard::Start() {
    // Skins share the scene's arrow buttons: only the skin on screen answers them.
    if (up)
        up->onClick.Add([this] {
            if (!gameObject().ActiveInHierarchy()) return;
            if (inputsManager) inputsManager->HighLightPrevInput();
            GameUi::PlaySfx(GameUi::KeyDownSound());
        });
    if (down)
        down->onClick.Add([this] {
            if (!gameObject().ActiveInHierarchy()) return;
            if (inputsManager) inputsManager->HighLightNextInput();
            GameUi::PlaySfx(GameUi::KeyDownSound());
        });
}

// Returns the cell that was written, or -1 when there is no round, no focused field, no such
// letter or no free cell.
int InputKeyboardNostalojiMode::PushLetter(int letterIndex) {
    if (!inputsManager || !inputsManager->modeManager) return -1;
    const auto* round = inputsManager->modeManager->GetCategoryData();
    if (!round) return -1;
    const std::u16string letters = ToUtf16(round->KeyboardLetters);
    if (letterIndex < 0 || letterIndex >= static_cast<int>(letters.size())) return -1;
    auto* field = inputsManager->Selected();
    return field ? field->Write(letters[letterIndex]) : -1;
}

// Here letterIndex is a cell position, not a key index: KeyInput::Push passes the cell it found in
// the history, and erases the history pair itself.
void InputKeyboardNostalojiMode::RemoveLetter(int letterIndex) {
    if (!inputsManager) return;
    if (auto* field = inputsManager->Selected()) field->Remove(letterIndex);
}

}  // namespace UI::Input

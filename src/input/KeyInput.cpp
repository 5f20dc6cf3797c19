#include "input/KeyInput.h"

#include "engine/Controls.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "input/GameUi.h"
#include "input/InputKeyboard.h"
#include "input/InputsManager.h"
#include "input/KeyboardManager.h"

namespace UI::Input {

using Manager::Game::GameUi;

void KeyInput::SetState(ButtonState s) {
    state = s;
    if (!buttonImage) return;
    InputKeyboard* skin = inputKeyboard;
    if (auto* km = Manager::Game::KeyboardManager::Instance)
        if (auto* selected = km->GetSelected()) skin = selected;
    if (!skin) return;
    const std::string& picture = s == ButtonState::Up     ? skin->ButtonUp
                                 : s == ButtonState::Down ? skin->ButtonDown
                                                          : skin->ButtonDisable;
    if (!picture.empty()) buttonImage->SetPicture(picture);
}

int KeyInput::CellInFocusedField() const {
    auto* im = inputKeyboard ? inputKeyboard->inputsManager : nullptr;
    if (!im) return -1;
    auto it = InputHistory.find(im->SelectedInputIndex);
    if (it == InputHistory.end()) return -1;
    int cell = -1;
    for (auto& [pos, key] : it->second)
        if (key == index) cell = pos;
    return cell;
}

void KeyInput::Push() {
    if (!inputKeyboard) return;
    if (oneTimeKey) {
        // The history decides, not the picture: the picture follows it a tick later, and
        // at a new round the history is empty while last round's picture still shows.
        const int cell = CellInFocusedField();
        if (cell != -1) {
            inputKeyboard->RemoveLetter(cell);
            // Only the focused field's pairs: the same key may still hold a letter elsewhere.
            auto it = InputHistory.find(inputKeyboard->inputsManager->SelectedInputIndex);
            std::erase_if(it->second, [&](auto& p) { return p.second == index; });
            writtenLetterIndex = -1;
            GameUi::PlaySfx(GameUi::KeyUpSound());
            return;
        }
    }
    SelectedIndex = index;
    writtenLetterIndex = inputKeyboard->PushLetter(index);
    GameUi::PlaySfx(GameUi::KeyDownSound());
}

void KeyInput::Start() {
    if (!addButtonEvent) return;
    if (auto* b = gameObject().GetComponent<engine::Button>()) b->onClick.Add([this] { Push(); });
}

void KeyInput::FixedUpdate() {
    if (!oneTimeKey || !inputKeyboard) return;
    InputKeyboard* skin = inputKeyboard;
    if (auto* km = Manager::Game::KeyboardManager::Instance)
        if (auto* selected = km->GetSelected()) skin = selected;
    // An empty history (a new round) frees every key.
    if (!skin->Enable() || !inputKeyboard->inputsManager) return;
    const int focused = inputKeyboard->inputsManager->SelectedInputIndex;
    ButtonState s = ButtonState::Up;
    if (auto it = InputHistory.find(focused); it != InputHistory.end())
        for (auto& p : it->second)
            if (p.second == index) s = ButtonState::Down;
    if (s != state) SetState(s);
}

}  // namespace UI::Input

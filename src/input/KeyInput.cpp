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

void KeyInput::Push() {
    if (!inputKeyboard) return;
    if (oneTimeKey && state == ButtonState::Down) {
        // The cell to take back is the one this key wrote in the focused field; the last
        // cell it wrote anywhere may belong to another field.
        int cell = writtenLetterIndex;
        if (auto* im = inputKeyboard->inputsManager) {
            auto it = InputHistory.find(im->SelectedInputIndex);
            if (it != InputHistory.end())
                for (auto& [pos, key] : it->second)
                    if (key == index) cell = pos;
        }
        if (cell == -1) {
            engine::Log::Info("invalid index");
            return;
        }
        inputKeyboard->RemoveLetter(cell);
        // Only the focused field's pairs: the same key may still hold a letter elsewhere.
        if (auto* im = inputKeyboard->inputsManager) {
            auto it = InputHistory.find(im->SelectedInputIndex);
            if (it != InputHistory.end())
                std::erase_if(it->second, [&](auto& p) { return p.second == index; });
        }
        writtenLetterIndex = -1;
        GameUi::PlaySfx(GameUi::KeyUpSound());
        return;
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
    if (!skin->Enable() || InputHistory.empty() || !inputKeyboard->inputsManager) return;
    const int focused = inputKeyboard->inputsManager->SelectedInputIndex;
    ButtonState s = ButtonState::Up;
    if (auto it = InputHistory.find(focused); it != InputHistory.end())
        for (auto& p : it->second)
            if (p.second == index) s = ButtonState::Down;
    if (s != state) SetState(s);
}

}  // namespace UI::Input

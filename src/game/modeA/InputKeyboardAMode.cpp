/*
 * Switches the card keys between usable and not, one at a time or all together. Three separate
 * settings are combined: the key's Up or Down state, the button's enabled flag and its
 * interactable flag. DisableAll, EnableAll and EnableAllUnPushed also pass through SetSkinEnable,
 * while the single-key methods touch one key and ignore an index out of range.
 */
#include "game/modeA/InputKeyboardAMode.h"

#include "engine/Object.h"
#include "input/KeyInput.h"
#include "input/KeyboardManager.h"

namespace UI::Input {

namespace {
engine::Button* ButtonOf(KeyInput* k) {
    return k ? k->gameObject().GetComponent<engine::Button>() : nullptr;
}
}  // namespace

void InputKeyboardAMode::SetSkinEnable(bool on) {
    // The keyboard chosen in KeyboardManager is the one switched; this one stands in when there is
    // no manager or no selection.
    InputKeyboard* skin = this;
    if (auto* km = Manager::Game::KeyboardManager::Instance)
        if (auto* selected = km->GetSelected()) skin = selected;
    skin->SetEnable(on);
}

void InputKeyboardAMode::Select(int index) {
    if (index >= 0 && index < static_cast<int>(keyInputs.size()) && keyInputs[index])
        keyInputs[index]->SetState(KeyInput::ButtonState::Down);
    // DisableAll and EnableAll change interactable only for indices below x, so until a first
    // Select, with x still 0, they leave that flag alone.
    x = static_cast<int>(keyInputs.size());
}

void InputKeyboardAMode::DeSelectAll() {
    // A key made non-interactable by DisableButton keeps its state; the others come back up.
    for (auto* k : keyInputs)
        if (auto* b = ButtonOf(k); b && b->Interactable()) k->SetState(KeyInput::ButtonState::Up);
}

void InputKeyboardAMode::DisableAll() {
    for (std::size_t i = 0; i < keyInputs.size(); ++i) {
        auto* k = keyInputs[i];
        if (!k) continue;
        k->SetState(KeyInput::ButtonState::Down);
        if (auto* b = ButtonOf(k)) {
            b->SetEnabled(false);
            if (static_cast<int>(i) < x) b->SetInteractable(false);
        }
    }
    SetSkinEnable(false);
}

void InputKeyboardAMode::EnableAll() {
    for (std::size_t i = 0; i < keyInputs.size(); ++i) {
        auto* k = keyInputs[i];
        if (!k) continue;
        k->SetState(KeyInput::ButtonState::Up);
        if (auto* b = ButtonOf(k)) {
            b->SetEnabled(true);
            if (static_cast<int>(i) < x) b->SetInteractable(true);
        }
    }
    SetSkinEnable(true);
}

void InputKeyboardAMode::EnableAllUnPushed() {
    for (auto* k : keyInputs) {
        // Keys in the Down state are passed over and keep both their state and their enabled flag.
        if (!k || k->State() == KeyInput::ButtonState::Down) continue;
        k->SetState(KeyInput::ButtonState::Up);
        if (auto* b = ButtonOf(k)) b->SetEnabled(true);
    }
    SetSkinEnable(false);
}

void InputKeyboardAMode::DisableButton(int index) {
    if (index < 0 || index >= static_cast<int>(keyInputs.size())) return;
    if (auto* b = ButtonOf(keyInputs[index])) b->SetInteractable(false);
}

void InputKeyboardAMode::EnableButton(int index) {
    if (index < 0 || index >= static_cast<int>(keyInputs.size())) return;
    if (auto* b = ButtonOf(keyInputs[index])) b->SetInteractable(true);
}

void InputKeyboardAMode::DeactiveButton(int index) {
    if (index < 0 || index >= static_cast<int>(keyInputs.size()) || !keyInputs[index]) return;
    keyInputs[index]->gameObject().SetActive(false);
}

}  // namespace UI::Input

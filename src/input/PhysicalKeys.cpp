#include "input/PhysicalKeys.h"

#include "engine/Engine.h"
#include "engine/Object.h"
#include "game/CategoryData.h"
#include "game/IModeManager.h"
#include "input/InputKeyboard.h"
#include "input/InputsManager.h"
#include "input/KeyInput.h"
#include "input/KeyboardManager.h"
#include "input/Utf16.h"

namespace UI::Input {

void PhysicalKeys::Update() {
    auto* e = engine::Engine::Current();
    if (e && !e->KeyboardFocus()) e->SetKeyboardFocus(this);
}

void PhysicalKeys::OnDisable() {
    auto* e = engine::Engine::Current();
    if (e && e->KeyboardFocus() == this) e->SetKeyboardFocus(nullptr);
}

void PhysicalKeys::OnText(const std::string& utf8) {
    auto* km = Manager::Game::KeyboardManager::Instance;
    InputKeyboard* kb = km ? km->GetSelected() : nullptr;
    if (!kb || !kb->inputsManager || !kb->inputsManager->modeManager) return;
    const auto* round = kb->inputsManager->modeManager->GetCategoryData();
    if (!round) return;
    const std::u16string pool = ToUtf16(round->KeyboardLetters);
    // A letter the pool holds twice types with its second key once the first is used.
    auto used = [&](std::size_t i) {
        auto* key = kb->buttons[i]->gameObject().GetComponent<KeyInput>();
        return key && key->oneTimeKey && key->State() == KeyInput::ButtonState::Down;
    };
    for (char16_t c : ToUtf16(utf8)) {
        int pick = -1;
        for (std::size_t i = 0; i < pool.size() && i < kb->buttons.size(); ++i)
            if (pool[i] == c) {
                if (pick < 0) pick = static_cast<int>(i);
                if (!used(i)) {
                    pick = static_cast<int>(i);
                    break;
                }
            }
        if (pick >= 0 && kb->buttons[pick]->gameObject().ActiveInHierarchy())
            kb->buttons[pick]->Click();
    }
}

void PhysicalKeys::OnBackspace() {
    if (backspace && backspace->gameObject().ActiveInHierarchy()) backspace->Click();
}

}  // namespace UI::Input

#include "input/PhysicalKeys.h"

#include "engine/Engine.h"
#include "engine/Object.h"
#include "input/CategoryData.h"
#include "input/IModeManager.h"
#include "input/InputKeyboard.h"
#include "input/InputsManager.h"
#include "input/KeyInput.h"
#include "input/KeyboardManager.h"
#include "input/Utf16.h"

namespace UI::Input {

namespace {
// The Persian letter that an Arabic form, typed by some layouts, stands for on the keys.
char16_t PersianForm(char16_t c) {
    switch (c) {
        case u'\u064A':  // ي
        case u'\u0649':  // ى
        case u'\u0626':  // ئ
            return u'\u06CC';
        case u'\u0643':  // ك
            return u'\u06A9';
        case u'\u0622':  // آ
        case u'\u0623':  // أ
        case u'\u0625':  // إ
            return u'\u0627';
        case u'\u0629':  // ة
        case u'\u06C0':  // ۀ
            return u'\u0647';
        case u'\u0624':  // ؤ
            return u'\u0648';
        default:
            return c;
    }
}

// A typed key presses an on-screen key only where a finger could: while a dialog, the
// letter choice or the score table covers the keys, typing reaches nothing behind it.
bool Reachable(engine::Button* b) {
    auto* e = engine::Engine::Current();
    return b && e && b->gameObject().ActiveInHierarchy() && !e->CoverOf(b->gameObject());
}
}  // namespace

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
    for (char16_t typed : ToUtf16(utf8)) {
        const char16_t c = pool.find(typed) == std::u16string::npos ? PersianForm(typed) : typed;
        int pick = -1;
        for (std::size_t i = 0; i < pool.size() && i < kb->buttons.size(); ++i)
            if (pool[i] == c) {
                if (pick < 0) pick = static_cast<int>(i);
                if (!used(i)) {
                    pick = static_cast<int>(i);
                    break;
                }
            }
        if (pick >= 0 && Reachable(kb->buttons[pick])) kb->buttons[pick]->Click();
    }
}

void PhysicalKeys::OnBackspace() {
    if (Reachable(backspace)) backspace->Click();
}

void PhysicalKeys::OnEnter() {
    if (Reachable(next)) next->Click();
}

}  // namespace UI::Input

/*
 * Moves focus through the answer fields, erases in the focused one and switches the masks below
 * this object on or off. The actions registered in Awake let other code reach the first two by
 * name.
 */
#include "game/classic/NostalojiModeInputsManager.h"

#include "engine/Layout.h"
#include "engine/Object.h"
#include "game/classic/InputNostalojiMode.h"
#include "input/GameUi.h"

namespace Manager::Game::Input {

void NostalojiModeInputsManager::Awake() {
    RegisterAction("BackSpace", std::function<void()>([this] { BackSpace(); }));
    RegisterAction("HighLightNextInput", std::function<void()>([this] { HighLightNextInput(); }));
    RegisterAction("HighLightPrevInput", std::function<void()>([this] { HighLightPrevInput(); }));
}

void NostalojiModeInputsManager::Move(int step) {
    const int n = static_cast<int>(inputs.size());
    if (n == 0) return;
    // With ten fields, 9 + 1 wraps to 0 and 0 - 1 wraps to 9.
    int i = SelectedInputIndex + step;
    if (i >= n) i = 0;
    if (i < 0) i = n - 1;
    // Set before GetFocus, since a field may read it there.
    SelectedInputIndex = i;
    inputs[i]->GetFocus();
}

void NostalojiModeInputsManager::HighLightPrevInput() {
    Move(-1);
}

void NostalojiModeInputsManager::HighLightNextInput() {
    Move(1);
}

void NostalojiModeInputsManager::BackSpace() {
    if (auto* field = dynamic_cast<UI::Input::InputNostalojiMode*>(Selected())) field->BackSpace();
    GameUi::PlaySfx(GameUi::KeyDownSound());
}

void NostalojiModeInputsManager::SetMaskable(bool on) {
    maskable = on;
    std::function<void(engine::Object&)> walk = [&](engine::Object& o) {
        for (auto& c : o.Components())
            if (auto* m = dynamic_cast<engine::Mask*>(c.get())) m->SetEnabled(on);
        for (auto& ch : o.Children()) walk(*ch);
    };
    // Starts from the children, so a mask on this object itself keeps its state.
    for (auto& ch : gameObject().Children()) walk(*ch);
}

}  // namespace Manager::Game::Input

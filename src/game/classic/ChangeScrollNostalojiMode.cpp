/*
 * Compares the focused field's index with the last one at each fixed step and, on a change, slides
 * the scrollbar to the list's top or bottom.
 */
#include "game/classic/ChangeScrollNostalojiMode.h"

#include "engine/Engine.h"
#include "game/classic/NostalojiModeInputsManager.h"

namespace UI::Input {

void ChangeScrollNostalojiMode::FixedUpdate() {
    if (!inputsManager || !scrollbar) return;
    const int i = inputsManager->SelectedInputIndex;
    if (i == lastIndex) return;
    lastIndex = i;
    auto* e = engine::Engine::Current();
    if (!e) return;
    engine::TweenSpec t;
    t.target = scrollbar;
    t.owner = &gameObject();
    t.from = scrollbar->Value();
    t.to = i < 5 ? 1.0f : 0.0f;
    t.duration = 0.5;
    auto* bar = scrollbar;
    t.set = [bar](float v) { bar->SetValue(v); };
    // An older slide still running could pull the bar the other way.
    e->GetTweens().Kill(scrollbar);
    e->GetTweens().Start(std::move(t));
}

}  // namespace UI::Input

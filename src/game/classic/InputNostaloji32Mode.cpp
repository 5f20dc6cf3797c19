/*
 * Adds server checking to the classic field: gaining focus sends the index of the field just left,
 * and a confirmation marks this field's letters correct.
 */
#include "game/classic/InputNostaloji32Mode.h"

#include <string>

#include "input/InputsManager.h"
#include "input/Wire.h"

namespace UI::Input {

using UI::Text::Mode;

void InputNostaloji32Mode::Refresh() {
    // A refresh withdraws the confirmation before the base class reads the modes; hint and locked
    // cells are passed over.
    for (auto* l : letters)
        if (l->GetMode() == Mode::Correct) l->SetMode(Mode::Normal);
    InputNostalojiMode::Refresh();
}

void InputNostaloji32Mode::GetFocus() {
    Input::GetFocus();
    auto* m = Manager();
    if (!m) return;
    if (m->PreviousSelectedInputIndex != m->SelectedInputIndex) {
        Manager::Game::Wire::Send("ValidateAnswer", std::to_string(m->PreviousSelectedInputIndex));
        // Focusing the same field again then sends nothing.
        m->PreviousSelectedInputIndex = m->SelectedInputIndex;
    }
}

void InputNostaloji32Mode::AnswerValidated() {
    for (auto* l : letters)
        if (l->GetMode() == Mode::Normal || l->GetMode() == Mode::Correct)
            l->SetMode(Mode::Correct);
}

}  // namespace UI::Input

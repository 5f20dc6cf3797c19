/*
 * Mode B's answer field sends its row and word as JSON and can take back its last typed letter;
 * the manager offers that as a "BackSpace" action on the selected field.
 */
#include "game/modeB/InputBMode.h"

#include <nlohmann/json.hpp>

#include "input/KeyInput.h"
#include "input/Utf16.h"

namespace UI::Input {

using UI::Text::Mode;

std::string InputBMode::AnswerPayload() const {
    nlohmann::ordered_json j;
    j["row"] = static_cast<int>(index);
    j["answer"] = ToUtf8(RealText());
    return j.dump();
}

void InputBMode::BackSpace() {
    int cell = -1;
    // Scans from the right and stops before cell 0, so the first letter is out of reach.
    for (int i = static_cast<int>(letters.size()) - 1; i >= 1; --i) {
        const Mode m = letters[i]->GetMode();
        if (!Shown(i) || m == Mode::Lock || m == Mode::Hint || m == Mode::HintLowOpacity || Free(i))
            continue;
        cell = i;
        break;
    }
    if (cell < 0) return;
    std::u16string t = GetText();
    t[cell] = u' ';
    SetText(t);
    // Without this the key that wrote the cell would still count as used.
    if (auto it = KeyInput::InputHistory.find(index); it != KeyInput::InputHistory.end())
        std::erase_if(it->second, [&](auto& p) { return p.first == cell; });
}

}  // namespace UI::Input

namespace Manager::Game::Input {

void BModeInputsManager::Awake() {
    SelfCheckingInputsManager::Awake();
    RegisterAction("BackSpace", std::function<void()>([this] { BackSpace(); }));
}

void BModeInputsManager::BackSpace() {
    if (auto* f = dynamic_cast<UI::Input::InputBMode*>(Selected())) f->BackSpace();
}

}  // namespace Manager::Game::Input

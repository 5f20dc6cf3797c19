/*
 * Keeps one answer field as a row of letter cells: it reads them as text, fills the next free one
 * for a pressed key, and resets them. Write logs the cells it fills in the shared
 * KeyInput::InputHistory, from which one-time keys learn whether they are in use. A field has
 * focus while its index equals the manager's SelectedInputIndex.
 */
#include "input/Input.h"

#include "engine/Object.h"
#include "input/IModeManager.h"
#include "input/InputsManager.h"
#include "input/KeyInput.h"

namespace UI::Input {

using UI::Text::Mode;

void Input::SetCaption(const std::string& text) {
    if (caption) caption->SetText(text);
}

void Input::SetFirstLetter(char16_t c) {
    if (letters.empty()) return;
    // The letter goes in before the lock, because a locked cell ignores SetText.
    letters[0]->SetText(c);
    letters[0]->SetMode(Mode::Lock);
}

std::u16string Input::GetText() const {
    std::u16string s;
    s.reserve(letters.size());
    for (auto* l : letters) s.push_back(l->GetText());
    return s;
}

// Characters match cells by position, and a locked cell still uses up its own: "ab" on four cells
// with the first locked puts b in the second and spaces in the last two.
void Input::SetText(const std::u16string& value) {
    const std::size_t n = std::min<std::size_t>(7, letters.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (letters[i]->GetMode() == Mode::Lock) continue;
        letters[i]->SetText(i < value.size() ? value[i] : u' ');
    }
    Refresh();
}

// Closes the gaps between letters, but keeps the first cell's character even when it is 0.
std::u16string Input::RealText() const {
    std::u16string s;
    if (letters.empty()) return s;
    s.push_back(letters[0]->GetText());
    for (std::size_t i = 1; i < letters.size(); ++i) {
        const char16_t c = letters[i]->GetText();
        if (c != 0 && c != u' ') s.push_back(c);
    }
    return s;
}

void Input::Clear() {
    for (auto* l : letters) {
        l->SetText(0);
        l->SetMode(Mode::Normal);
    }
}

void Input::Remove(int i) {
    if (i >= 0 && i < static_cast<int>(letters.size())) letters[i]->SetText(0);
}

bool Input::Shown(int i) const {
    return letters[i]->gameObject().ActiveSelf();
}

bool Input::Free(int i) const {
    const char16_t c = letters[i]->GetText();
    return c == 0 || c == u' ';
}

// Fills the first cell that is empty or holds a low-opacity hint, and gives up at the first hidden
// cell. KeyInput::Push must set SelectedIndex beforehand: with cell 0 locked, cell 1 filled and
// key 5 pressed, cell 2 is written and (2, 5) recorded.
int Input::Write(char16_t letter) {
    for (int i = 0; i < static_cast<int>(letters.size()); ++i) {
        if (!Shown(i)) return -1;
        const Mode m = letters[i]->GetMode();
        if (m == Mode::Lock) continue;
        if (!Free(i) && m != Mode::HintLowOpacity) continue;
        letters[i]->SetText(letter);
        KeyInput::InputHistory[index].emplace_back(i, KeyInput::SelectedIndex);
        return i;
    }
    return -1;
}

Manager::Game::Input::InputsManager* Input::Manager() const {
    return modeManager ? modeManager->GetInputsManager() : nullptr;
}

bool Input::Focused() const {
    auto* m = Manager();
    return m && m->SelectedInputIndex == index;
}

void Input::GetFocus() {
    auto* m = Manager();
    if (!m) return;
    for (auto* other : m->inputs)
        if (other != this) other->LostFocus();
    if (highLightImage) highLightImage->SetColor({1, 1, 1, 1});
    m->SelectedInputIndex = index;
}

void Input::LostFocus() {
    if (highLightImage) highLightImage->SetColor({1, 1, 1, 0});
}

void Input::HardReset() {
    for (auto* l : letters) {
        // Unlocking comes first, or a locked cell would ignore the emptying.
        l->SetMode(Mode::Normal);
        l->SetText(0);
    }
    KeyInput::InputHistory.erase(index);
    SetText(u"");
    Refresh();
}

void Input::SoftReset() {
    for (std::size_t i = 1; i < letters.size(); ++i) {
        if (letters[i]->GetMode() == Mode::Lock) continue;
        letters[i]->SetMode(Mode::Normal);
        letters[i]->SetText(0);
    }
    if (auto it = KeyInput::InputHistory.find(index); it != KeyInput::InputHistory.end())
        it->second.clear();
    // Passing back the first letter preserves cell 0, while the other unlocked cells among the
    // first seven become spaces.
    SetText(letters.empty() ? std::u16string() : std::u16string(1, letters[0]->GetText()));
}

}  // namespace UI::Input

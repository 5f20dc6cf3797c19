/*
 * Reads and writes a cell's character through its text widget, which holds UTF-8, and mirrors the
 * mode into the background sprite.
 */
#include "input/Letter.h"

#include "input/Utf16.h"

namespace UI::Text {

char16_t Letter::GetText() const {
    if (!text) return 0;
    const std::u16string s = UI::Input::ToUtf16(text->GetText());
    // A character outside the 16-bit range takes two units and so reads as empty.
    return s.size() == 1 ? s[0] : char16_t{0};
}

void Letter::SetText(char16_t c) {
    if (mode == Mode::Lock || !text) return;
    text->SetText(c == 0 ? std::string() : UI::Input::ToUtf8(c));
}

void Letter::SetMode(Mode m) {
    mode = m;
    if (image) image->SetSprite(static_cast<int>(m));
}

void Letter::SetHide(bool hide) {
    if (image) image->SetEnabled(!hide);
}

void Letter::SetFontSize(float size) {
    if (text) text->SetFontSize(size);
}

}  // namespace UI::Text

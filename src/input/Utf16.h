#pragma once
// UTF-8 <-> UTF-16 for answer text: cells hold one UTF-16 unit, the wire and the
// widgets carry UTF-8. Invalid input becomes U+FFFD rather than being dropped.
#include <string>
#include <string_view>

namespace UI::Input {

std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);
std::string ToUtf8(char16_t c);

}  // namespace UI::Input

/*
 * Forwards the conversions to the engine's text helpers; the single-unit overload wraps its
 * argument as a view of length one.
 */
#include "input/Utf16.h"

#include "engine/Rtl.h"
#include "engine/Utf8.h"

namespace UI::Input {

std::u16string ToUtf16(std::string_view s) {
    return engine::Utf8::ToUtf16(s);
}

std::string ToUtf8(std::u16string_view s) {
    return engine::Rtl::ToUtf8(s);
}

std::string ToUtf8(char16_t c) {
    return ToUtf8(std::u16string_view(&c, 1));
}

}  // namespace UI::Input

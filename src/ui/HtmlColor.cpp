/*
 * Turns a colour text into one packed number, red in the top byte and alpha in the lowest, and
 * then into four floats from 0 to 1. A text that starts with '#' is read as hex digits; any other
 * is looked up in the name table, ignoring ASCII case.
 */
#include "ui/HtmlColor.h"

#include <cstdint>
#include <string>

namespace UI {
namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Named {
    const char* name;
    std::uint32_t rgba;
};
// Names must be lower case here, since only the searched text is lowered.
constexpr Named kNames[] = {
    {"red", 0xFF0000FF},      {"cyan", 0x00FFFFFF},      {"blue", 0x0000FFFF},
    {"darkblue", 0x0000A0FF}, {"lightblue", 0xADD8E6FF}, {"purple", 0x800080FF},
    {"yellow", 0xFFFF00FF},   {"lime", 0x00FF00FF},      {"fuchsia", 0xFF00FFFF},
    {"white", 0xFFFFFFFF},    {"silver", 0xC0C0C0FF},    {"grey", 0x808080FF},
    {"gray", 0x808080FF},     {"black", 0x000000FF},     {"orange", 0xFFA500FF},
    {"brown", 0xA52A2AFF},    {"maroon", 0x800000FF},    {"green", 0x008000FF},
    {"olive", 0x808000FF},    {"navy", 0x000080FF},      {"teal", 0x008080FF},
    {"aqua", 0x00FFFFFF},     {"magenta", 0xFF00FFFF},
};

// 0xFFA500FF gives 1, 165 / 255 = 0.647, 0 and 1.
engine::Color FromRgba(std::uint32_t v) {
    return {((v >> 24) & 255) / 255.0f, ((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f,
            (v & 255) / 255.0f};
}

}  // namespace

bool TryParseHtmlColor(std::string_view text, engine::Color& out) {
    if (text.empty()) return false;
    if (text[0] != '#') {
        std::string lower(text);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        for (const Named& n : kNames)
            if (lower == n.name) {
                out = FromRgba(n.rgba);
                return true;
            }
        return false;
    }
    text.remove_prefix(1);
    const std::size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    // Checked before any shifting, so the -1 of a bad digit cannot get into the number.
    for (char c : text)
        if (Hex(c) < 0) return false;
    std::uint32_t v = 0;
    // Times 17 repeats a hex digit: 8 * 17 = 136 = 0x88.
    if (n <= 4) {
        // Short forms double each digit: #f80 is #ff8800.
        for (char c : text) v = (v << 8) | static_cast<std::uint32_t>(Hex(c) * 17);
        if (n == 3) v = (v << 8) | 255;
    } else {
        for (char c : text) v = (v << 4) | static_cast<std::uint32_t>(Hex(c));
        // Six digits carry no alpha, so an opaque one is appended: #336699 becomes 0x336699FF.
        if (n == 6) v = (v << 8) | 255;
    }
    out = FromRgba(v);
    return true;
}

}  // namespace UI

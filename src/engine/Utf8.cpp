/*
 * Converts between UTF-8, UTF-16 and code points, putting U+FFFD where the input is malformed.
 * Read decodes one sequence and reports the bytes it used, and Decode repeats it to the end of the
 * text. ToUtf16 builds on Decode, while both Encode overloads feed code points to Append, which
 * picks the byte count.
 */
#include "engine/Utf8.h"

#include <cstdint>

namespace engine::Utf8 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Bytes of the sequence a lead byte starts (0: none) and the range its second byte must lie
// in, which rules out overlong forms, surrogates and code points past U+10FFFF.
struct Lead {
    int length;
    std::uint8_t low, high;
};

// Stray continuation bytes, C0, C1 and F5 upwards fall through to length 0. ED has to be tested
// before the E1 to EF range that contains it, or encoded surrogates would pass.
Lead LeadOf(std::uint8_t b) {
    if (b < 0x80) return {1, 0, 0};
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

void Append(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // U+06F5 splits into 0x1B and 0x35, giving DB B5.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

// The caller must keep `at` inside the text. The returned length is at least 1 even on errors, so
// a loop that adds it always moves on.
Char Read(std::string_view text, std::size_t at) {
    const auto b = static_cast<std::uint8_t>(text[at]);
    const Lead lead = LeadOf(b);
    if (lead.length == 1) return {b, 1, true};
    if (lead.length == 0) return {kReplacement, 1, false};
    // Keeps only the lead byte's payload: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    char32_t v = b & (0x7F >> lead.length);
    for (std::size_t k = 1; k < static_cast<std::size_t>(lead.length); ++k) {
        if (at + k >= text.size()) return {kReplacement, k, false};
        const auto c = static_cast<std::uint8_t>(text[at + k]);
        const bool ok = k == 1 ? c >= lead.low && c <= lead.high : (c & 0xC0) == 0x80;
        // The offending byte is not consumed and is read next as a lead. E2 82 41 therefore gives
        // one U+FFFD for two bytes, then the letter A.
        if (!ok) return {kReplacement, k, false};
        v = (v << 6) | (c & 0x3F);
    }
    return {v, static_cast<std::size_t>(lead.length), true};
}

std::u32string Decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Char c = Read(text, i);
        out.push_back(c.cp);
        i += c.length;
    }
    return out;
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t cp : Decode(text)) {
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper and lower ten bits give D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            // Decode yields no surrogates, so this unit cannot be mistaken for half of a pair.
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char32_t c : text) Append(out, c);
    return out;
}

std::string Encode(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // The reverse of the split in ToUtf16: D83D DE00 becomes U+1F600. The extra increment
            // then skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        Append(out, c);  // a lone surrogate is replaced there
    }
    return out;
}

}  // namespace engine::Utf8

#pragma once
// The client's one UTF-8 decoder and encoder. Every maximal invalid subsequence becomes one
// U+FFFD, as in the network's stream decoder, so text reads the same wherever it came from.
#include <string>
#include <string_view>

namespace engine::Utf8 {

// The character at text[at]: its code point and byte length when well formed; else
// U+FFFD, the length of the maximal invalid subsequence there (at least 1) and !valid.
struct Char {
    char32_t cp;
    std::size_t length;
    bool valid;
};
Char Read(std::string_view text, std::size_t at);

std::u32string Decode(std::string_view text);
// The same, as UTF-16 code units (characters past U+FFFF as surrogate pairs).
std::u16string ToUtf16(std::string_view text);
// Code points past U+10FFFF and surrogates become U+FFFD.
std::string Encode(std::u32string_view text);
// Surrogate pairs joined; a lone surrogate becomes U+FFFD.
std::string Encode(std::u16string_view text);

}  // namespace engine::Utf8

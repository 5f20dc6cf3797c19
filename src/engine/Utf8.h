#pragma once
// The client's one UTF-8 decoder and encoder. Every maximal invalid subsequence becomes one
// U+FFFD, whether the text comes whole or in pieces off the wire, so it reads the same
// wherever it came from.
#include <cstddef>
#include <cstdint>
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

// Length of the longest prefix of `text` that is well formed and ends where a character
// ends (16 bytes a step where the processor allows).
std::size_t ValidPrefix(std::string_view text);

// The same decoding for bytes that arrive piece by piece, as UTF-8 again: a character cut
// by a piece boundary is completed by the next piece, so the output is always valid UTF-8.
class Stream {
  public:
    void Decode(std::string_view piece, std::string& out);
    // Bytes of an unfinished character held for the next piece.
    std::size_t Held() const { return heldSize; }
    void Reset() { heldSize = 0; }

  private:
    char held[4] = {};
    std::size_t heldSize = 0;
};

}  // namespace engine::Utf8

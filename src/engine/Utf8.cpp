#include "engine/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine::Utf8 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Bytes of the sequence a lead byte starts (0: none) and the range its second byte must lie
// in, which rules out overlong forms, surrogates and code points past U+10FFFF.
struct Lead {
    int length;
    std::uint8_t low, high;
};

inline Lead LeadOf(std::uint8_t b) {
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

// Read, and whether an invalid character is only cut short by the end of `text`.
inline Char ReadAt(std::string_view text, std::size_t at, bool& cut) {
    cut = false;
    const auto b = static_cast<std::uint8_t>(text[at]);
    const Lead lead = LeadOf(b);
    if (lead.length == 1) return {b, 1, true};
    if (lead.length == 0) return {kReplacement, 1, false};
    char32_t v = b & (0x7F >> lead.length);
    for (std::size_t k = 1; k < static_cast<std::size_t>(lead.length); ++k) {
        if (at + k >= text.size()) {
            cut = true;
            return {kReplacement, k, false};
        }
        const auto c = static_cast<std::uint8_t>(text[at + k]);
        const bool ok = k == 1 ? c >= lead.low && c <= lead.high : (c & 0xC0) == 0x80;
        if (!ok) return {kReplacement, k, false};
        v = (v << 6) | (c & 0x3F);
    }
    return {v, static_cast<std::size_t>(lead.length), true};
}

// Bytes from `p` that are plain ASCII, eight at a time where possible.
inline std::size_t AsciiRun(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 0;
    while (i + 8 <= n) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ULL) break;
        i += 8;
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

#if defined(__x86_64__)
// Validates 16 bytes at a time with the lookup method of Keiser and Lemire
// ("Validating UTF-8 in less than one instruction per byte", 2021): three
// nibble tables flag every malformed two-byte pattern, and the third and
// fourth bytes of long sequences are checked from the bytes two and three back.
constexpr std::uint8_t kTooShort = 1 << 0, kTooLong = 1 << 1, kOverlong3 = 1 << 2,
                       kTooLarge = 1 << 3, kSurrogate = 1 << 4, kOverlong2 = 1 << 5,
                       kTooLarge1000 = 1 << 6, kOverlong4 = 1 << 6, kTwoConts = 1 << 7;
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("ssse3"))) inline __m128i Nibble(__m128i table, __m128i index) {
    return _mm_shuffle_epi8(table, index);
}

__attribute__((target("ssse3"))) std::size_t ValidBlocks(const std::uint8_t* p, std::size_t n) {
    const __m128i t1 =
        _mm_setr_epi8(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                      kTooLong, kTwoConts, kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2,
                      kTooShort, kTooShort | kOverlong3 | kSurrogate,
                      static_cast<char>(kTooShort | kTooLarge | kTooLarge1000 | kOverlong4));
    const char large = static_cast<char>(kCarry | kTooLarge | kTooLarge1000);
    const __m128i t2 = _mm_setr_epi8(
        static_cast<char>(kCarry | kOverlong3 | kOverlong2 | kOverlong4),
        static_cast<char>(kCarry | kOverlong2), static_cast<char>(kCarry),
        static_cast<char>(kCarry), static_cast<char>(kCarry | kTooLarge), large, large, large,
        large, large, large, large, large, static_cast<char>(large | kSurrogate), large, large);
    const char cont1000 = static_cast<char>(kTooLong | kOverlong2 | kTwoConts | kOverlong3 |
                                            kTooLarge1000 | kOverlong4);
    const char cont1001 =
        static_cast<char>(kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge);
    const char cont101 =
        static_cast<char>(kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge);
    const __m128i t3 = _mm_setr_epi8(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                                     kTooShort, kTooShort, kTooShort, cont1000, cont1001, cont101,
                                     cont101, kTooShort, kTooShort, kTooShort, kTooShort);
    const __m128i low = _mm_set1_epi8(0x0F);
    const __m128i zero = _mm_setzero_si128();
    __m128i prev = zero;
    bool prevAscii = true;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const bool ascii = _mm_movemask_epi8(in) == 0;
        if (!(ascii && prevAscii)) {
            const __m128i prev1 = _mm_alignr_epi8(in, prev, 15);
            const __m128i prev2 = _mm_alignr_epi8(in, prev, 14);
            const __m128i prev3 = _mm_alignr_epi8(in, prev, 13);
            const __m128i sc = _mm_and_si128(
                _mm_and_si128(Nibble(t1, _mm_and_si128(_mm_srli_epi16(prev1, 4), low)),
                              Nibble(t2, _mm_and_si128(prev1, low))),
                Nibble(t3, _mm_and_si128(_mm_srli_epi16(in, 4), low)));
            const __m128i third =
                _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
            const __m128i fourth =
                _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
            const __m128i must23 =
                _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
            const __m128i error = _mm_xor_si128(must23, sc);
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(error, zero)) != 0xFFFF) break;
        }
        prev = in;
        prevAscii = ascii;
    }
    return i;
}

const bool kHaveSsse3 = __builtin_cpu_supports("ssse3");
#endif

// Length of a prefix of `p` that is valid UTF-8 and ends on a character
// boundary; the byte after it needs a closer look (or is the end).
inline std::size_t ValidRun(const std::uint8_t* p, std::size_t n) {
    std::size_t e = 0;
#if defined(__x86_64__)
    if (kHaveSsse3 && n >= 16) e = ValidBlocks(p, n);
#endif
    // A character cut at the end of the checked blocks is left to the caller.
    for (std::size_t k = 1; k <= 3 && k <= e; ++k) {
        const std::uint8_t b = p[e - k];
        if (b < 0x80) break;
        if (b >= 0xC0) {
            const int need = LeadOf(b).length;
            if (need == 0 || static_cast<int>(k) < need) e -= k;
            break;
        }
    }
    return e + AsciiRun(p + e, n - e);
}

}  // namespace

Char Read(std::string_view text, std::size_t at) {
    bool cut = false;
    return ReadAt(text, at, cut);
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

std::size_t ValidPrefix(std::string_view text) {
    return ValidRun(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void Stream::Decode(std::string_view piece, std::string& out) {
    std::size_t i = 0;
    if (heldSize > 0) {
        // The held bytes and what this piece adds to them, read as one character.
        char joined[sizeof held];
        std::memcpy(joined, held, heldSize);
        const std::size_t added = std::min(piece.size(), sizeof held - heldSize);
        std::memcpy(joined + heldSize, piece.data(), added);
        bool cut = false;
        const Char c = ReadAt({joined, heldSize + added}, 0, cut);
        if (cut) {  // the whole piece went into the held character
            std::memcpy(held, joined, c.length);
            heldSize = c.length;
            return;
        }
        if (c.valid)
            out.append(joined, c.length);
        else
            out.append(kReplacementUtf8);
        // The held bytes began a character, so what ends it lies in this piece; a byte
        // that broke it is read anew.
        i = c.length - heldSize;
        heldSize = 0;
    }
    std::size_t runStart = i;  // start of bytes known valid and not yet copied
    while (i < piece.size()) {
        i += ValidPrefix(piece.substr(i));
        if (i >= piece.size()) break;
        bool cut = false;
        const Char c = ReadAt(piece, i, cut);
        if (c.valid) {
            i += c.length;
            continue;
        }
        out.append(piece.substr(runStart, i - runStart));
        if (cut) {
            std::memcpy(held, piece.data() + i, c.length);
            heldSize = c.length;
            return;
        }
        out.append(kReplacementUtf8);
        i += c.length;
        runStart = i;
    }
    out.append(piece.substr(runStart));
}

}  // namespace engine::Utf8

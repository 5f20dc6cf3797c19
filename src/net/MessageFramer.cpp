#include "net/MessageFramer.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace TcpClientKit {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the sequence a lead byte starts; 0 for a byte that cannot lead.
inline int SequenceLength(std::uint8_t b) {
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// Whether `b` may follow the lead byte as the second byte (excludes overlong
// forms, surrogates and code points above U+10FFFF).
inline bool ValidSecond(std::uint8_t lead, std::uint8_t b) {
    switch (lead) {
        case 0xE0:
            return b >= 0xA0 && b <= 0xBF;
        case 0xED:
            return b >= 0x80 && b <= 0x9F;
        case 0xF0:
            return b >= 0x90 && b <= 0xBF;
        case 0xF4:
            return b >= 0x80 && b <= 0x8F;
        default:
            return b >= 0x80 && b <= 0xBF;
    }
}

inline bool IsContinuation(std::uint8_t b) {
    return (b & 0xC0) == 0x80;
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
            const int need = SequenceLength(b);
            if (need == 0 || static_cast<int>(k) < need) e -= k;
            break;
        }
    }
    return e + AsciiRun(p + e, n - e);
}

}  // namespace

void Utf8StreamDecoder::Decode(const char* data, std::size_t size, std::string& out) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(data);
    std::size_t i = 0;

    // Finish the character held from the previous piece first.
    while (heldSize > 0 && i < size) {
        const std::uint8_t b = p[i];
        const int need = SequenceLength(held[0]);
        const bool ok = heldSize == 1 ? ValidSecond(held[0], b) : IsContinuation(b);
        if (!ok || heldSize >= sizeof held) {
            // The held prefix is a maximal invalid subpart; `b` is read anew.
            out.append(kReplacement, 3);
            heldSize = 0;
            break;
        }
        held[heldSize++] = b;
        ++i;
        if (static_cast<int>(heldSize) == need) {
            out.append(reinterpret_cast<const char*>(held), heldSize);
            heldSize = 0;
        }
    }
    if (heldSize > 0) return;  // the whole piece went into the held character

    std::size_t runStart = i;  // start of bytes known valid and not yet copied
    while (i < size) {
        i += ValidRun(p + i, size - i);
        if (i >= size) break;
        const std::uint8_t lead = p[i];
        const int need = SequenceLength(lead);
        if (need == 0) {
            out.append(data + runStart, i - runStart);
            out.append(kReplacement, 3);
            runStart = ++i;
            continue;
        }
        // Check the bytes present; an incomplete tail is held back.
        std::size_t k = 1;
        bool bad = false;
        while (static_cast<int>(k) < need) {
            if (i + k >= size) break;
            const std::uint8_t b = p[i + k];
            if (!(k == 1 ? ValidSecond(lead, b) : IsContinuation(b))) {
                bad = true;
                break;
            }
            ++k;
        }
        if (bad) {
            out.append(data + runStart, i - runStart);
            out.append(kReplacement, 3);
            i += k;
            runStart = i;
            continue;
        }
        if (static_cast<int>(k) < need) {
            out.append(data + runStart, i - runStart);
            std::memcpy(held, p + i, k);
            heldSize = k;
            return;
        }
        i += k;
    }
    out.append(data + runStart, size - runStart);
}

void MessageFramer::Reset() {
    decoder.Reset();
    std::string().swap(pending);
    std::string().swap(scratch);
    std::vector<std::size_t>().swap(terminators);
    searchFrom = 0;
    overflowed = false;
}

bool MessageFramer::Feed(const char* data, std::size_t size, std::vector<std::string>& out) {
    if (overflowed) return false;
    if (size == 0) return true;
    if (std::memchr(data, 0, size) != nullptr) {
        scratch.clear();
        for (std::size_t i = 0; i < size; ++i)
            if (data[i] != 0) scratch.push_back(data[i]);
        decoder.Decode(scratch.data(), scratch.size(), pending);
    } else {
        decoder.Decode(data, size, pending);
    }

    // Look for terminators only in text not searched before.
    terminators.clear();
    for (;;) {
        const std::size_t at = std::string_view(pending).find(Eof, searchFrom);
        if (at == std::string_view::npos) break;
        terminators.push_back(at);
        searchFrom = at + Eof.size();
    }
    if (pending.size() >= Eof.size())
        searchFrom = std::max(searchFrom, pending.size() - (Eof.size() - 1));

    if (!terminators.empty()) {
        // Everything up to the last terminator is delivered now; only the tail after it,
        // which came with this read, stays.
        std::size_t shift = 0;  // bytes of `pending` already handed over
        std::size_t start = 0;
        std::size_t first = 0;
        bool reserved = false;
        if (terminators[0] > 4096) {
            // A large first message: hand over the buffer instead of copying it. When the
            // read ends inside the next message, that one may be as large: room for it.
            shift = terminators[0] + Eof.size();
            std::string rest;
            if (terminators.size() == 1) {
                rest.reserve(std::min(shift, MaxPending));
                reserved = true;
            }
            rest.append(pending, shift, std::string::npos);
            pending.resize(terminators[0]);
            out.push_back(std::move(pending));
            pending = std::move(rest);
            first = 1;
        }
        const std::string_view text(pending);
        for (std::size_t i = first; i < terminators.size(); ++i) {
            const std::size_t end = terminators[i] - shift;
            if (end > start) out.emplace_back(text.substr(start, end - start));
            start = end + Eof.size();
        }
        pending.erase(0, start);
        searchFrom = searchFrom - shift - start;
        // A buffer grown for a large message is given back once messages are small again.
        if (!reserved && pending.capacity() > (std::size_t{1} << 16) &&
            pending.size() < pending.capacity() / 16)
            pending.shrink_to_fit();
    }
    if (pending.size() > MaxPending) {
        overflowed = true;
        std::string().swap(pending);
        return false;
    }
    return true;
}

}  // namespace TcpClientKit

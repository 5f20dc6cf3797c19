/*
 * Walks the input once, copying well-formed sequences unchanged and writing a replacement
 * character for each broken piece. The lead byte fixes the sequence length and the range of the
 * second byte, which rules out overlong forms, surrogates and values above U+10FFFF.
 */
#pragma once
// A plain, one-code-point-at-a-time UTF-8 decoder used as the oracle for the
// receive path: each maximal invalid subpart becomes one U+FFFD.
#include <cstddef>
#include <cstdint>
#include <string>

namespace testing_support {

inline std::string ReferenceUtf8(const std::string& in) {
    std::string out;
    const auto* p = reinterpret_cast<const std::uint8_t*>(in.data());
    const std::size_t n = in.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = p[i];
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        int len = 0;
        std::uint8_t lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF)
            len = 2;
        else if (b == 0xE0)
            len = 3, lo = 0xA0;
        else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
            len = 3;
        else if (b == 0xED)
            len = 3, hi = 0x9F;
        else if (b == 0xF0)
            len = 4, lo = 0x90;
        else if (b >= 0xF1 && b <= 0xF3)
            len = 4;
        else if (b == 0xF4)
            len = 4, hi = 0x8F;
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        std::size_t k = 1;
        for (; k < static_cast<std::size_t>(len) && i + k < n; ++k) {
            const std::uint8_t c = p[i + k];
            const bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
            if (!ok) break;
        }
        if (k == static_cast<std::size_t>(len)) {
            out.append(in, i, len);
        } else {
            out += "\xEF\xBF\xBD";
        }
        // Only the bytes accepted so far are skipped, so the offending byte is read again as a
        // possible lead. E2 82 41 stops at k = 2, giving one U+FFFD and then "A".
        i += k;
    }
    return out;
}

}  // namespace testing_support

/*
 * Turns text and raw bytes into the forms the server stores, sends and checks: integers, Base64,
 * UTF-8, digits, times, hashes and random bytes. The functions are stateless, so they can be
 * called in any order. Bad input is mostly reported through an empty optional or false, while a
 * failed read of random bytes throws. The UTF-8 part is layered: one decoder of a single character
 * serves both validation and conversion to code points, and the check for misleading text runs on
 * those code points against a sorted table of character ranges. The hash functions share the hex
 * encoder.
 */
#include "Text.h"

#include <nettle/base64.h>
#include <nettle/hmac.h>
#include <nettle/sha2.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <fstream>
#include <stdexcept>

namespace devserver {

// The whole text must be one decimal number: from_chars stops at the first foreign character, so
// "12x" fails on ptr != end. Nineteen characters fit the largest int64_t; a 19-digit value above
// it is refused through ec. The sign counts towards the length, so a negative number may have at
// most 18 digits.
std::optional<int64_t> ParseInt(std::string_view text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (*begin == '+') return std::nullopt;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

std::string Base64Encode(std::string_view bytes) {
    // The raw length already includes the '=' padding and no terminator, so the string needs no
    // trimming afterwards: 1 byte gives 4 characters.
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(out.data(), bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    return out;
}

// Checks the shape of the text, clears unused bits in a padded last group, then lets Nettle decode
// the result. Empty text passes the checks and decodes to an empty string, which differs from
// nullopt.
std::optional<std::string> Base64Decode(std::string_view text) {
    // Whole groups of four, '=' only in the last two places. Nettle refuses unused bits set in
    // a padded last group, which clients' encoders may leave: they are cleared first.
    if (text.size() % 4 != 0) return std::nullopt;
    size_t pad = text.find('=');
    if (pad == std::string_view::npos) pad = text.size();
    // "QQ==" has pad 2 and size 4 and passes; "Q===" has pad 1 and is refused, as is anything but
    // '=' after the first '='. Whitespace must be refused here because Nettle skips it, which
    // would make the count of four meaningless.
    if (pad + 2 < text.size() || text.find_first_not_of('=', pad) != std::string_view::npos ||
        text.find_first_of(" \t\r\n\f\v") != std::string_view::npos)
        return std::nullopt;
    std::string canonical(text);
    if (pad < text.size() && pad % 4 >= 2) {
        // The last character before the padding keeps only the bits of whole bytes: its
        // value is read back through the decoder and written back through the encoder.
        uint8_t probe[3];
        size_t n = sizeof probe;
        // 'A' stands for six zero bits, so the six bits of the probed character land alone in the
        // low end of probe[2].
        const char group[4] = {'A', 'A', 'A', text[pad - 1]};
        base64_decode_ctx ctx;
        base64_decode_init(&ctx);
        if (!base64_decode_update(&ctx, &n, probe, 4, group) || n != 3) return std::nullopt;
        // With two characters before the padding only the top two bits of the second belong to a
        // byte; with three, the top four bits of the third. "QR==" shows it: R is 17, 17 & 0x30 is
        // 16, which is Q, so the text becomes "QQ==" and decodes to "A".
        const uint8_t keep = pad % 4 == 2 ? 0x30 : 0x3C;
        const uint8_t bytes[3] = {0, 0, uint8_t(probe[2] & keep)};
        char encoded[4];
        base64_encode_raw(encoded, 3, bytes);
        canonical[pad - 1] = encoded[3];
    }
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    std::string out(BASE64_DECODE_LENGTH(canonical.size()) + 1, '\0');
    // Passed in as the room available and set by the decoder to the bytes written; the final
    // resize depends on it.
    size_t n = out.size();
    if (!base64_decode_update(&ctx, &n, reinterpret_cast<uint8_t*>(out.data()), canonical.size(),
                              canonical.data()) ||
        !base64_decode_final(&ctx))
        return std::nullopt;
    out.resize(n);
    return out;
}

namespace {
// The length of the well-formed character at s[i] (its code point in `cp`); 0 when none
// starts there: a stray or cut sequence, an overlong form, a surrogate, past U+10FFFF.
size_t CharAt(std::string_view s, size_t i, char32_t& cp) {
    // The leading bits of the first byte give the length: 0, 110, 1110 or 11110. A continuation
    // byte (10xxxxxx) matches none of them and yields 0. `cp` may already hold a partial value
    // when 0 is returned, so callers must test the length first.
    const uint8_t c = uint8_t(s[i]);
    const size_t len = c < 0x80         ? 1
                       : (c >> 5) == 6  ? 2
                       : (c >> 4) == 14 ? 3
                       : (c >> 3) == 30 ? 4
                                        : 0;
    if (len == 0 || i + len > s.size()) return 0;
    cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) {
        const uint8_t d = uint8_t(s[i + k]);
        if ((d >> 6) != 2) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // The bytes C0 80 would decode to 0 in two bytes; refusing such forms leaves one valid
    // spelling per character.
    const bool overlong =
        (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}
}  // namespace

// Empty text counts as valid.
bool IsValidUtf8(std::string_view s) {
    char32_t cp;
    for (size_t i = 0, n; i < s.size(); i += n)
        if ((n = CharAt(s, i, cp)) == 0) return false;
    return true;
}

// Never fails: a bad byte becomes U+FFFD and decoding resumes at the very next byte. E2 82 41
// therefore gives two replacement characters and then 'A', so the letter after a cut sequence is
// not swallowed.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    char32_t cp;
    for (size_t i = 0; i < s.size();) {
        const size_t n = CharAt(s, i, cp);
        out.push_back(n ? cp : U'\uFFFD');
        i += n ? n : 1;
    }
    return out;
}

// Expects a real code point; surrogates and values past U+10FFFF are not filtered here. U+06F5
// takes the two-byte branch: 0xC0 | 0x1B is DB and 0x80 | 0x35 is B5.
std::string EncodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char32_t c : text) out += EncodeUtf8(c);
    return out;
}

// Counts the bytes that are not continuation bytes, which equals the number of code points only
// for valid UTF-8. Combining marks and joiners count too, so this is not the number of characters
// seen on screen.
size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if ((uint8_t(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The result points into the caller's memory and must not outlive it. Text of blanks alone becomes
// empty; wider spaces such as U+00A0 stay.
std::string_view TrimAscii(std::string_view s) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

namespace {
// How a character shows. Anything outside the table is a visible base.
enum class Shows : uint8_t { Refused, Invisible, Mark, Tag };
// Both ends are inclusive. `why` is returned to the caller as the reason, so a refused range needs
// one.
struct CharRange {
    char32_t lo, hi;
    Shows shows;
    const char* why;  // for refused ranges
};
// Sorted and disjoint (a test checks). Marks: the combining blocks used for stacking and the
// scripts' points and harakat; LRM and RLM are kept as invisible (Persian keyboards type them),
// as are ZWNJ and ZWJ (Persian words and emoji sequences need them).
constexpr CharRange kChars[] = {
    {0x0000, 0x001F, Shows::Refused, "a control character"},
    {0x0020, 0x0020, Shows::Invisible, nullptr},
    {0x007F, 0x009F, Shows::Refused, "a control character"},
    {0x00A0, 0x00A0, Shows::Invisible, nullptr},
    {0x00AD, 0x00AD, Shows::Invisible, nullptr},
    {0x0300, 0x036F, Shows::Mark, nullptr},
    {0x0483, 0x0489, Shows::Mark, nullptr},
    {0x0591, 0x05BD, Shows::Mark, nullptr},
    {0x05BF, 0x05BF, Shows::Mark, nullptr},
    {0x05C1, 0x05C2, Shows::Mark, nullptr},
    {0x05C4, 0x05C5, Shows::Mark, nullptr},
    {0x05C7, 0x05C7, Shows::Mark, nullptr},
    {0x0610, 0x061A, Shows::Mark, nullptr},
    {0x061C, 0x061C, Shows::Refused, "a bidi control"},
    {0x064B, 0x065F, Shows::Mark, nullptr},
    {0x0670, 0x0670, Shows::Mark, nullptr},
    {0x06D6, 0x06DC, Shows::Mark, nullptr},
    {0x06DF, 0x06E4, Shows::Mark, nullptr},
    {0x06E7, 0x06E8, Shows::Mark, nullptr},
    {0x06EA, 0x06ED, Shows::Mark, nullptr},
    {0x0711, 0x0711, Shows::Mark, nullptr},
    {0x0730, 0x074A, Shows::Mark, nullptr},
    {0x07A6, 0x07B0, Shows::Mark, nullptr},
    {0x07EB, 0x07F3, Shows::Mark, nullptr},
    {0x0816, 0x082D, Shows::Mark, nullptr},
    {0x0859, 0x085B, Shows::Mark, nullptr},
    {0x0898, 0x089F, Shows::Mark, nullptr},
    {0x08CA, 0x08E1, Shows::Mark, nullptr},
    {0x08E2, 0x08E2, Shows::Refused, "a format character"},
    {0x08E3, 0x08FF, Shows::Mark, nullptr},
    {0x0E31, 0x0E31, Shows::Mark, nullptr},
    {0x0E34, 0x0E3A, Shows::Mark, nullptr},
    {0x0E47, 0x0E4E, Shows::Mark, nullptr},
    {0x115F, 0x1160, Shows::Invisible, nullptr},  // Hangul fillers
    {0x17B4, 0x17B5, Shows::Mark, nullptr},
    {0x180B, 0x180D, Shows::Mark, nullptr},
    {0x180E, 0x180E, Shows::Invisible, nullptr},
    {0x180F, 0x180F, Shows::Mark, nullptr},
    {0x1AB0, 0x1AFF, Shows::Mark, nullptr},
    {0x1DC0, 0x1DFF, Shows::Mark, nullptr},
    {0x2000, 0x200F, Shows::Invisible, nullptr},  // spaces, ZWSP, ZWNJ, ZWJ, LRM, RLM
    {0x2028, 0x2029, Shows::Refused, "a line or paragraph separator"},
    {0x202A, 0x202E, Shows::Refused, "a bidi embedding or override"},
    {0x202F, 0x202F, Shows::Invisible, nullptr},
    {0x205F, 0x2064, Shows::Invisible, nullptr},
    {0x2065, 0x2065, Shows::Refused, "a format character"},
    {0x2066, 0x2069, Shows::Refused, "a bidi isolate"},
    {0x206A, 0x206F, Shows::Refused, "a format character"},
    {0x20D0, 0x20FF, Shows::Mark, nullptr},
    {0x2800, 0x2800, Shows::Invisible, nullptr},  // Braille blank
    {0x3000, 0x3000, Shows::Invisible, nullptr},
    {0x302A, 0x302F, Shows::Mark, nullptr},
    {0x3099, 0x309A, Shows::Mark, nullptr},
    {0x3164, 0x3164, Shows::Invisible, nullptr},  // Hangul filler
    {0xE000, 0xF8FF, Shows::Refused, "a private-use character"},
    {0xFDD0, 0xFDEF, Shows::Refused, "a noncharacter"},
    {0xFE00, 0xFE0F, Shows::Mark, nullptr},  // variation selectors
    {0xFE20, 0xFE2F, Shows::Mark, nullptr},
    {0xFEFF, 0xFEFF, Shows::Invisible, nullptr},
    {0xFFA0, 0xFFA0, Shows::Invisible, nullptr},  // halfwidth Hangul filler
    {0xFFF0, 0xFFFB, Shows::Refused, "a format character"},
    {0x1BCA0, 0x1BCA3, Shows::Refused, "a format character"},
    {0x1D173, 0x1D17A, Shows::Refused, "a format character"},
    {0xE0000, 0xE007F, Shows::Tag, nullptr},
    {0xE0080, 0xE00FF, Shows::Refused, "a format character"},
    {0xE0100, 0xE01EF, Shows::Mark, nullptr},  // variation selectors
    {0xE01F0, 0xE0FFF, Shows::Refused, "a format character"},
    {0xF0000, 0x10FFFF, Shows::Refused, "a private-use character"},
};

// Finds the first range starting after `c`; the one before it is the only one that can hold `c`.
// For U+0650 the search stops at 0x0670 and steps back to 0x064B..0x065F, a hit. For 'A' it steps
// back to the lone 0x0020, whose end is too low, so the result is null: a visible base.
const CharRange* Lookup(char32_t c) {
    const auto* end = std::end(kChars);
    const auto* it = std::upper_bound(std::begin(kChars), end, c,
                                      [](char32_t v, const CharRange& r) { return v < r.lo; });
    if (it == std::begin(kChars)) return nullptr;
    --it;
    return c <= it->hi ? it : nullptr;
}
}  // namespace

// Lookup's binary search is right only while this holds. Neighbouring ranges may touch but not
// share a code point.
bool CharTableIsSorted() {
    for (size_t i = 0; i < std::size(kChars); ++i) {
        if (kChars[i].lo > kChars[i].hi) return false;
        if (i > 0 && kChars[i - 1].hi >= kChars[i].lo) return false;
    }
    return true;
}

// Returns the reason for refusing the text, or nullopt when it may be shown. The reasons are
// string literals, so the view stays valid after `text` is gone.
std::optional<std::string_view> TextMisleads(std::string_view text, bool chat) {
    if (!IsValidUtf8(text)) return "not UTF-8";
    const std::u32string cps = DecodeUtf8(text);
    // `visible` covers the whole text, `lineVisible` only the part since the last newline.
    bool visible = false, lineVisible = false;
    int marks = -1;  // marks on the current base; -1 when there is no visible base
    for (size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        // Outside chat a newline or tab falls through to the table and is refused as a control
        // character. In chat "a\n\nb" fails at the second newline, while a single newline at the
        // end passes.
        if (chat && (c == '\n' || c == '\t')) {
            // A blank line only makes a message tall and empty.
            if (c == '\n' && !lineVisible) return "a blank line";
            if (c == '\n') lineVisible = false;
            marks = -1;
            continue;
        }
        // Matches the last two code points of every plane, such as U+1FFFE, which the table does
        // not list and would otherwise count as visible.
        if ((c & 0xFFFE) == 0xFFFE) return "a noncharacter";
        const CharRange* r = Lookup(c);
        if (!r) {
            visible = lineVisible = true;
            marks = 0;
            continue;
        }
        switch (r->shows) {
            case Shows::Refused:
                return r->why;
            case Shows::Invisible:
                // A space or joiner ends the current base, so a mark directly after it is refused.
                marks = -1;
                break;
            case Shows::Mark:
                if (marks < 0) return "a combining mark without a base";
                if (++marks > kMaxMarksPerBase) return "too many combining marks on one character";
                break;
            case Shows::Tag: {
                // Tags belong only to a subdivision flag: the black flag, letters or digits,
                // then the cancel tag.
                if (i == 0 || cps[i - 1] != 0x1F3F4) return "tag characters";
                size_t n = 0;
                // The tags must start right after the flag, number one to six and end with
                // U+E007F. A flag with five tags gives n = 5, and `i` then moves to the cancel tag
                // so that the loop's own increment leaves the sequence. `marks` keeps the count of
                // the flag itself.
                while (i + n < cps.size() && ((cps[i + n] >= 0xE0030 && cps[i + n] <= 0xE0039) ||
                                              (cps[i + n] >= 0xE0061 && cps[i + n] <= 0xE007A)))
                    ++n;
                if (n == 0 || n > 6 || i + n >= cps.size() || cps[i + n] != 0xE007F)
                    return "tag characters";
                i += n;  // at the cancel tag
                break;
            }
        }
    }
    // Reached by empty text and by text made only of spaces or other invisible characters.
    if (!visible) return "nothing visible";
    return std::nullopt;
}

// Other bytes are copied unchanged, including a lone DB at the very end and the Arabic-Indic
// digits U+0660..U+0669, which have another lead byte.
std::string PersianDigitsToAscii(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // U+06F0..U+06F9 is DB B0..DB B9 in UTF-8.
        if (i + 1 < s.size() && uint8_t(s[i]) == 0xDB && uint8_t(s[i + 1]) >= 0xB0 &&
            uint8_t(s[i + 1]) <= 0xB9) {
            out += char('0' + (uint8_t(s[i + 1]) - 0xB0));
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Working byte by byte is sound because UTF-8 never uses ASCII values inside a longer character.
// Each digit grows from one byte to two, which matters where a byte limit applies.
std::string AsciiDigitsToPersian(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            out += char(0xDB);
            out += char(0xB0 + (c - '0'));
        } else {
            out += c;
        }
    }
    return out;
}

std::string ForLog(std::string_view s, size_t max) {
    std::string out;
    for (size_t i = 0; i < s.size() && i < max; ++i) {
        char c = s[i];
        if (c >= 0x20 && c < 0x7F)
            out += c;
        else
            out += '?';
    }
    if (s.size() > max) out += "...";
    return out;
}

// Negative spans count as zero and fractions of a second are dropped. The day part appears only
// from one full day on: 90061000 ms is 90061 s, giving "1.01:01:01", while 3661000 ms gives
// "01:01:01".
std::string TimeSpanText(int64_t ms) {
    if (ms < 0) ms = 0;
    int64_t total = ms / 1000;
    int64_t days = total / 86400;
    int h = int(total / 3600 % 24), m = int(total / 60 % 60), s = int(total % 60);
    char buf[48];
    if (days > 0)
        std::snprintf(buf, sizeof buf, "%lld.%02d:%02d:%02d", static_cast<long long>(days), h, m,
                      s);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
    return buf;
}

// A tick is 100 ns, hence 10000 per millisecond; the constant is the tick count at the Unix epoch,
// counted from the start of year 1.
int64_t TicksFromUnixMs(int64_t unixMs) {
    constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
    return kUnixEpochTicks + unixMs * 10000;
}

// The time is UTC, but the text carries no zone suffix, so a reader has to know that. Milliseconds
// are cut off: 1999 gives "1970-01-01T00:00:01".
std::string IsoTime(int64_t unixMs) {
    std::time_t t = static_cast<std::time_t>(unixMs / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

std::string HexEncode(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // The cast keeps the index in 0..15; a plain char may be signed and a byte such as 0xDB
        // would index before the array.
        out += digits[uint8_t(c) >> 4];
        out += digits[uint8_t(c) & 15];
    }
    return out;
}

// The result is 64 lower-case hex characters, so a comparison with a digest from elsewhere must
// use the same case.
std::string Sha256Hex(std::string_view bytes) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    std::array<uint8_t, SHA256_DIGEST_SIZE> digest;
    sha256_digest(&ctx, digest.size(), digest.data());
    return HexEncode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

// The key must be set before any message bytes are added, since it initialises the context. The
// result has the same 64-character form as Sha256Hex.
std::string HmacSha256Hex(std::string_view key, std::string_view message) {
    hmac_sha256_ctx ctx;
    hmac_sha256_set_key(&ctx, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
    hmac_sha256_update(&ctx, message.size(), reinterpret_cast<const uint8_t*>(message.data()));
    std::array<uint8_t, SHA256_DIGEST_SIZE> digest;
    hmac_sha256_digest(&ctx, digest.size(), digest.data());
    return HexEncode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

// Returns raw bytes, not text, so encode them before printing. A failed open or a short read
// throws, so a partly zero-filled string is never returned.
std::string RandomBytes(size_t n) {
    std::ifstream in("/dev/urandom", std::ios::binary);
    std::string out(n, '\0');
    if (!in.read(out.data(), static_cast<std::streamsize>(n)))
        throw std::runtime_error("cannot read /dev/urandom");
    return out;
}

}  // namespace devserver

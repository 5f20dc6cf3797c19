/*
 * Stateless conversions between the program's values and the forms they take as text or bytes.
 * Those that may meet malformed input answer with nullopt, or with a replacement character in
 * DecodeUtf8, rather than throwing; only the random source throws. The UTF-8 check and the decoder
 * share one strict character reader, so they agree on what is well formed, and both digest
 * functions finish through the hex encoder.
 */
#include "Text.h"

#include <nettle/base64.h>
#include <nettle/hmac.h>
#include <nettle/sha2.h>

#include <array>
#include <charconv>
#include <ctime>
#include <fstream>
#include <stdexcept>

namespace devserver {

std::optional<int64_t> ParseInt(std::string_view text) {
    // The limit counts the minus sign too, so a negative number has at most 18 digits. 19 digits
    // can still exceed int64_t, as 9999999999999999999 does; from_chars then reports an error.
    if (text.empty() || text.size() > 19) return std::nullopt;
    int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (*begin == '+') return std::nullopt;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // from_chars stops quietly at the first character it can't use, so "12x" would pass as 12
    // without the check on ptr.
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

std::string Base64Encode(std::string_view bytes) {
    // The macro rounds up to whole groups: 4 bytes need 8 characters. The raw encoder writes the
    // padding but no terminator.
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(out.data(), bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    // Whole groups of four, '=' only in the last two places. Nettle refuses unused bits set in
    // a padded last group, which clients' encoders may leave: they are cleared first.
    if (text.size() % 4 != 0) return std::nullopt;
    size_t pad = text.find('=');
    if (pad == std::string_view::npos) pad = text.size();
    // "QQ==" has pad 2 and passes; "Q===" has pad 1 and fails, since one character can't hold a
    // byte. Whitespace is refused here because nettle's decoder would skip it.
    if (pad + 2 < text.size() || text.find_first_not_of('=', pad) != std::string_view::npos ||
        text.find_first_of(" \t\r\n\f\v") != std::string_view::npos)
        return std::nullopt;
    std::string canonical(text);
    if (pad < text.size() && pad % 4 >= 2) {
        // The last character before the padding keeps only the bits of whole bytes: its
        // value is read back through the decoder and written back through the encoder.
        uint8_t probe[3];
        size_t n = sizeof probe;
        // Three 'A's are zero bits, so the six bits of the tested character land alone in the low
        // end of probe[2].
        const char group[4] = {'A', 'A', 'A', text[pad - 1]};
        base64_decode_ctx ctx;
        base64_decode_init(&ctx);
        if (!base64_decode_update(&ctx, &n, probe, 4, group) || n != 3) return std::nullopt;
        // Two characters carry 12 bits for one byte, so the second keeps its top two bits; three
        // carry 18 for two bytes, so the third keeps its top four. "QR==" has R = 17, and 17 &
        // 0x30 = 16 = Q, which gives "QQ==".
        const uint8_t keep = pad % 4 == 2 ? 0x30 : 0x3C;
        const uint8_t bytes[3] = {0, 0, uint8_t(probe[2] & keep)};
        char encoded[4];
        base64_encode_raw(encoded, 3, bytes);
        canonical[pad - 1] = encoded[3];
    }
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    // The macro gives an upper bound, and the extra byte keeps the buffer non-empty for empty
    // text. The decoder sets n to the bytes really written, and the resize below cuts the rest:
    // one byte for "QQ==".
    std::string out(BASE64_DECODE_LENGTH(canonical.size()) + 1, '\0');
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
    const uint8_t c = uint8_t(s[i]);
    const size_t len = c < 0x80         ? 1
                       : (c >> 5) == 6  ? 2
                       : (c >> 4) == 14 ? 3
                       : (c >> 3) == 30 ? 4
                                        : 0;
    if (len == 0 || i + len > s.size()) return 0;
    // The lead byte gives its payload bits and each following byte adds six: C3 A9 becomes 0x03,
    // then 0x03 << 6 | 0x29 = 0xE9.
    cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) {
        const uint8_t d = uint8_t(s[i + k]);
        if ((d >> 6) != 2) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    const bool overlong =
        (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    // cp may already hold a partial or refused value here, so callers must test the returned
    // length before using it.
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}
}  // namespace

bool IsValidUtf8(std::string_view s) {
    char32_t cp;
    for (size_t i = 0, n; i < s.size(); i += n)
        if ((n = CharAt(s, i, cp)) == 0) return false;
    return true;
}

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    char32_t cp;
    for (size_t i = 0; i < s.size();) {
        const size_t n = CharAt(s, i, cp);
        out.push_back(n ? cp : U'\uFFFD');
        // After a bad byte the scan moves on by just one, so a valid character right behind it is
        // still found. A cut E2 82 before 'A' gives two U+FFFD and then 'A'.
        i += n ? n : 1;
    }
    return out;
}

// The range isn't checked: callers must pass no surrogate and nothing above U+10FFFF. U+06F0 takes
// the two-byte branch: 0xC0 | 0x1B and 0x80 | 0x30, that is DB B0.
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

// Counts the bytes that aren't continuation bytes (10xxxxxx), so no decoding is needed.
size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if ((uint8_t(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The result points into the caller's memory and must not outlive it.
std::string_view TrimAscii(std::string_view s) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

std::string PersianDigitsToAscii(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // U+06F0..U+06F9 is DB B0..DB B9 in UTF-8.
        if (i + 1 < s.size() && uint8_t(s[i]) == 0xDB && uint8_t(s[i + 1]) >= 0xB0 &&
            uint8_t(s[i + 1]) <= 0xB9) {
            out += char('0' + (uint8_t(s[i + 1]) - 0xB0));
            // Skips the second byte of the digit; the loop itself steps over the first.
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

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

std::string TimeSpanText(int64_t ms) {
    if (ms < 0) ms = 0;
    int64_t total = ms / 1000;
    int64_t days = total / 86400;
    // Fractions of a second are dropped. 90061000 ms is 90061 s: one day, then 1 h, 1 min and 1 s,
    // written "1.01:01:01".
    int h = int(total / 3600 % 24), m = int(total / 60 % 60), s = int(total % 60);
    char buf[48];
    if (days > 0)
        std::snprintf(buf, sizeof buf, "%lld.%02d:%02d:%02d", static_cast<long long>(days), h, m,
                      s);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
    return buf;
}

int64_t TicksFromUnixMs(int64_t unixMs) {
    constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
    // One millisecond is 10000 ticks of 100 ns.
    return kUnixEpochTicks + unixMs * 10000;
}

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
        // The cast matters where char is signed: a byte such as 0xDB would otherwise be negative
        // and index before the table.
        out += digits[uint8_t(c) >> 4];
        out += digits[uint8_t(c) & 15];
    }
    return out;
}

std::string Sha256Hex(std::string_view bytes) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    std::array<uint8_t, SHA256_DIGEST_SIZE> digest;
    sha256_digest(&ctx, digest.size(), digest.data());
    return HexEncode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::string HmacSha256Hex(std::string_view key, std::string_view message) {
    hmac_sha256_ctx ctx;
    hmac_sha256_set_key(&ctx, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
    hmac_sha256_update(&ctx, message.size(), reinterpret_cast<const uint8_t*>(message.data()));
    std::array<uint8_t, SHA256_DIGEST_SIZE> digest;
    hmac_sha256_digest(&ctx, digest.size(), digest.data());
    return HexEncode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::string RandomBytes(size_t n) {
    std::ifstream in("/dev/urandom", std::ios::binary);
    std::string out(n, '\0');
    // A failed open also ends here, because reading from a failed stream fails. Callers thus never
    // receive the zero-filled buffer as if it were random. The bytes are raw and need encoding
    // before use as text.
    if (!in.read(out.data(), static_cast<std::streamsize>(n)))
        throw std::runtime_error("cannot read /dev/urandom");
    return out;
}

}  // namespace devserver

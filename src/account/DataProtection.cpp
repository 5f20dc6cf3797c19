/*
 * Converts text between plain form, lists of code-unit numbers, reversed order and AES ciphertext.
 * Despite their names, Encrypt and Decrypt use no key and merely write and read decimal numbers;
 * encrypt_ and decrypt_ are the pair that ciphers. Apart from the digit conversion and the
 * splitting, the work is done on UTF-16 units. The cipher pair derives key and vector from the
 * current security settings at each call, so a text can be read back as long as the utility
 * password and salt stay the same.
 */
#include "account/DataProtection.h"

#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/pbkdf2.h>

#include <charconv>
#include <cstring>
#include <stdexcept>

#include "account/DESEncryption.h"
#include "account/Settings.h"
#include "engine/Log.h"
#include "engine/Rtl.h"
#include "engine/Utf8.h"

namespace Vel {
namespace {

void AesEncryptBlocks(const void* ctx, std::size_t length, std::uint8_t* dst,
                      const std::uint8_t* src) {
    aes256_encrypt(static_cast<const aes256_ctx*>(ctx), length, dst, src);
}
// The context must come from aes256_set_decrypt_key. Nettle uses one type for both directions but
// different round keys, so the compiler does not notice a mix-up.
void AesDecryptBlocks(const void* ctx, std::size_t length, std::uint8_t* dst,
                      const std::uint8_t* src) {
    aes256_decrypt(static_cast<const aes256_ctx*>(ctx), length, dst, src);
}

// 32 key bytes then 16 vector bytes of one PBKDF2 stream.
void DeriveUtilityKey(std::uint8_t out[48]) {
    const auto& s = Data::SecuritySettings::Current();
    // All 48 bytes must come from a single call: a second call would start the stream again and
    // give a vector equal to the first 16 key bytes.
    pbkdf2_hmac_sha1(s.utilityPassword.size(),
                     reinterpret_cast<const std::uint8_t*>(s.utilityPassword.data()), 1000,
                     s.utilitySalt.size(),
                     reinterpret_cast<const std::uint8_t*>(s.utilitySalt.data()), 48, out);
}

// An empty view counts as blank.
bool IsBlank(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f') return false;
    return true;
}

// Strips spaces and tabs but no line breaks, so a piece such as "12" followed by a newline is
// still refused by Decrypt.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::u16string DataProtection::ToUtf16(std::string_view utf8) {
    return engine::Utf8::ToUtf16(utf8);
}

std::string DataProtection::ToUtf8(std::u16string_view s) {
    return engine::Rtl::ToUtf8(s);
}

std::string DataProtection::PersianToEnglish(std::string_view s) {
    // U+06F0..U+06F9 are DB B0..DB B9 in UTF-8.
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        // In valid UTF-8 the byte DB can only begin a character, so a match never starts inside
        // another one. DB B5 becomes '5'; a DB at the very end is copied as it is.
        if (b == 0xDB && i + 1 < s.size()) {
            const auto n = static_cast<unsigned char>(s[i + 1]);
            if (n >= 0xB0 && n <= 0xB9) {
                out.push_back(static_cast<char>('0' + (n - 0xB0)));
                ++i;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

std::string DataProtection::Encrypt(std::string_view text) {
    // A character beyond U+FFFF gives two numbers: U+1F600 is written as 55357,56832.
    const std::u16string units = ToUtf16(text);
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (i) out.push_back(',');
        out.append(std::to_string(static_cast<unsigned>(units[i])));
    }
    return out;
}

std::string DataProtection::Decrypt(std::string_view text) {
    if (text.empty() || IsBlank(text)) return {};
    // A single dash anywhere decides for the whole text. "72-105" and "72,105" both give "Hi", but
    // "72-105,33" fails because "105,33" is not one number.
    const char separator = text.find('-') != std::string_view::npos ? '-' : ',';
    std::u16string units;
    for (const std::string& piece : VelSplit(text, separator)) {
        const std::string_view p = Trim(piece);
        unsigned value = 0;
        const auto r = std::from_chars(p.data(), p.data() + p.size(), value);
        // from_chars stops at the first non-digit without an error, so the end pointer is compared
        // too; otherwise "12x" would pass as 12. An empty piece, as after the last comma in "72,",
        // also fails.
        if (p.empty() || r.ec != std::errc{} || r.ptr != p.data() + p.size() || value > 0xFFFF) {
            engine::Log::Error("error decrypt = " + std::string(text));
            return {};
        }
        units.push_back(static_cast<char16_t>(value));
    }
    return ToUtf8(units);
}

std::vector<std::string> DataProtection::VelSplit(std::string_view value, char separator) {
    // There is one more piece than separators, and empty pieces are kept: "a,,b" gives "a", "" and
    // "b", and an empty value gives one empty piece.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = value.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(value.substr(start));
            return pieces;
        }
        pieces.emplace_back(value.substr(start, at - start));
        start = at + 1;
    }
}

std::string DataProtection::Reverse(std::string_view value) {
    std::u16string units = ToUtf16(value);
    std::reverse(units.begin(), units.end());
    return ToUtf8(units);
}

std::string DataProtection::encrypt_(std::string_view encryptString) {
    const std::u16string units = ToUtf16(encryptString);
    std::vector<std::uint8_t> buf;
    buf.reserve(units.size() * 2 + 16);
    for (char16_t u : units) {
        // The low byte goes first whatever the machine's byte order: U+0633 becomes 33 06.
        buf.push_back(static_cast<std::uint8_t>(u & 0xFF));
        buf.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    // "Hi" takes 4 bytes and gets 12 of padding; a length already divisible by 16 gets 16 more.
    const std::size_t pad = 16 - buf.size() % 16;
    buf.insert(buf.end(), pad, static_cast<std::uint8_t>(pad));
    std::uint8_t km[48];
    DeriveUtilityKey(km);
    aes256_ctx ctx;
    aes256_set_encrypt_key(&ctx, km);
    // The call overwrites the vector part of km, so km must be derived again before another text.
    cbc_encrypt(&ctx, AesEncryptBlocks, 16, km + 32, buf.size(), buf.data(), buf.data());
    return Data::Base64Encode(buf.data(), buf.size());
}

std::string DataProtection::decrypt_(std::string_view cipherText) {
    std::string text(cipherText);
    // This has to come before decoding, which passes over spaces and would silently lose those
    // characters.
    for (char& c : text)
        if (c == ' ') c = '+';
    auto bytes = Data::Base64Decode(text);
    // The test for empty also guards the back() call below.
    if (!bytes || bytes->empty() || bytes->size() % 16 != 0)
        throw std::runtime_error("decrypt_: not a valid cipher text");
    std::uint8_t km[48];
    DeriveUtilityKey(km);
    aes256_ctx ctx;
    aes256_set_decrypt_key(&ctx, km);
    cbc_decrypt(&ctx, AesDecryptBlocks, 16, km + 32, bytes->size(), bytes->data(), bytes->data());
    const std::uint8_t pad = bytes->back();
    if (pad == 0 || pad > 16) throw std::runtime_error("decrypt_: bad padding");
    for (std::size_t i = bytes->size() - pad; i < bytes->size(); ++i)
        if ((*bytes)[i] != pad) throw std::runtime_error("decrypt_: bad padding");
    const std::size_t n = bytes->size() - pad;
    std::u16string units;
    // Testing i + 1 < n avoids subtracting from an unsigned n that may be 0, and leaves out an odd
    // last byte.
    for (std::size_t i = 0; i + 1 < n; i += 2)
        units.push_back(static_cast<char16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8)));
    return ToUtf8(units);
}

}  // namespace Vel

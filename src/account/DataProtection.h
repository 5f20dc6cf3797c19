#pragma once
// Small text utilities: Persian digits to ASCII, UTF-16 code-unit lists,
// splitting and reversing, and an AES text cipher under the utility secret.
#include <string>
#include <string_view>
#include <vector>

namespace Vel {

class DataProtection {
  public:
    // Persian digits U+06F0..U+06F9 become '0'..'9'; everything else stays.
    static std::string PersianToEnglish(std::string_view persianStr);
    // The UTF-16 code units of the text as decimal numbers joined by ",".
    static std::string Encrypt(std::string_view text);
    // The inverse; pieces split at "-" when the input has one, else at ",".
    // Empty or blank input, or any piece that is not a number 0..65535, gives
    // empty text (the latter logged).
    static std::string Decrypt(std::string_view text);
    static std::vector<std::string> VelSplit(std::string_view value, char separator);
    // The UTF-16 code units in reverse order (a split surrogate pair becomes U+FFFD).
    static std::string Reverse(std::string_view value);
    // AES-256-CBC, PKCS#7, over the UTF-16LE bytes; key and vector from one
    // PBKDF2-HMAC-SHA1 stream over the utility password and salt.
    static std::string encrypt_(std::string_view encryptString);
    // Spaces are read as "+" first. Throws std::runtime_error for text that is
    // not Base64 or does not decrypt.
    static std::string decrypt_(std::string_view cipherText);

    static std::u16string ToUtf16(std::string_view utf8);
    static std::string ToUtf8(std::u16string_view utf16);
};

}  // namespace Vel

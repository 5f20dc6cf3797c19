#pragma once
// Protected preference entries: the key is the MD5 of the entry name, the
// value the DES-protected text (account/DESEncryption.h).
#include <string>
#include <string_view>

namespace Data {

class SecurePrefs {
  public:
    static void SetString(const std::string& key, std::string_view value,
                          std::string_view password);
    // Empty text when the entry is absent or cannot be decrypted.
    static std::string GetString(const std::string& key, std::string_view password);
    // `defaultValue` only when the entry is absent; an unreadable one is empty text.
    static std::string GetString(const std::string& key, const std::string& defaultValue,
                                 std::string_view password);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // 32 upper-case hexadecimal digits of the MD5 of the UTF-8 bytes of `text`.
    static std::string GenerateMD5(std::string_view text);
};

}  // namespace Data

#include "account/SecurePrefs.h"

#include <nettle/md5.h>

#include "account/DESEncryption.h"
#include "engine/Prefs.h"

namespace Data {

std::string SecurePrefs::GenerateMD5(std::string_view text) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
    std::uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(2 * sizeof digest);
    for (std::uint8_t b : digest) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

void SecurePrefs::SetString(const std::string& key, std::string_view value,
                            std::string_view password) {
    engine::Prefs::SetString(GenerateMD5(key), DESEncryption::Encrypt(value, password));
}

std::string SecurePrefs::GetString(const std::string& key, std::string_view password) {
    const std::string hashed = GenerateMD5(key);
    if (!engine::Prefs::HasKey(hashed)) return {};
    std::string plain;
    DESEncryption::TryDecrypt(engine::Prefs::GetString(hashed), password, plain);
    return plain;
}

std::string SecurePrefs::GetString(const std::string& key, const std::string& defaultValue,
                                   std::string_view password) {
    if (!HasKey(key)) return defaultValue;
    return GetString(key, password);
}

bool SecurePrefs::HasKey(const std::string& key) {
    return engine::Prefs::HasKey(GenerateMD5(key));
}

void SecurePrefs::DeleteKey(const std::string& key) {
    engine::Prefs::DeleteKey(GenerateMD5(key));
}

}  // namespace Data

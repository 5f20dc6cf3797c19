#pragma once
// The protected-entry cipher: DES-CBC with PKCS#7 padding, the key derived by
// PBKDF2-HMAC-SHA1 from the password with the random vector as salt; the
// stored text is Base64 of vector followed by ciphertext.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Data {

class DESEncryption {
  public:
    static constexpr int Iterations = 1000;
    static constexpr std::size_t BlockSize = 8;

    // Throws std::invalid_argument naming "plainText" (null) or "password"
    // (null or empty).
    static std::string Encrypt(std::optional<std::string_view> plainText,
                               std::optional<std::string_view> password);
    static bool TryDecrypt(std::string_view cipherText, std::string_view password,
                           std::string& plainText);

    // The pieces, for tests and tools that check the format.
    static std::array<std::uint8_t, 8> DeriveKey(std::string_view password,
                                                 const std::array<std::uint8_t, 8>& salt);
    static std::string EncryptWithVector(std::string_view plainText, std::string_view password,
                                         const std::array<std::uint8_t, 8>& vector);
};

// The engine's Base64 over bytes; Decode passes over whitespace, nullopt for bad input.
std::string Base64Encode(const std::uint8_t* data, std::size_t size);
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);
// Fills `out` from the system's cryptographic random source.
void RandomBytes(std::uint8_t* out, std::size_t size);
// Valid UTF-8 of `bytes`, each invalid sequence replaced by U+FFFD.
std::string DecodeUtf8(const std::uint8_t* bytes, std::size_t size);

}  // namespace Data

/*
 * Turns a text and a password into one self-contained Base64 string and back. Encryption draws
 * eight random bytes, uses them both as key salt and as CBC vector, and stores them in front of
 * the ciphertext, so decryption needs no more than the password. Encrypt checks its arguments and
 * hands over to EncryptWithVector; TryDecrypt runs the same steps backwards and reports failure
 * through its result. The byte helpers keep no state, and DataProtection.cpp uses the two Base64
 * ones as well.
 */
#include "account/DESEncryption.h"

#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/pbkdf2.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "engine/Base64.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

namespace Data {
namespace {

// Nettle's CBC functions call the block cipher through a pointer that takes an untyped context.
// This adapter restores the type; casting des_encrypt itself to that pointer type would be
// undefined behaviour.
void DesEncryptBlocks(const void* ctx, std::size_t length, std::uint8_t* dst,
                      const std::uint8_t* src) {
    des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}
void DesDecryptBlocks(const void* ctx, std::size_t length, std::uint8_t* dst,
                      const std::uint8_t* src) {
    des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

}  // namespace

std::string Base64Encode(const std::uint8_t* data, std::size_t size) {
    return engine::Base64Encode({reinterpret_cast<const char*>(data), size});
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
    // Stored texts may have been wrapped or spaced; whitespace is passed over.
    auto bytes = engine::Base64Decode(text, true);
    if (!bytes) return std::nullopt;
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

void RandomBytes(std::uint8_t* out, std::size_t size) {
    // getrandom may deliver fewer bytes than asked, so the loop moves on by what arrived until
    // nothing is left. A size of 0 makes no call.
    while (size > 0) {
        const ssize_t n = ::getrandom(out, size, 0);
        if (n < 0) {
            // A signal came before any byte was written; the same request is repeated unchanged.
            if (errno == EINTR) continue;
            throw std::runtime_error("no random source");
        }
        out += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::string DecodeUtf8(const std::uint8_t* bytes, std::size_t size) {
    return engine::Utf8::Encode(engine::Utf8::Decode({reinterpret_cast<const char*>(bytes), size}));
}

std::array<std::uint8_t, 8> DESEncryption::DeriveKey(std::string_view password,
                                                     const std::array<std::uint8_t, 8>& salt) {
    std::array<std::uint8_t, 8> key{};
    // Iteration count, salt and key length all shape the result, so changing one of them makes
    // texts already stored unreadable.
    pbkdf2_hmac_sha1(password.size(), reinterpret_cast<const std::uint8_t*>(password.data()),
                     Iterations, salt.size(), salt.data(), key.size(), key.data());
    return key;
}

std::string DESEncryption::EncryptWithVector(std::string_view plainText, std::string_view password,
                                             const std::array<std::uint8_t, 8>& vector) {
    const auto key = DeriveKey(password, vector);
    des_ctx ctx;
    des_set_key(&ctx, key.data());  // weak keys are usable; the format does not exclude them
    // The padding is 1 to 8 bytes, never 0, so it can be removed without doubt: 5 text bytes get 3
    // bytes of value 3, and 8 text bytes get a full block of 8.
    const std::size_t pad = BlockSize - plainText.size() % BlockSize;
    std::vector<std::uint8_t> buf(vector.size() + plainText.size() + pad);
    std::memcpy(buf.data(), vector.data(), vector.size());
    std::memcpy(buf.data() + vector.size(), plainText.data(), plainText.size());
    std::memset(buf.data() + vector.size() + plainText.size(), static_cast<int>(pad), pad);
    std::uint8_t iv[BlockSize];
    // cbc_encrypt overwrites the vector it is given with the last cipher block, hence the working
    // copy.
    std::memcpy(iv, vector.data(), BlockSize);
    std::uint8_t* body = buf.data() + vector.size();
    const std::size_t bodySize = buf.size() - vector.size();
    cbc_encrypt(&ctx, DesEncryptBlocks, BlockSize, iv, bodySize, body, body);
    return Base64Encode(buf.data(), buf.size());
}

std::string DESEncryption::Encrypt(std::optional<std::string_view> plainText,
                                   std::optional<std::string_view> password) {
    if (!plainText) throw std::invalid_argument("plainText");
    if (!password || password->empty()) throw std::invalid_argument("password");
    std::array<std::uint8_t, 8> vector{};
    RandomBytes(vector.data(), vector.size());
    return EncryptWithVector(*plainText, *password, vector);
}

bool DESEncryption::TryDecrypt(std::string_view cipherText, std::string_view password,
                               std::string& plainText) {
    // Cleared before any check, so each false return leaves an empty result.
    plainText.clear();
    if (cipherText.empty() || password.empty()) return false;
    // The reason goes to the log; never the key, the vector or the text.
    auto fail = [](const char* why) {
        engine::Log::Error(std::string("Protected entry not readable: ") + why);
        return false;
    };
    auto bytes = Base64Decode(cipherText);
    if (!bytes) return fail("not Base64");
    // The shortest valid input is 16 bytes, the vector and one padded block; 20 bytes fail as not
    // being whole blocks.
    if (bytes->size() < 2 * BlockSize || bytes->size() % BlockSize != 0)
        return fail("wrong length");
    std::array<std::uint8_t, 8> vector{};
    std::memcpy(vector.data(), bytes->data(), BlockSize);
    const auto key = DeriveKey(password, vector);
    des_ctx ctx;
    des_set_key(&ctx, key.data());
    std::uint8_t iv[BlockSize];
    std::memcpy(iv, vector.data(), BlockSize);
    std::uint8_t* body = bytes->data() + BlockSize;
    const std::size_t bodySize = bytes->size() - BlockSize;
    cbc_decrypt(&ctx, DesDecryptBlocks, BlockSize, iv, bodySize, body, body);
    const std::uint8_t pad = body[bodySize - 1];
    // The range is checked before the loop, as a pad above bodySize would make the start index
    // wrap around.
    if (pad == 0 || pad > BlockSize) return fail("bad padding");
    for (std::size_t i = bodySize - pad; i < bodySize; ++i)
        if (body[i] != pad) return fail("bad padding");
    plainText = DecodeUtf8(body, bodySize - pad);
    return true;
}

}  // namespace Data

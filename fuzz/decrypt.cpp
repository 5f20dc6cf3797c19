// DESEncryption::TryDecrypt on arbitrary text: false with empty text, or true
// with valid UTF-8; a fresh encryption of the input always decrypts back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "account/DESEncryption.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    if (size < 1) return 0;
    // The first byte gives a password length of 0 to 15, cut to what is left, so the text after it
    // may be empty but never starts past the end.
    const std::size_t pwLen = std::min<std::size_t>(data[0] % 16, size - 1);
    const std::string password(reinterpret_cast<const char*>(data + 1), pwLen);
    const std::string text(reinterpret_cast<const char*>(data + 1 + pwLen), size - 1 - pwLen);
    // Starts non-empty, so a failed call that leaves the output untouched is caught.
    std::string plain = "x";
    const bool ok = Data::DESEncryption::TryDecrypt(text, password, plain);
    if (!ok && !plain.empty()) std::abort();
    if (!password.empty() && text.size() < 256) {
        std::string back;
        const std::string stored = Data::DESEncryption::Encrypt(text, password);
        if (!Data::DESEncryption::TryDecrypt(stored, password, back)) std::abort();
        // Compared with the decoded input, not its raw bytes, because fuzz input need not be valid
        // UTF-8.
        if (back !=
            Data::DecodeUtf8(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
            std::abort();
    }
    return 0;
}

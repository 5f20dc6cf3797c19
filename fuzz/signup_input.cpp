// The sign-up screens' checks of what the player types or pastes: any bytes give
// an answer, and what they accept is what the server may be sent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "account/SignUpClient.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto phone = SignUpClient::NormalisePhone(text)) {
        if (phone->size() != 11 || phone->rfind("09", 0) != 0) std::abort();
        for (char c : *phone)
            if (c < '0' || c > '9') std::abort();
        if (SignUpClient::NormalisePhone(*phone) != phone) std::abort();
    }
    if (auto name = SignUpClient::CheckedNickname(text)) {
        if (name->find("<eof>") != std::string::npos ||
            name->find_first_of("@#") != std::string::npos)
            std::abort();
        if (SignUpClient::CheckedNickname(*name) != name) std::abort();
    }
    if (auto code = SignUpClient::ParseCode(text))
        if (*code < 0) std::abort();
    ChangeName::IsValidName(text);
    SignUpClient::IsValidEmailOrPhone(text);
    SignUpClient::IsValidNickname(text);
    return 0;
}

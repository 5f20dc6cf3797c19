/*
 * Encodes and decodes Base64 through Nettle, adding stricter checks on the shape of the text
 * before decoding.
 */
#include "engine/Base64.h"

#include <nettle/base64.h>

#include <algorithm>

namespace engine {

std::string Base64Encode(std::string_view bytes) {
    // Four characters for each started group of three bytes: 5 bytes take 8 characters.
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(out.data(), bytes.size(),
                      reinterpret_cast<const std::uint8_t*>(bytes.data()));
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text, bool skipWhitespace) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::string kept;
    if (skipWhitespace) {
        kept.reserve(text.size());
        std::copy_if(text.begin(), text.end(), std::back_inserter(kept),
                     [&](char c) { return !space(c); });
        // From here the view points into kept, which must live until decoding is done.
        text = kept;
    }
    // Nettle itself passes over whitespace and accepts a missing padding; the text must be
    // whole groups, and '=' may stand only in the last two places.
    if (text.size() % 4 != 0) return std::nullopt;
    const auto pad = text.find('=');
    // In a text of 8 characters the first '=' may stand at index 6 or 7, and only '=' may follow
    // it.
    if (pad != std::string_view::npos &&
        (pad + 2 < text.size() || text.find_first_not_of('=', pad) != std::string_view::npos))
        return std::nullopt;
    if (std::any_of(text.begin(), text.end(), space)) return std::nullopt;
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    std::string out(BASE64_DECODE_LENGTH(text.size()) + 1, '\0');
    std::size_t n = out.size();
    if (!base64_decode_update(&ctx, &n, reinterpret_cast<std::uint8_t*>(out.data()), text.size(),
                              text.data()) ||
        !base64_decode_final(&ctx))
        return std::nullopt;
    // The buffer is sized for the longest result; n now holds the bytes really decoded.
    out.resize(n);
    return out;
}

}  // namespace engine

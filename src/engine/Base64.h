#pragma once
// Base64 of the standard alphabet with padding, by the crypto library (Nettle).
#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string Base64Encode(std::string_view bytes);
// The bytes, or nothing unless the text is whole groups of four with '=' only at its end.
// With `skipWhitespace` spaces, tabs and line breaks anywhere are passed over first (texts
// that travelled through a form may hold them); else they are refused like any stray byte.
std::optional<std::string> Base64Decode(std::string_view text, bool skipWhitespace = false);

}  // namespace engine

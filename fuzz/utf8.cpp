// The UTF-8 decoder fed in pieces against a plain reference decoder, for arbitrary bytes
// cut into arbitrary pieces (long pieces take the block path), and the decoder on the whole
// text against both.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../tests/net/Utf8Reference.h"
#include "engine/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t piece = 1 + data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    engine::Utf8::Stream d;
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += piece)
        d.Decode({bytes.data() + i, std::min(piece, bytes.size() - i)}, out);
    if (d.Held() > 0) out += "\xEF\xBF\xBD";
    if (out != testing_support::ReferenceUtf8(bytes)) std::abort();
    // The engine's decoder replaces the same bytes.
    if (out != engine::Utf8::Encode(engine::Utf8::Decode(bytes))) std::abort();
    return 0;
}

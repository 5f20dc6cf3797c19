// Framing with random read boundaries: whatever the split, the messages equal
// those of one whole read, and every message is valid UTF-8 without the terminator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/net/Utf8Reference.h"
#include "net/MessageFramer.h"

namespace {
// Valid UTF-8 is what the reference decoder leaves unchanged.
bool ValidUtf8(const std::string& s) {
    return testing_support::ReferenceUtf8(s) == s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte seeds the read sizes; the rest is the stream.
    unsigned seed = data[0];
    const char* stream = reinterpret_cast<const char*>(data + 1);
    const std::size_t n = size - 1;

    TcpClientKit::MessageFramer split;
    std::vector<std::string> got;
    for (std::size_t off = 0; off < n;) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t len = std::min<std::size_t>(n - off, 1 + (seed >> 16) % 300);
        split.Feed(stream + off, len, got);
        off += len;
    }
    for (const auto& m : got) {
        if (m.empty() || m.find("<eof>") != std::string::npos || !ValidUtf8(m)) std::abort();
    }
    // Every message is delivered as its terminator arrives, so however the stream is
    // cut into reads, the same messages come out as from one whole read.
    TcpClientKit::MessageFramer whole;
    std::vector<std::string> once;
    whole.Feed(stream, n, once);
    if (got != once) std::abort();
    return 0;
}

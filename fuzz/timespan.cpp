// The time-span parser: parse either fails cleanly or gives a value whose
// written form parses back to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/TimeSpan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Tools::TimeSpan t;
    if (!Tools::TimeSpan::TryParse(text, t)) return 0;
    Tools::TimeSpan back;
    if (!Tools::TimeSpan::TryParse(t.ToString(), back) || back != t) std::abort();
    return 0;
}

/*
 * Splits a server address into host and port, and assigns both only after each check has passed,
 * so a rejected text changes nothing.
 */
#include "net/NetSettings.h"

#include <charconv>

namespace TcpClientKit {

bool NetSettings::ParseServer(std::string_view text) {
    // Splitting at the last colon lets "[::1]:3000" give host "::1" and port 3000.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view h = text.substr(0, colon);
    const std::string_view p = text.substr(colon + 1);
    if (h.front() == '[') {
        if (h.size() < 3 || h.back() != ']') return false;
        h = h.substr(1, h.size() - 2);
    }
    int value = 0;
    const auto r = std::from_chars(p.data(), p.data() + p.size(), value);
    if (p.empty() || r.ec != std::errc{} || r.ptr != p.data() + p.size() || value < 1 ||
        value > 65535)
        return false;
    host = std::string(h);
    port = value;
    return true;
}

}  // namespace TcpClientKit

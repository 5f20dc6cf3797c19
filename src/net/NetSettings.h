#pragma once
// Deployment settings of the connection; the app fills them from its settings
// file and "--server host:port", the defaults are the build's shipped values.
#include <cstdint>
#include <string>
#include <string_view>

namespace TcpClientKit {

struct NetSettings {
    std::string host = "127.0.0.1";
    std::int32_t port = 3000;
    // Echo measurements of GetPing that may wait for an answer at once, and
    // how long one waits before its slot is given up.
    int pingMaxInFlight = 4;
    double pingTimeoutSeconds = 2.0;
    // A dropped link is tried again at once, then after waits that double from the first
    // up to the cap (each drawn between half and all of it), until the give-up time has
    // passed since the drop; a link that connects but gets no answer to its sign-in in
    // signInAnswerSeconds counts as a failed try.
    double reconnectFirstDelaySeconds = 0.25;
    double reconnectMaxDelaySeconds = 3.0;
    double reconnectGiveUpSeconds = 20.0;
    double signInAnswerSeconds = 5.0;

    // Reads "host:port" (a bracketed IPv6 host allowed); false leaves this unchanged.
    bool ParseServer(std::string_view text);

    static NetSettings& Current() {
        static NetSettings s;
        return s;
    }
};

}  // namespace TcpClientKit

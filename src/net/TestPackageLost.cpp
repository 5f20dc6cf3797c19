/*
 * Sends random "Test" messages, each one character longer than the last up to a maximum, and shows
 * the latest text and the count. StartTest stops the running stream before it resets the counters,
 * so two streams never share them.
 */
#include "net/TestPackageLost.h"

#include "engine/Log.h"
#include "net/Client.h"

namespace TcpClientKit {

std::string TestPackageLost::RandomString(int n) {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!?.,-_+=#*";
    // sizeof includes the closing NUL, so the last usable index is sizeof minus 2.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string s(static_cast<std::size_t>(n), ' ');
    for (char& c : s) c = kChars[pick(rng)];
    return s;
}

void TestPackageLost::StartTest() {
    if (panel) panel->SetActive(true);
    StopAllRoutines();
    sent = 0;
    length = FirstLength;
    StartRoutine(Stream());
}

engine::Routine TestPackageLost::Stream() {
    for (;;) {
        const std::string s = RandomString(length);
        try {
            Client::Send("Test", s);
        } catch (const std::exception& e) {
            engine::Log::Warning(std::string("Test message not sent: ") + e.what());
        }
        // Failed sends are counted too.
        ++sent;
        if (messageText) messageText->SetText(s);
        if (countText) countText->SetText(std::to_string(sent));
        if (length < MaxLength) ++length;
        co_await engine::Seconds{Interval};
    }
}

}  // namespace TcpClientKit

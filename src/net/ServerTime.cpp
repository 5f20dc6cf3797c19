/*
 * Keeps a running copy of the server's time. A "ServerTime" message is parsed as a tick count and
 * stored, and the clock routine is restarted to add one second per real second. The message
 * handler finds the component through the static instance, which Awake sets and OnDestroy clears.
 */
#include "net/ServerTime.h"

#include <charconv>

#include "engine/Log.h"
#include "engine/Time.h"
#include "net/Client.h"

namespace TcpClientKit {
namespace {

// A decimal 64-bit integer with optional surrounding white space and sign.
std::int64_t ParseTicks(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    // from_chars takes a minus sign but no plus, so a leading plus is dropped first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        throw std::out_of_range("Value was either too large or too small for an Int64.");
    // The parse must end at the last character, so "12x" is refused.
    if (s.empty() || r.ec != std::errc{} || r.ptr != s.data() + s.size())
        throw std::invalid_argument("Input string was not in a correct format.");
    return v;
}

}  // namespace

void ServerTime::Awake() {
    instance = this;
}

void ServerTime::OnDestroy() {
    // A newer component may have taken the slot already; its pointer must survive this one's end.
    if (instance == this) instance = nullptr;
}

void ServerTime::Start() {
    // The handler outlives screens; it reaches the clock through the instance.
    Client::On(
        "ServerTime",
        [](const std::string& data) {
            if (instance) instance->UpdateServerTime(data);
        },
        false);
}

void ServerTime::UpdateServerTime(const std::string& data) {
    try {
        time = Tools::DateTime::FromTicks(ParseTicks(data));
    } catch (const std::exception& e) {
        if (showError)
            showError(e.what());
        else
            engine::Log::Warning(std::string("Server time not read: ") + e.what());
    }
    engine::Log::Info("Server time update");
    // Two running clocks would each add a second, so the old one stops first.
    if (clock) StopRoutine(clock);
    clock = StartRoutine(Clock());
}

engine::Routine ServerTime::Clock() {
    // Deadlines count from the update, so frame lengths never add up to drift.
    double next = engine::Time::unscaledTime();
    for (;;) {
        // A wake-up 0.02 s late makes the next wait 0.98 s.
        next += 1.0;
        co_await engine::RealSeconds{next - engine::Time::unscaledTime()};
        // With less than a second left in the range, AddSeconds would throw, so the clock ends
        // here.
        if (time.Ticks() > Tools::DateTime::MaxTicks - Tools::TicksPerSecond) co_return;
        time = time.AddSeconds(1);
    }
}

}  // namespace TcpClientKit

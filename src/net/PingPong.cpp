/*
 * Starts a routine that waits for the connection and then sends a "Ping" after each interval; the
 * "Pong" reply is only logged.
 */
#include "net/PingPong.h"

#include "engine/Log.h"
#include "net/Client.h"

namespace TcpClientKit {

void PingPong::Start() {
    Client::On(
        "Pong", [](const std::string&) { engine::Log::Info("pong"); }, false);
    StartRoutine(KeepAlive());
}

engine::Routine PingPong::KeepAlive() {
    co_await engine::Until{[] { return Client::ConnectingStat() == ConnectingStatus::Connected; }};
    for (;;) {
        co_await engine::Seconds{Interval};
        // A failed send is logged and the loop goes on to the next interval.
        try {
            Client::Send("Ping");
        } catch (const std::exception& e) {
            engine::Log::Warning(std::string("Ping not sent: ") + e.what());
        }
    }
}

}  // namespace TcpClientKit

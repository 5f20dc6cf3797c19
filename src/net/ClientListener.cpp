/*
 * Carries the client's results and messages into the frame loop. The client calls Init at each
 * connection attempt; it copies address and port and starts CheckEvents anew. That routine waits
 * for the outcome, reports it, delivers queued messages while the connection lasts and then raises
 * Disconnected. Standard exceptions from handlers are logged here, so one failing handler does not
 * end the pump.
 */
#include "net/ClientListener.h"

#include "net/DisConnected.h"

#include "engine/Log.h"
#include "engine/Object.h"

namespace TcpClientKit {
namespace {

void Report(ConnectingStatus status) {
    try {
        Client::ConnectResult().Invoke(status);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Connect result handler failed: ") + e.what());
    }
}

// The event name of a message, for logs: payloads may carry tokens.
std::string_view EventName(const std::string& message) {
    // "Login:abc" gives "Login"; a message without a colon gives an empty name, so none of its
    // text reaches the log.
    const std::size_t colon = message.find(':');
    return std::string_view(message).substr(0, colon == std::string::npos ? 0 : colon);
}

}  // namespace

void ClientListener::Awake() {
    gameObject().SetDontDestroyOnLoad(true);
}

void ClientListener::Start() {
    Client::ClientListener = this;
}

void ClientListener::OnDestroy() {
    // Another listener may have registered since, and it must stay in place.
    if (Client::ClientListener == this) Client::ClientListener = nullptr;
}

void ClientListener::OnApplicationQuit() {
    Client::CloseConnection();
}

void ClientListener::Init() {
    Client::SuccessInvoke.store(false);
    DisConnected::connectionLost = false;
    Client::ServerIp = ip;
    Client::Port = port;
    // Two routines at once would both report the result and compete for the same queue.
    if (pump) StopRoutine(pump);
    pump = StartRoutine(CheckEvents());
}

void ClientListener::Deliver(const std::string& message) {
    try {
        Client::Dispatch(message);
    } catch (const std::exception& e) {
        engine::Log::Error("Handler of \"" + std::string(EventName(message)) +
                           "\" failed: " + e.what());
    } catch (...) {
        engine::Log::Error("Handler of \"" + std::string(EventName(message)) + "\" failed");
    }
}

engine::Routine ClientListener::CheckEvents() {
    while (Client::ConnectingStat() == ConnectingStatus::Noun) co_await engine::NextFrame{};
    while (Client::ConnectingStat() == ConnectingStatus::Disconnected) co_await engine::NextFrame{};

    // This can also be Noun, when the attempt was closed or the connection dropped between two
    // frames; then both blocks are skipped and only Disconnected is raised.
    const ConnectingStatus status = Client::ConnectingStat();
    if (status == ConnectingStatus::ConnectionError) {
        Report(ConnectingStatus::ConnectionError);
        // A failed attempt ends the routine without raising Disconnected; the next Init starts a
        // new one.
        co_return;
    }
    if (status == ConnectingStatus::Connected) {
        if (!Client::SuccessInvoke.load()) {
            Report(ConnectingStatus::Connected);
            Client::SuccessInvoke.store(true);
        }
        // The receive thread wakes the loop when a message arrives or the line drops.
        while (Client::ConnectingStat() == ConnectingStatus::Connected) {
            co_await engine::UntilWoken{[] {
                return Client::QueuedCount() > 0 ||
                       Client::ConnectingStat() != ConnectingStatus::Connected;
            }};
            co_await engine::EndOfFrame{};  // one message a frame, after it is drawn
            std::string message;
            // The wake may have come from a status change with nothing queued, so taking a message
            // can fail.
            if (Client::TryTakeMessage(message)) Deliver(message);
        }
    }
    // The connection was lost (or closed before it was up).
    Client::SuccessInvoke.store(false);
    try {
        Client::Disconnected().Invoke();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Disconnected handler failed: ") + e.what());
    }
}

}  // namespace TcpClientKit

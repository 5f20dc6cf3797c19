#pragma once
// The process-wide connection to the game server: one receive thread that
// frames messages into a queue, synchronous sends, and the handler registry.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "net/Socket.h"

namespace TcpClientKit {

enum class ConnectingStatus : std::int32_t {
    Disconnected = 0,
    Connected = 1,
    ConnectionError = 2,
    Noun = 3,
};

using MyDelegate = std::function<void(const std::string& data)>;
using ClientConnected = std::function<void(ConnectingStatus)>;

// Thrown by Send before any connection attempt was made.
class NotConnectedError : public std::runtime_error {
  public:
    NotConnectedError() : std::runtime_error("not connected") {}
};

// Thrown by On for a name that would break the key scheme.
class FormatError : public std::invalid_argument {
  public:
    FormatError() : std::invalid_argument("Not valid event name") {}
};

// What the client needs from its pump: re-initialise it at every attempt
// (the pump also copies its configured address and port into the client).
class IClientListener {
  public:
    virtual ~IClientListener() = default;
    virtual void Init() = 0;
};

class Client {
  public:
    static constexpr std::string_view Eof = "<eof>";
    static constexpr std::int32_t BufferSize = 2048;
    // Bound of the messages received and not yet handled (the pump hands over one a
    // frame): their text plus QueuedMessageCost each, so a flood of tiny messages is
    // bounded as well as a few large ones. A server that runs past it is not one the game
    // can follow: the connection is closed, as if it had dropped.
    static constexpr std::size_t MaxQueuedBytes = std::size_t{8} << 20;
    static constexpr std::size_t QueuedMessageCost = 32;

    static inline std::string ServerIp = "127.0.0.1";
    static inline std::int32_t Port = 3000;
    static inline IClientListener* ClientListener = nullptr;
    // True once Connected was reported for the current connection; the pump
    // owns it, CloseConnection clears it (also from the receive thread).
    static inline std::atomic<bool> SuccessInvoke{false};

    static void InitServer();
    static void ConnectToTcpServer();
    static void CloseConnection();
    // True when the last connection ended by CloseConnection (a restart, the idle close,
    // quitting) rather than by the server or the network; a new attempt clears it.
    static bool ClosedOnPurpose() { return closedOnPurpose.load(); }
    // True when the message was written or waits in the outbox for the link to come
    // back; false when it was not sent (the reason is logged).
    static bool Send(const std::string& eventName, std::optional<std::string_view> eventMessage);
    static bool Send(const std::string& eventName) { return Send(eventName, std::nullopt); }
    static bool Send(const std::string& eventName, const std::string& eventMessage) {
        return Send(eventName, std::optional<std::string_view>(eventMessage));
    }
    static bool Send(const std::string& eventName, const char* eventMessage) {
        return Send(eventName,
                    eventMessage ? std::optional<std::string_view>(eventMessage) : std::nullopt);
    }

    // The outbox, for a link that drops and comes back. With KeepWhileDown on, a message
    // that cannot go out (no live link, or Hold on while the link is signed in again) waits
    // in order; keep-alives and sign-ins never wait. FlushOutbox sends what waits and ends
    // the hold; FailOutbox gives it up, logs it and tells Undelivered how many.
    static constexpr std::size_t MaxOutbox = 512;
    static void KeepWhileDown(bool keep);
    static void Hold(bool hold);
    static bool Holding();
    static std::size_t OutboxCount();
    static void FlushOutbox();
    static void FailOutbox(const std::string& why);
    static engine::Event<std::size_t>& Undelivered();
    // Sees every message the pump hands over, before its handler (one watcher).
    static void SetWatcher(std::function<void(const std::string&)> watch);

    // The bytes Send writes: name, colon, payload, terminator. A terminator inside a JSON
    // payload (only inside a string can it be there) is written with its "<" as
    // "\u003c", the same text to any JSON reader; any other name or payload holding it
    // would split into two messages on the server, so nothing is framed (nullopt).
    static std::optional<std::string> Frame(std::string_view eventName, std::string_view payload);

    static void On(const std::string& eventName, MyDelegate handler, bool removable);
    static void RemoveEvent(const std::string& eventName);
    static void RemoveAllEvents();

    // The connect-result callback: SetConnectResult replaces every listener,
    // ConnectResult().Add adds one.
    static engine::Event<ConnectingStatus>& ConnectResult();
    static void SetConnectResult(ClientConnected callback);

    static engine::Event<>& Disconnected();

    static ConnectingStatus ConnectingStat() { return status.load(); }
    static void SetConnectingStat(ConnectingStatus s) { status.store(s); }
    static bool IsReady() { return isReady.load(); }
    static void SetReady(bool ready) { isReady.store(ready); }
    static std::shared_ptr<Socket> TcpClient();

    // The queue the receive thread fills and the pump empties.
    static bool TryTakeMessage(std::string& message);
    static std::size_t QueuedCount();
    // What the queue holds, counted as MaxQueuedBytes counts it.
    static std::size_t QueuedBytes();
    // Called on the receive thread after messages are queued, so a sleeping frame loop
    // can wake at once. It runs under the queue's lock: it must not call back into Client.
    static void SetOnQueued(std::function<void()> wake);
    // The same when the receive thread's connection comes up, fails or drops.
    static void SetOnStatusChanged(std::function<void()> wake);

    // Delivers one message to the handler whose key begins it. Returns false
    // when none matched (the message is dropped). Handler exceptions propagate.
    static bool Dispatch(const std::string& message);

    // Registered keys in registration order, with their removable flags.
    static std::vector<std::pair<std::string, bool>> RegisteredKeys();

    // Closes everything, joins the receive thread, empties the queue and the
    // registry and restores the initial values (tests and full shutdown).
    static void Reset();

  private:
    static inline std::atomic<ConnectingStatus> status{ConnectingStatus::Noun};
    static inline std::atomic<bool> isReady{false};
    static inline std::atomic<bool> closedOnPurpose{false};
};

}  // namespace TcpClientKit

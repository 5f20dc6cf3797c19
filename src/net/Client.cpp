/*
 * Runs the connection to the game server. A receive thread connects, cuts the byte stream into
 * messages and queues them under queueLock; TryTakeMessage takes them out one at a time, and
 * Dispatch hands each to the handler registered for its event name. Send writes straight to the
 * socket or, with KeepWhileDown on, lets messages wait in an outbox that FlushOutbox sends in
 * order and FailOutbox gives up. Handlers and the outbox have no lock, so they belong to the main
 * thread.
 */
#include "net/Client.h"

#include <deque>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "net/MessageFramer.h"

namespace TcpClientKit {
namespace {

// One connection attempt. `stop` is set under the queue lock, and the receive
// thread checks it under the same lock before it touches the queue or the
// status, so a stopped thread never changes either.
struct Attempt {
    std::shared_ptr<Socket> socket;
    bool stop = false;
};

// The key is the event name with its colon; RemoveAllEvents spares handlers that are not
// removable.
struct Handler {
    std::string key;
    MyDelegate handler;
    bool removable;
};

struct State {
    std::mutex queueLock;
    std::deque<std::string> tasks;
    std::size_t taskBytes = 0;         // of `tasks`, as Client::MaxQueuedBytes counts them
    std::shared_ptr<Attempt> attempt;  // written by the main thread only
    std::thread receiveThread;
    std::vector<Handler> actions;
    engine::Event<ConnectingStatus> connectResult;
    engine::Event<> disconnected;
    std::function<void()> onQueued;  // guarded by queueLock
    std::function<void()> onStatus;  // guarded by queueLock
    // The outbox and the hooks below are the main thread's.
    std::deque<std::pair<std::string, std::string>> outbox;
    bool keepWhileDown = false;
    // While set, messages that can wait go to the outbox even on a live link, until FlushOutbox or
    // FailOutbox clears it.
    bool hold = false;
    engine::Event<std::size_t> undelivered;
    std::function<void(const std::string&)> watch;

    // Destroying a std::thread that is still joinable ends the process, so it is stopped and
    // joined first.
    ~State() { StopThread(); }

    void StopThread() {
        std::shared_ptr<Attempt> old = attempt;
        if (old) {
            {
                // The lock must be released before the join below: the receive thread takes it on
                // its way out, and the two would wait for each other forever.
                std::lock_guard lock(queueLock);
                old->stop = true;
            }
            old->socket->Close();
        }
        // The receive thread never waits for itself; it ends on its own once stopped.
        if (receiveThread.joinable() && receiveThread.get_id() != std::this_thread::get_id())
            receiveThread.join();
    }
};

State& S() {
    static State s;
    return s;
}

// The fixed part makes even empty messages count towards the limit. Adding and taking must use
// this same sum, or taskBytes drifts from the queue.
std::size_t QueuedCost(const std::string& message) {
    return message.size() + Client::QueuedMessageCost;
}

// Holds its own share of the attempt, so the socket outlives a replacement of State::attempt, and
// copies of host and port, so later changes to them do not reach this thread.
void ReceiveLoop(std::shared_ptr<Attempt> attempt, std::string host, int port) {
    State& s = S();
    Socket& socket = *attempt->socket;
    std::string error;
    if (!socket.Connect(host, port, error)) {
        {
            std::lock_guard lock(s.queueLock);
            if (attempt->stop) return;
            socket.Close();
            Client::SuccessInvoke.store(false);
            Client::SetConnectingStat(ConnectingStatus::ConnectionError);
            // Called with queueLock held, so the callback must not call back into anything that
            // takes it, such as QueuedCount or TryTakeMessage. The same goes for onQueued.
            if (s.onStatus) s.onStatus();
        }
        engine::Log::Error("Socket exception: " + error);
        return;
    }
    {
        std::lock_guard lock(s.queueLock);
        if (attempt->stop) return;
        Client::SetConnectingStat(ConnectingStatus::Connected);
        Client::SetReady(true);
        if (s.onStatus) s.onStatus();
    }

    // Belongs to this connection alone, so half a message from a lost link never runs into the
    // first one of the next.
    MessageFramer framer;
    std::vector<std::string> complete;
    std::vector<char> buffer(Client::BufferSize);
    for (;;) {
        std::size_t got = 0;
        const auto r = socket.Read(buffer.data(), buffer.size(), got, error);
        if (r == Socket::ReadResult::Cancelled) return;
        if (r != Socket::ReadResult::Data) break;
        // Even when the rest does not fit, the messages completed by this read are queued first;
        // the connection closes further down.
        const bool fits = framer.Feed(buffer.data(), got, complete);
        if (!complete.empty()) {
            // Counted before the lock is taken, and before the messages are moved out and lose
            // their sizes.
            std::size_t bytes = 0;
            for (const auto& m : complete) bytes += QueuedCost(m);
            std::string flood;
            {
                std::lock_guard lock(s.queueLock);
                if (attempt->stop) return;
                // Reaching the limit exactly is still accepted; one byte more drops the waiting
                // messages along with the new ones.
                if (s.taskBytes + bytes > Client::MaxQueuedBytes) {
                    // The server sends faster than the game handles (a frame each): what it
                    // sent goes with the connection, never kept for the next one.
                    flood = "Server messages past " + std::to_string(Client::MaxQueuedBytes) +
                            " bytes waiting to be handled (" +
                            std::to_string(s.tasks.size() + complete.size()) +
                            " messages); closing the connection";
                    // Swapping with an empty deque also gives back its memory, which clear() need
                    // not do.
                    std::deque<std::string>().swap(s.tasks);
                    s.taskBytes = 0;
                } else {
                    for (auto& m : complete) s.tasks.push_back(std::move(m));
                    s.taskBytes += bytes;
                    if (s.onQueued) s.onQueued();
                }
            }
            complete.clear();
            if (!flood.empty()) {
                engine::Log::Error(flood);
                break;
            }
        }
        if (!fits) {
            // A peer that never ends its message would take all memory; the stream is lost.
            engine::Log::Error("Message longer than " + std::to_string(MessageFramer::MaxPending) +
                               " bytes without terminator; closing the connection");
            framer.Reset();
            break;
        }
    }
    // Lost connection: the server closed the stream or the read failed.
    std::lock_guard lock(s.queueLock);
    // After a deliberate stop the status belongs to whoever stopped the thread. On a real loss,
    // messages already queued stay there to be handled, and closedOnPurpose stays false.
    if (attempt->stop) return;
    Client::SetConnectingStat(ConnectingStatus::Disconnected);
    socket.Close();
    Client::SetConnectingStat(ConnectingStatus::Noun);
    Client::SuccessInvoke.store(false);
    if (s.onStatus) s.onStatus();
}

}  // namespace

void Client::InitServer() {
    if (ConnectingStat() == ConnectingStatus::Connected) return;
    engine::Log::Info("Init server");
    SetConnectingStat(ConnectingStatus::Disconnected);
    ConnectToTcpServer();
}

// Returns before the link is up; the outcome arrives through the status and the onStatus callback.
void Client::ConnectToTcpServer() {
    State& s = S();
    try {
        // The old thread must be joined first, since assigning over a joinable std::thread ends
        // the process.
        s.StopThread();
        auto attempt = std::make_shared<Attempt>();
        attempt->socket = std::make_shared<Socket>();
        isReady.store(false);
        closedOnPurpose.store(false);
        if (ClientListener != nullptr) ClientListener->Init();
        s.attempt = attempt;
        s.receiveThread = std::thread(ReceiveLoop, attempt, ServerIp, Port);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("On client connect exception\n") + e.what());
    }
}

void Client::CloseConnection() {
    State& s = S();
    // Closing also cancels an attempt still connecting, so that a closed
    // client never turns Connected afterwards.
    if (s.attempt) s.StopThread();
    closedOnPurpose.store(true);
    // Set after the thread has been stopped, so a late Connected cannot overwrite it. The attempt
    // itself remains, so TcpClient still returns the closed socket.
    SetConnectingStat(ConnectingStatus::Noun);
    SuccessInvoke.store(false);
}

// Null before the first attempt and after Reset.
std::shared_ptr<Socket> Client::TcpClient() {
    auto& a = S().attempt;
    return a ? a->socket : nullptr;
}

namespace {

// What never waits for a link to come back: a keep-alive means nothing later, and the
// sign-in is what opens the way for the rest.
bool NeverWaits(const std::string& eventName) {
    return eventName == "Ping" || eventName == "SignIn" || eventName == "ReSignIn";
}

// A full outbox refuses the new message and keeps the older ones. The payload is copied because
// the caller's view may not outlive the call.
bool Keep(const std::string& eventName, std::string_view payload) {
    State& s = S();
    if (s.outbox.size() >= Client::MaxOutbox) {
        engine::Log::Error("\"" + eventName + "\" not sent: " + std::to_string(Client::MaxOutbox) +
                           " messages already wait for the connection");
        return false;
    }
    s.outbox.emplace_back(eventName, std::string(payload));
    return true;
}

}  // namespace

// True means written or kept for later, not received by the server. Throws NotConnectedError when
// there is no attempt at all and the message may not wait.
bool Client::Send(const std::string& eventName, std::optional<std::string_view> eventMessage) {
    State& s = S();
    auto socket = TcpClient();
    const std::string_view payload = eventMessage.value_or(std::string_view{});
    const bool live =
        socket && socket->Connected() && ConnectingStat() == ConnectingStatus::Connected;
    // A non-empty outbox makes later messages queue even on a live link, to keep their order: if A
    // still waits, B goes behind it, while SignIn goes straight to the socket.
    if (s.keepWhileDown && !NeverWaits(eventName) && (s.hold || !live || !s.outbox.empty())) {
        // Checked before keeping, which is what lets FlushOutbox use Frame's result without a
        // test.
        if (!Frame(eventName, payload)) {
            engine::Log::Error("\"" + eventName +
                               "\" not sent: it holds the message terminator outside JSON text");
            return false;
        }
        return Keep(eventName, payload);
    }
    if (!socket) throw NotConnectedError();
    if (!socket->Connected()) {
        if (eventName != "Ping")
            engine::Log::Warning("\"" + eventName + "\" not sent: no connection");
        return false;
    }
    auto bytes = Frame(eventName, payload);
    if (!bytes) {
        engine::Log::Error("\"" + eventName +
                           "\" not sent: it holds the message terminator outside JSON text");
        return false;
    }
    std::string error;
    if (socket->Write(*bytes, error)) return true;
    engine::Log::Error("Socket exception: " + error);
    // The link broke under this write: the message waits for the next one.
    if (s.keepWhileDown && !NeverWaits(eventName)) return Keep(eventName, payload);
    return false;
}

void Client::KeepWhileDown(bool keep) {
    S().keepWhileDown = keep;
}

// Has an effect on Send only while KeepWhileDown is on.
void Client::Hold(bool hold) {
    S().hold = hold;
}

bool Client::Holding() {
    return S().hold;
}

std::size_t Client::OutboxCount() {
    return S().outbox.size();
}

void Client::FlushOutbox() {
    State& s = S();
    // Released even if the sending below stops early; what is left in the outbox then keeps later
    // messages behind it.
    s.hold = false;
    auto socket = TcpClient();
    while (!s.outbox.empty()) {
        if (!socket || !socket->Connected()) return;  // dropped again: they wait on
        const auto& [name, payload] = s.outbox.front();
        std::string error;
        if (!socket->Write(*Frame(name, payload), error)) {
            engine::Log::Error("Socket exception: " + error);
            return;
        }
        // Removed only after a successful write, so a message that failed stays first in line for
        // the next flush.
        s.outbox.pop_front();
    }
}

void Client::FailOutbox(const std::string& why) {
    State& s = S();
    s.hold = false;
    if (s.outbox.empty()) return;
    std::string names;
    for (const auto& m : s.outbox) names += (names.empty() ? "" : ", ") + m.first;
    const std::size_t n = s.outbox.size();
    // Emptied before the event is raised, so a handler that sends again starts with a clear
    // outbox. With A and B waiting, the log names "A, B" and handlers receive 2.
    s.outbox.clear();
    engine::Log::Error(std::to_string(n) + " messages not sent (" + why + "): " + names);
    s.undelivered.Invoke(n);
}

engine::Event<std::size_t>& Client::Undelivered() {
    return S().undelivered;
}

void Client::SetWatcher(std::function<void(const std::string&)> watch) {
    S().watch = std::move(watch);
}

// Builds name, colon, payload and terminator. A terminator inside the payload would cut the
// message short, so it is escaped where JSON allows it; otherwise the result is empty.
std::optional<std::string> Client::Frame(std::string_view eventName, std::string_view payload) {
    if (eventName.find(Eof) != std::string_view::npos) return std::nullopt;
    std::string bytes;
    bytes.reserve(eventName.size() + 1 + payload.size() + Eof.size());
    bytes.append(eventName).append(":");
    if (payload.find(Eof) == std::string_view::npos) {
        bytes.append(payload);
    } else {
        // Within valid JSON a '<' can stand only inside a string, where its escape means the same
        // character. Plain text has no such escape and is refused.
        if (!nlohmann::json::accept(payload)) return std::nullopt;
        for (std::size_t from = 0;;) {
            const std::size_t at = payload.find(Eof, from);
            // For a terminator at 6, this copies characters 0 to 5, the escape replaces character
            // 6, and copying resumes at 7. After the last one, at is npos and substr stops at the
            // end of the payload.
            bytes.append(payload.substr(from, at - from));
            if (at == std::string_view::npos) break;
            bytes.append("\\u003c");
            from = at + 1;
        }
    }
    bytes.append(Eof);
    return bytes;
}

// Registering a name again replaces its handler. A colon in the name is refused because the first
// colon of a message ends its event name.
void Client::On(const std::string& eventName, MyDelegate handler, bool removable) {
    if (eventName.find(':') != std::string::npos) throw FormatError();
    const std::string key = eventName + ":";
    for (auto& h : S().actions)
        if (h.key == key) {
            h.handler = std::move(handler);
            h.removable = removable;
            return;
        }
    S().actions.push_back({key, std::move(handler), removable});
}

void Client::RemoveEvent(const std::string& eventName) {
    const std::string key = eventName + ":";
    std::erase_if(S().actions, [&](const Handler& h) { return h.key == key; });
}

void Client::RemoveAllEvents() {
    std::erase_if(S().actions, [](const Handler& h) { return h.removable; });
}

std::vector<std::pair<std::string, bool>> Client::RegisteredKeys() {
    std::vector<std::pair<std::string, bool>> keys;
    for (auto& h : S().actions) keys.emplace_back(h.key, h.removable);
    return keys;
}

engine::Event<ConnectingStatus>& Client::ConnectResult() {
    return S().connectResult;
}

// Replaces every subscriber, including those added through ConnectResult(); an empty callback just
// removes them.
void Client::SetConnectResult(ClientConnected callback) {
    S().connectResult.Clear();
    if (callback) S().connectResult.Add(std::move(callback));
}

engine::Event<>& Client::Disconnected() {
    return S().disconnected;
}

bool Client::TryTakeMessage(std::string& message) {
    State& s = S();
    std::lock_guard lock(s.queueLock);
    if (s.tasks.empty()) return false;
    message = std::move(s.tasks.front());
    s.tasks.pop_front();
    // The size is read from the caller's string, which now holds the text.
    s.taskBytes -= QueuedCost(message);
    return true;
}

void Client::SetOnQueued(std::function<void()> wake) {
    State& s = S();
    // Callbacks run under this lock, so once this returns the old one is neither running nor
    // called again.
    std::lock_guard lock(s.queueLock);
    s.onQueued = std::move(wake);
}

void Client::SetOnStatusChanged(std::function<void()> wake) {
    State& s = S();
    std::lock_guard lock(s.queueLock);
    s.onStatus = std::move(wake);
}

std::size_t Client::QueuedCount() {
    State& s = S();
    std::lock_guard lock(s.queueLock);
    return s.tasks.size();
}

std::size_t Client::QueuedBytes() {
    State& s = S();
    std::lock_guard lock(s.queueLock);
    return s.taskBytes;
}

bool Client::Dispatch(const std::string& message) {
    // The watcher sees each message, handled or not, and is copied so that it may replace itself.
    if (auto watch = S().watch) watch(message);
    for (const auto& h : S().actions) {
        // The colon in the key keeps Score from matching "Scoreboard:5", while "Score:12" matches
        // and its handler gets "12".
        if (!message.starts_with(h.key)) continue;
        // A copy: the handler may replace or remove its own registration.
        MyDelegate handler = h.handler;
        if (handler) handler(message.substr(h.key.size()));
        // Leaving at once matters: the handler may have changed the list, which would make the
        // loop's position invalid. An empty handler still counts as handled.
        return true;
    }
    return false;
}

void Client::Reset() {
    State& s = S();
    // Stopping the thread comes first, so nothing it does can undo the values set below.
    s.StopThread();
    s.attempt.reset();
    {
        std::lock_guard lock(s.queueLock);
        s.tasks.clear();
        s.taskBytes = 0;
    }
    s.actions.clear();
    s.outbox.clear();
    s.keepWhileDown = false;
    s.hold = false;
    s.undelivered.Clear();
    s.watch = nullptr;
    s.connectResult.Clear();
    s.disconnected.Clear();
    status.store(ConnectingStatus::Noun);
    isReady.store(false);
    closedOnPurpose.store(false);
    SuccessInvoke.store(false);
    ServerIp = "127.0.0.1";
    Port = 3000;
    ClientListener = nullptr;
}

}  // namespace TcpClientKit

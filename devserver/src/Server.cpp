/*
 * Runs the network side of the game on one asio context: it accepts players and admin clients,
 * splits their input into messages or lines, hands these to the hub or the admin console, and
 * sends the answers. A player's connection has a reading session and a writing coroutine, plus a
 * sign-in deadline if one is set, which share ownership of the Connection. Two more coroutines
 * drive the match timers and the idle sweep. Their state is shared without locks, so all of it
 * must run on a single thread. Stop closes the sockets and cancels the timers, which wakes the
 * waiting coroutines so that they can end.
 */
#include "Server.h"

#include <algorithm>
#include <deque>

#include "Admin.h"
#include "Framing.h"
#include "Log.h"
#include "Quotas.h"
#include "Text.h"
#include "match/MatchTimers.h"

namespace devserver {

using asio::ip::tcp;

namespace {
// A peer that does not read its messages is dropped before it costs much memory.
constexpr size_t kMaxQueuedBytes = 8 * 1024 * 1024;
// The most one read takes; anything longer stays in the socket and is picked up by the next wait.
constexpr size_t kReadChunk = 8192;
}  // namespace

// A player's socket with its queue of outgoing frames. Send only queues and wakes Writer, so game
// code never waits on the network, and a single writer keeps frames whole and in order.
class Connection : public Peer {
  public:
    explicit Connection(tcp::socket s)
        : socket(std::move(s)), wake(socket.get_executor()), deadline(socket.get_executor()) {
        // The timer serves as a signal, not a clock: it is set never to expire, and cancelling it
        // wakes Writer.
        wake.expires_at(asio::steady_timer::time_point::max());
    }

    void Send(std::string_view name, std::string_view payload) override {
        if (closing) return;
        std::string frame = Frame(name, payload);
        queued += frame.size();
        out.push_back(std::move(frame));
        // The bound covers frames not yet taken into a batch. The frame that passes it is not sent
        // either, as closing ends Writer's loop.
        if (queued > kMaxQueuedBytes) {
            Log("conn " + std::to_string(id) + " does not read its messages; closing");
            Close();
            return;
        }
        // If Writer is in the middle of a write, this wakes nothing and loses nothing, since it
        // looks at the queue again before it waits.
        wake.cancel();
    }

    // May be called repeatedly and from any of the coroutines; only the first call acts. The flag
    // is set before the cancels so that whatever wakes sees it and stops. Errors go into `ec` and
    // are ignored, because the other side may already be gone.
    void Close() override {
        if (closing) return;
        closing = true;
        asio::error_code ec;
        socket.shutdown(tcp::socket::shutdown_both, ec);
        socket.close(ec);
        wake.cancel();
        deadline.cancel();
    }

    asio::awaitable<void> Writer() {
        while (!closing) {
            if (out.empty()) {
                asio::error_code ec;
                // There is no suspension between finding the queue empty and starting the wait, so
                // on one thread no Send can slip in between unseen.
                wake.expires_at(asio::steady_timer::time_point::max());
                co_await wake.async_wait(asio::redirect_error(asio::use_awaitable, ec));
                continue;
            }
            std::string batch;
            // Joins small frames into one write. The size is tested before each append, so the
            // last frame may carry the batch past 64 KiB, and a larger frame still goes out whole.
            while (!out.empty() && batch.size() < 64 * 1024) {
                batch += out.front();
                out.pop_front();
            }
            queued -= batch.size();
            asio::error_code ec;
            // `batch` lives in the coroutine's frame, so the buffer stays valid while the write is
            // pending, and frames queued meanwhile go to `out`.
            co_await asio::async_write(socket, asio::buffer(batch),
                                       asio::redirect_error(asio::use_awaitable, ec));
            if (ec) {
                Close();
                break;
            }
        }
    }

    tcp::socket socket;
    asio::steady_timer wake;
    asio::steady_timer deadline;  // for signing in
    std::deque<std::string> out;
    // Bytes waiting in `out`; Send adds to it and Writer subtracts what it takes.
    size_t queued = 0;
    // Time of the last complete message, not of the last byte, so a peer trickling an unfinished
    // message still counts as silent to Sweep.
    std::chrono::steady_clock::time_point lastHeard = std::chrono::steady_clock::now();
};

// Binds and listens at once, so an address or port that cannot be used throws here, before Start
// launches anything.
Server::Server(asio::io_context& io, Game& game, const std::string& host, uint16_t port,
               std::optional<uint16_t> adminPort, std::string adminToken)
    : io_(io),
      game_(game),
      acceptor_(io),
      adminToken_(std::move(adminToken)),
      matchClock_(io),
      sweepTimer_(io) {
    tcp::endpoint ep(asio::ip::make_address(host), port);
    acceptor_.open(ep.protocol());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind(ep);
    acceptor_.listen(asio::socket_base::max_listen_connections);
    // Read back from the socket because port 0 asks the system to choose one.
    port_ = acceptor_.local_endpoint().port();
    // Statistics of the results of one loop pass are written together once it is done.
    game_.GetStore().deferResults = [this] {
        asio::post(io_, [this] {
            Store& store = game_.GetStore();
            // Taken before the flush, so that a failure can be logged with the number of results
            // that were waiting.
            size_t waiting = store.WaitingResults();
            // An exception leaving a posted handler would come out of the io_context's run call,
            // so it is caught and logged here.
            try {
                store.FlushResults();
            } catch (const std::exception& e) {
                Log("statistics of " + std::to_string(waiting) +
                    " results not written: " + e.what());
            }
        });
    };
    if (adminPort) {
        // Loopback only, and every client's first line is the token: any local user can
        // reach the port, only the host can read the token file.
        tcp::endpoint aep(asio::ip::address_v4::loopback(), *adminPort);
        adminAcceptor_.emplace(io);
        adminAcceptor_->open(aep.protocol());
        adminAcceptor_->set_option(tcp::acceptor::reuse_address(true));
        adminAcceptor_->bind(aep);
        adminAcceptor_->listen();
        adminPort_ = adminAcceptor_->local_endpoint().port();
    }
}

Server::~Server() {
    // The hook captures `this`, so it must not outlive the server; the game and its store must
    // still exist at this point.
    game_.GetStore().deferResults = nullptr;
}

// The coroutines make progress only while the io_context is being run.
void Server::Start() {
    asio::co_spawn(io_, Accept(), asio::detached);
    if (adminAcceptor_) asio::co_spawn(io_, AcceptAdmin(), asio::detached);
    asio::co_spawn(io_, MatchClock(), asio::detached);
    asio::co_spawn(io_, Sweep(), asio::detached);
    Log("listening on " + acceptor_.local_endpoint().address().to_string() + ":" +
        std::to_string(port_));
    if (adminPort_) Log("admin console on 127.0.0.1:" + std::to_string(*adminPort_));
}

void Server::Stop() {
    if (stopped_) return;
    // Set before anything is closed, because the coroutines woken below test it to tell a shutdown
    // from an ordinary error or timer.
    stopped_ = true;
    asio::error_code ec;
    acceptor_.close(ec);
    if (adminAcceptor_) adminAcceptor_->close(ec);
    // Walks a copy of the set, since sessions remove themselves from the original as they end.
    for (auto& c : std::set(connections_)) c->Close();
    for (auto& s : std::set(adminSockets_)) s->close(ec);
    matchClock_.cancel();
    sweepTimer_.cancel();
}

// Closes signed-in peers that have been silent too long; those not signed in are left to the
// sign-in deadline. With a limit of 60000 ms it looks every 6000 ms, and with 300000 ms the clamp
// holds the period at 10000.
asio::awaitable<void> Server::Sweep() {
    const Limits& limits = game_.GetContext().settings.limits;
    const auto idle = std::chrono::milliseconds(limits.idleMs);
    // A tenth of the idle limit between looks: a silent connection goes at most 10 % after
    // its time; the log's dropped-line summaries ride along.
    const auto period = std::chrono::milliseconds(
        limits.idleMs > 0 ? std::clamp<int64_t>(limits.idleMs / 10, 10, 10000) : 10000);
    while (!stopped_) {
        sweepTimer_.expires_after(period);
        asio::error_code ec;
        co_await sweepTimer_.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        if (stopped_) break;
        if (limits.idleMs > 0) {
            const auto now = std::chrono::steady_clock::now();
            // Gathered first and closed afterwards, so closing cannot disturb the walk over the
            // set, and the shared pointers keep each connection alive meanwhile.
            std::vector<std::shared_ptr<Connection>> silent;
            for (const auto& c : connections_)
                if (c->userId != 0 && !c->closing && now - c->lastHeard >= idle)
                    silent.push_back(c);
            for (const auto& c : silent)
                c->CloseFor("sent nothing for " + std::to_string(limits.idleMs) + " ms");
        }
        game_.GetContext().quotas->FlushLogSummaries(game_.GetHub(), game_.GetContext().mono());
    }
}

// Sleeps until the earliest match timer is due, runs what is due, and asks again. With no timer
// pending it sleeps until `onEarlier` or Stop cancels the wait.
asio::awaitable<void> Server::MatchClock() {
    auto& timers = game_.GetMatchTimers();
    // A timer that becomes the earliest wakes the wait so it is not late.
    timers.onEarlier = [this] { matchClock_.cancel(); };
    while (!stopped_) {
        auto due = timers.NextDue();
        if (due) {
            // A timer already overdue gives a negative difference, which is raised to 0 so that
            // the wait ends at once.
            matchClock_.expires_after(
                std::chrono::milliseconds(std::max<int64_t>(0, *due - timers.Now())));
        } else {
            matchClock_.expires_at(asio::steady_timer::time_point::max());
        }
        asio::error_code ec;
        // `ec` is not examined: whether the time came or an earlier timer cut the wait short, the
        // next step is to run what is due and compute the wait afresh.
        co_await matchClock_.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        if (stopped_) break;
        // A few ms at a time: a burst of due timers waits behind the players' messages.
        timers.RunDueWithin(3000);
    }
    timers.onEarlier = nullptr;
}

asio::awaitable<void> Server::Accept() {
    const Limits& limits = game_.GetContext().settings.limits;
    // Out of descriptors and the like: the pending connection stays queued and accept fails
    // again at once, so wait, longer each time up to a second, and log once per spell.
    std::chrono::milliseconds backoff{0};
    while (!stopped_) {
        asio::error_code ec;
        tcp::socket socket =
            co_await acceptor_.async_accept(asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            if (stopped_ || ec == asio::error::operation_aborted) break;
            if (backoff.count() == 0)
                Log(std::string("accept failed: ") + ec.message() + "; backing off");
            // Doubling 0 gives 0, which the clamp raises to 10; after that come 20, 40 and so on
            // to 640, and then 1000 for as long as accept keeps failing.
            backoff = std::clamp(backoff * 2, std::chrono::milliseconds(10),
                                 std::chrono::milliseconds(1000));
            asio::steady_timer t(io_, backoff);
            co_await t.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        if (backoff.count() != 0) Log("accepting again");
        backoff = std::chrono::milliseconds(0);
        // Turns off Nagle's algorithm, so small messages are not held back to be joined with later
        // ones.
        socket.set_option(tcp::no_delay(true), ec);
        auto conn = std::make_shared<Connection>(std::move(socket));
        conn->id = nextId_++;
        // This fails if the peer has already gone. Such connections share the address "?" and so
        // one count.
        auto remote = conn->socket.remote_endpoint(ec);
        conn->address = ec ? "?" : remote.address().to_string();
        conn->remote = ec ? "?" : conn->address + ":" + std::to_string(remote.port());
        // The reference is used only before the next co_await, while no session can erase the
        // entry.
        int& open = perAddress_[conn->address];
        if (limits.connectionsPerAddress > 0 && open >= limits.connectionsPerAddress) {
            // One line a second at most, however hard the host tries.
            ++refusedSinceLog_;
            auto now = std::chrono::steady_clock::now();
            if (now - lastRefusalLog_ >= std::chrono::seconds(1)) {
                Log("conn " + std::to_string(conn->id) + " from " + conn->remote +
                    " refused: " + std::to_string(open) + " open from this address (" +
                    std::to_string(refusedSinceLog_) + " refused since the last such line)");
                lastRefusalLog_ = now;
                refusedSinceLog_ = 0;
            }
            // A refused connection was neither counted nor added to the set, so no session has to
            // undo anything.
            conn->Close();
            continue;
        }
        ++open;
        connections_.insert(conn);
        asio::co_spawn(io_, Session(conn), asio::detached);
        if (limits.signInDeadlineMs > 0)
            asio::co_spawn(io_, SignInDeadline(conn, limits.signInDeadlineMs), asio::detached);
    }
}

// Close cancels the timer, so this ends early for a connection that goes away. After a sign-in it
// runs its full time and then finds `userId` set.
asio::awaitable<void> Server::SignInDeadline(std::shared_ptr<Connection> conn, int64_t ms) {
    conn->deadline.expires_after(std::chrono::milliseconds(ms));
    asio::error_code ec;
    co_await conn->deadline.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    if (ec || conn->closing || conn->userId != 0) co_return;
    conn->closeReason = "not signed in after " + std::to_string(ms) + " ms";
    conn->Close();
}

// Owns the connection from attaching it to the hub until its closing line. The loop waits, reads,
// splits and dispatches; everything after the loop undoes what Accept and the start of this method
// set up.
asio::awaitable<void> Server::Session(std::shared_ptr<Connection> conn) {
    Context& ctx = game_.GetContext();
    if (ctx.quotas->AllowLog(*conn, ctx.mono()))
        Log("conn " + std::to_string(conn->id) + " open from " + conn->remote);
    game_.GetHub().Attach(*conn);
    // The captured pointer keeps the Connection alive until Writer has finished, even if this
    // session ends first.
    asio::co_spawn(
        io_, [conn]() -> asio::awaitable<void> { co_await conn->Writer(); }, asio::detached);
    FrameReader reader;
    std::vector<std::string> messages;
    std::string reason = "closed by peer";
    // No read buffer per connection: wait until bytes are there, then read them into
    // one buffer that all sessions share (one thread; it is consumed before the next wait).
    static char buf[kReadChunk];
    asio::error_code ec;
    conn->socket.non_blocking(true, ec);
    while (!conn->closing) {
        ec = {};
        co_await conn->socket.async_wait(tcp::socket::wait_read,
                                         asio::redirect_error(asio::use_awaitable, ec));
        size_t n = 0;
        if (!ec) n = conn->socket.read_some(asio::buffer(buf), ec);
        // Readiness can be reported with nothing left to read; in non-blocking mode that comes
        // back as an error here, and the session simply waits again.
        if (ec == asio::error::would_block || ec == asio::error::try_again) continue;
        if (ec) {
            // An orderly end of stream keeps the default reason, and other errors give their own
            // text. When this side closed the socket, the error is only a consequence, so the
            // stored close reason or the shutdown text replaces it.
            if (ec != asio::error::eof && !conn->closing) reason = ec.message();
            if (conn->closing && !stopped_)
                reason = conn->closeReason.empty() ? "closed by server" : conn->closeReason;
            if (stopped_) reason = "server shutting down";
            break;
        }
        messages.clear();
        bool ok = reader.Feed(std::string_view(buf, n), messages);
        if (!messages.empty()) conn->lastHeard = std::chrono::steady_clock::now();
        for (const auto& m : messages) {
            // A message may close its own connection; those that arrived behind it in the same
            // read are then not dispatched.
            if (conn->closing) break;
            game_.GetHub().Dispatch(*conn, m);
        }
        // Tested after the dispatch, so complete messages that came ahead of the overlong one are
        // still handled.
        if (!ok) {
            reason = "message over 64 KiB without terminator";
            break;
        }
    }
    // Does nothing if already closed; otherwise it also wakes Writer and the sign-in deadline so
    // that they let go of the connection.
    conn->Close();
    game_.Disconnected(*conn);
    connections_.erase(conn);
    // Gives back the place Accept counted, and drops the entry at zero so that addresses no longer
    // connected take no memory.
    if (auto it = perAddress_.find(conn->address); it != perAddress_.end() && --it->second <= 0)
        perAddress_.erase(it);
    int64_t dropped = ctx.quotas->TakeDroppedLogLines(*conn);
    // With lines dropped, the closing line is written even beyond the connection's share, since
    // nothing later would tell the count. Otherwise it needs a place like any other line.
    if (dropped == 0 && !ctx.quotas->AllowLog(*conn, ctx.mono())) co_return;
    std::string line = "conn " + std::to_string(conn->id);
    if (conn->userId) line += " user " + std::to_string(conn->userId);
    line += " closed: " + reason;
    if (dropped > 0) line += " (" + std::to_string(dropped) + " of its log lines dropped)";
    Log(line);
}

asio::awaitable<void> Server::AcceptAdmin() {
    while (!stopped_) {
        asio::error_code ec;
        tcp::socket socket =
            co_await adminAcceptor_->async_accept(asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            if (stopped_ || ec == asio::error::operation_aborted) break;
            continue;
        }
        asio::co_spawn(io_, AdminSession(std::move(socket)), asio::detached);
    }
}

// Serves one admin client line by line: the first line must match the token, and each later one is
// run as a command and answered before the next is read.
asio::awaitable<void> Server::AdminSession(tcp::socket s) {
    // Shared with `adminSockets_` so that Stop can close the socket while this coroutine waits on
    // it.
    auto socket = std::make_shared<tcp::socket>(std::move(s));
    adminSockets_.insert(socket);
    std::string buffer;
    bool trusted = false;
    for (;;) {
        asio::error_code ec;
        size_t n =
            co_await asio::async_read_until(*socket, asio::dynamic_buffer(buffer, 16 * 1024), '\n',
                                            asio::redirect_error(asio::use_awaitable, ec));
        if (ec) break;
        // `n` includes the newline, which is cut off here. The read may have brought in more than
        // one line, so only the first `n` bytes are erased and the rest wait for the next round.
        std::string line = buffer.substr(0, n - 1);
        buffer.erase(0, n);
        if (!trusted) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // An empty configured token admits nobody, not even a client that sends an empty line.
            trusted = !adminToken_.empty() && SameSecret(line, adminToken_);
            std::string reply = trusted ? "ok\n" : "error: the first line must be the token\n";
            Log(trusted ? "admin console connected"
                        : "admin console refused a client without the token");
            co_await asio::async_write(*socket, asio::buffer(reply),
                                       asio::redirect_error(asio::use_awaitable, ec));
            // A refused client gets its answer first and is then disconnected, so each connection
            // has a single try.
            if (!trusted || ec || stopped_) break;
            continue;
        }
        std::string reply = game_.GetAdmin().Execute(line);
        co_await asio::async_write(*socket, asio::buffer(reply),
                                   asio::redirect_error(asio::use_awaitable, ec));
        if (ec || stopped_) break;
    }
    asio::error_code ec;
    socket->close(ec);
    adminSockets_.erase(socket);
    // A refused client was logged at its refusal, so only accepted ones get a closing line.
    if (trusted) Log("admin console disconnected");
}

}  // namespace devserver

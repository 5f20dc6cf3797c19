// The connections as the game sees them and the map from event name to handler.
// Modules register their events here; a later match module adds its own the same way.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace devserver {

// One client connection. The network layer implements Send and Close; tests and the
// fuzz target use in-memory peers.
class Peer {
  public:
    virtual ~Peer() = default;
    virtual void Send(std::string_view name, std::string_view payload) = 0;
    virtual void Close() = 0;

    uint64_t id = 0;
    std::string remote;
    std::string address;      // the remote host without its port: what per-address caps count
    int64_t userId = 0;       // 0 until a sign-in succeeds
    bool closing = false;     // set once it is being closed: it no longer counts anywhere
    std::string closeReason;  // why the server ended it, for the closing log line
    // Closes it with a reason for the log.
    void CloseFor(std::string why) {
        if (closing) return;
        closeReason = std::move(why);
        Close();
    }
    // Log lines it caused in the current minute and those dropped over its share.
    struct LogWindow {
        int64_t start = INT64_MIN;
        int lines = 0;
        int64_t dropped = 0;
    } logWindow;

    // Per-connection state the handlers keep.
    std::set<std::string, std::less<>> unknownLogged;
    struct Code {
        std::string phone, nickname;
        int code = 0;
        int64_t expires = 0;  // on the monotonic clock
        int attemptsLeft = 0;
        int64_t userId = 0;
    };
    std::optional<Code> signUpCode, signInCode;
};

class Hub {
  public:
    enum class Access { Anyone, SignedIn };
    using Handler = std::function<void(Peer&, std::string_view payload)>;

    void On(std::string name, Access access, Handler handler);
    // Another module's look at an event: runs just before its handler, whenever that
    // handler runs.
    void Watch(std::string name, std::function<void(Peer&)> watcher);
    bool Has(std::string_view name) const { return handlers_.count(std::string(name)) > 0; }
    // Splits the message at its first colon and runs the handler. Unknown events are
    // logged once per connection; a failing handler is logged and the peer goes on.
    void Dispatch(Peer& peer, std::string_view message);
    // Runs after a handler failed on the database (disk full, I/O error), so that the
    // peer still gets an answer it shows rather than silence.
    std::function<void(Peer&, std::string_view event)> onStorageFailure;

    void Attach(Peer& peer);
    void Detach(Peer& peer);
    const std::map<uint64_t, Peer*>& Peers() const { return peers_; }
    size_t SignedInCount() const;
    void ForUser(int64_t user, const std::function<void(Peer&)>& f) const;
    void ForSignedIn(const std::function<void(Peer&)>& f) const;
    // Set by the game: false when the peer has used up its share of log lines.
    std::function<bool(Peer&)> mayLog;

  private:
    struct Entry {
        Access access;
        Handler handler;
    };
    std::unordered_map<std::string, Entry> handlers_;
    std::unordered_map<std::string, std::vector<std::function<void(Peer&)>>> watchers_;
    std::map<uint64_t, Peer*> peers_;
};

}  // namespace devserver

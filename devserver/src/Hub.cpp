/*
 * Routes each incoming message to the handler registered for its event name and keeps the list of
 * open connections. Dispatch splits the message, checks the name and the sign-in, runs the event's
 * watchers and then its handler, and catches their standard exceptions so that one failing request
 * does not end the connection.
 */
#include "Hub.h"

#include <exception>

#include "Db.h"
#include "Framing.h"
#include "Log.h"
#include "Text.h"

namespace devserver {

namespace {
// Bounds the names remembered for the once-per-connection log line.
constexpr size_t kMaxRememberedUnknown = 64;
}  // namespace

void Hub::On(std::string name, Access access, Handler handler) {
    // Registering a name again replaces its handler, whereas Watch adds to a list.
    handlers_[std::move(name)] = Entry{access, std::move(handler)};
}

void Hub::Watch(std::string name, std::function<void(Peer&)> watcher) {
    watchers_[std::move(name)].push_back(std::move(watcher));
}

void Hub::Dispatch(Peer& peer, std::string_view message) {
    Message m = SplitMessage(message);
    std::string prefix = "conn " + std::to_string(peer.id) + " ";
    // Asked only when a line is about to be written; with no mayLog set, nothing is held back.
    auto quiet = [&] { return mayLog && !mayLog(peer); };
    if (!m.valid) {
        if (quiet()) return;
        Log(prefix + "malformed message without event name (" + std::to_string(message.size()) +
            " bytes) ignored");
        return;
    }
    auto it = handlers_.find(std::string(m.name));
    if (it == handlers_.end()) {
        if (!peer.unknownLogged.count(m.name) &&
            peer.unknownLogged.size() < kMaxRememberedUnknown) {
            // Remembered before the quota is asked, so a name whose line was held back is not
            // logged later either.
            peer.unknownLogged.emplace(m.name);
            if (quiet()) return;
            Log(prefix + "unknown event \"" + ForLog(m.name) + "\" ignored");
        }
        return;
    }
    if (it->second.access == Access::SignedIn && peer.userId == 0) {
        std::string key = "!" + std::string(m.name);  // remembered beside the unknown names
        if (!peer.unknownLogged.count(key) && peer.unknownLogged.size() < kMaxRememberedUnknown) {
            peer.unknownLogged.insert(key);
            if (quiet()) return;
            Log(prefix + std::string(m.name) + " before sign-in ignored");
        }
        return;
    }
    try {
        // Watchers share the handler's try block: if one throws, the handler does not run.
        if (auto w = watchers_.find(it->first); w != watchers_.end())
            for (const auto& watcher : w->second) watcher(peer);
        it->second.handler(peer, m.payload);
    } catch (const DbError& e) {
        Log(prefix + std::string(m.name) + " failed: " + ForLog(e.what(), 200));
        // The answer may fail as well, and an exception thrown inside a catch block is not caught
        // by the one beside it.
        try {
            if (onStorageFailure) onStorageFailure(peer, m.name);
        } catch (const std::exception& again) {
            Log(prefix + "no answer to the failed " + std::string(m.name) + ": " +
                ForLog(again.what(), 200));
        }
    } catch (const std::exception& e) {
        if (quiet()) return;
        Log(prefix + std::string(m.name) + " failed: " + ForLog(e.what(), 200));
    }
}

void Hub::Attach(Peer& peer) {
    // Only the address is kept, so the peer must be detached before it is destroyed.
    peers_[peer.id] = &peer;
}

void Hub::Detach(Peer& peer) {
    peers_.erase(peer.id);
}

size_t Hub::SignedInCount() const {
    size_t n = 0;
    for (const auto& [id, p] : peers_)
        if (p->userId != 0) ++n;
    return n;
}

// One user may have several connections, and each gets the call. The callback must not detach
// peers, as that would invalidate the loop's iterator.
void Hub::ForUser(int64_t user, const std::function<void(Peer&)>& f) const {
    for (const auto& [id, p] : peers_)
        if (p->userId == user) f(*p);
}

void Hub::ForSignedIn(const std::function<void(Peer&)>& f) const {
    for (const auto& [id, p] : peers_)
        if (p->userId != 0) f(*p);
}

}  // namespace devserver

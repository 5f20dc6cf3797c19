#include "Quotas.h"

#include <vector>

#include "Log.h"
#include "Text.h"

namespace devserver {

bool RateWindow::Allow(const std::string& key, int limit, int64_t now) {
    if (limit <= 0) return true;
    Sweep(now);
    auto& times = hits_[key];
    while (!times.empty() && times.front() <= now - windowMs_) times.pop_front();
    if (times.size() >= size_t(limit)) return false;
    times.push_back(now);
    return true;
}

void RateWindow::Sweep(int64_t now) {
    // Forgotten keys go once a window, so a flood of addresses cannot grow the map for good.
    if (lastSweep_ != INT64_MIN && now - lastSweep_ < windowMs_) return;
    lastSweep_ = now;
    for (auto it = hits_.begin(); it != hits_.end();) {
        bool stale = it->second.empty() || it->second.back() <= now - windowMs_;
        it = stale ? hits_.erase(it) : std::next(it);
    }
}

Quotas::Quotas(const Limits& limits, Store& store) : limits_(limits), store_(store) {
    // The per-account bound counts rows by sender on every submission.
    store_.Database().ExecScript(
        "CREATE INDEX IF NOT EXISTS feedback_user ON feedback(user_id);"
        "CREATE INDEX IF NOT EXISTS reports_reporter ON reports(reporter);");
}

bool Quotas::AllowGuest(const Peer& p, int64_t now) {
    return guests_.Allow(p.address, limits_.guestsPerAddressPerMinute, now);
}

bool Quotas::AllowSubmission(const Peer& p, int64_t now, std::string& why) {
    int stored = limits_.storedSubmissionsPerAccount;
    if (stored > 0) {
        int64_t n = 0;
        for (const char* sql : {"SELECT COUNT(*) FROM feedback WHERE user_id = ?",
                                "SELECT COUNT(*) FROM reports WHERE reporter = ?"}) {
            auto s = store_.Database().Prepare(sql);
            s.Bind(1, p.userId);
            if (s.Step()) n += s.Int(0);
        }
        if (n >= stored) {
            why = "this account already stored " + std::to_string(n);
            return false;
        }
    }
    if (!byAddress_.Allow(p.address, limits_.submissionsPerAddressPerMinute, now)) {
        why = "too many from this address";
        return false;
    }
    if (!byAccount_.Allow(std::to_string(p.userId), limits_.submissionsPerAccountPerMinute, now)) {
        why = "too many from this account";
        return false;
    }
    return true;
}

namespace {
constexpr int64_t kLogWindowMs = 60 * 1000;

void TellDropped(const std::string& who, const Peer::LogWindow& w, int limit) {
    Log(who + ": " + std::to_string(w.dropped) + " log lines dropped in a minute (at most " +
        std::to_string(limit) + " a minute)");
}

// Starts a new window once the old one is over, telling what the old one dropped; `who`
// names the key only then, so a line within its share builds no text.
template <class Who>
void Roll(Peer::LogWindow& w, int64_t now, int limit, const Who& who) {
    if (w.start != INT64_MIN && now - w.start < kLogWindowMs) return;
    if (w.dropped > 0) TellDropped(who(), w, limit);
    w = {now, 0, 0};
}

std::string ConnName(const Peer& p) {
    std::string s = "conn " + std::to_string(p.id);
    if (p.userId) s += " user " + std::to_string(p.userId);
    return s;
}
}  // namespace

bool Quotas::AdmitSignIn(Hub& hub, Peer& p, int64_t user, std::string& why) {
    if (limits_.connectionsPerAccount <= 0 && limits_.signedInPerAddress <= 0) return true;
    // The map is ordered by connection id: the first ones found are the oldest.
    std::vector<Peer*> mine;
    int fromAddress = 0;
    for (const auto& [id, q] : hub.Peers()) {
        if (q == &p || q->closing || q->userId == 0) continue;
        if (q->userId == user) mine.push_back(q);
        if (q->address == p.address) ++fromAddress;
    }
    size_t over = 0;
    if (limits_.connectionsPerAccount > 0 && mine.size() >= size_t(limits_.connectionsPerAccount))
        over = mine.size() - size_t(limits_.connectionsPerAccount) + 1;
    for (size_t i = 0; i < over; ++i)
        if (mine[i]->address == p.address) --fromAddress;
    // A peer already signed in from this address is not a newcomer to it.
    if (limits_.signedInPerAddress > 0 && p.userId == 0 &&
        fromAddress >= limits_.signedInPerAddress) {
        why = std::to_string(fromAddress) + " connections from " + ForLog(p.address) +
              " signed in already";
        return false;
    }
    for (size_t i = 0; i < over; ++i)
        mine[i]->CloseFor("replaced by conn " + std::to_string(p.id) +
                          " of the same account (at most " +
                          std::to_string(limits_.connectionsPerAccount) + " connections)");
    return true;
}

bool Quotas::AllowLog(Peer& p, int64_t now) {
    const int perConn = limits_.logLinesPerConnectionPerMinute;
    const int perAddress = limits_.logLinesPerAddressPerMinute;
    if (perConn > 0) {
        Roll(p.logWindow, now, perConn, [&] { return ConnName(p); });
        if (p.logWindow.lines >= perConn) {
            ++p.logWindow.dropped;
            return false;
        }
    }
    if (perAddress > 0) {
        auto& w = logByAddress_[p.address];
        Roll(w, now, perAddress, [&] { return "address " + ForLog(p.address); });
        if (w.lines >= perAddress) {
            ++w.dropped;
            return false;
        }
        ++w.lines;
    }
    ++p.logWindow.lines;
    return true;
}

void Quotas::FlushLogSummaries(const Hub& hub, int64_t now) {
    // Windows last a minute: looking more often than every few seconds tells nothing sooner.
    if (lastLogFlush_ != INT64_MIN && now - lastLogFlush_ < 5000) return;
    lastLogFlush_ = now;
    if (limits_.logLinesPerConnectionPerMinute > 0)
        for (const auto& [id, p] : hub.Peers()) {
            auto& w = p->logWindow;
            if (w.dropped > 0 && now - w.start >= kLogWindowMs)
                Roll(w, now, limits_.logLinesPerConnectionPerMinute, [&] { return ConnName(*p); });
        }
    for (auto it = logByAddress_.begin(); it != logByAddress_.end();) {
        auto& w = it->second;
        if (now - w.start < kLogWindowMs) {
            ++it;
            continue;
        }
        if (w.dropped > 0)
            TellDropped("address " + ForLog(it->first), w, limits_.logLinesPerAddressPerMinute);
        it = logByAddress_.erase(it);
    }
}

int64_t Quotas::TakeDroppedLogLines(Peer& p) {
    return std::exchange(p.logWindow.dropped, 0);
}

}  // namespace devserver

/*
 * Decides whether one more action by a peer may go ahead, from two kinds of bound: sliding time
 * windows held in memory, and counts or sums of rows read from the database. The windows start
 * empty with each Quotas object, while the stored bounds last as long as the rows do. Codes and
 * stored events check all their windows before charging any. Log lines are rationed separately, in
 * fixed minutes that count what they drop and report it later.
 */
#include "Quotas.h"

#include <algorithm>
#include <vector>

#include "Log.h"
#include "Text.h"

namespace devserver {

// The inner SELECT skips the newest `keep` rows and returns the rest, since SQLite reads LIMIT -1
// as no limit: with 5 matching rows and keep 3, the 2 oldest go. The outer DELETE matches on `key`
// alone, so `key` must be unique across the table. `which` follows an AND without parentheses, so
// a condition with OR must bring its own.
void KeepNewestRows(Db& db, std::string_view table, std::string_view key, std::string_view which,
                    std::string_view newest, int64_t user, int64_t keep) {
    std::string sql = "DELETE FROM ";
    sql.append(table).append(" WHERE ").append(key).append(" IN (SELECT ").append(key);
    sql.append(" FROM ").append(table).append(" WHERE user_id = ? AND ").append(which);
    sql.append(" ORDER BY ").append(newest).append(" DESC, rowid DESC LIMIT -1 OFFSET ?)");
    db.Prepare(sql).Bind(1, user).Bind(2, keep).Run();
}

// Times are appended in clock order, so expired ones are all at the front. With a 60000 ms window,
// limit 2 and hits at 0 and 20000, a call at 30000 is refused; at 60000 the first hit has expired
// and the call passes. Refused calls are not recorded, so retrying does not prolong the wait.
bool RateWindow::Allow(const std::string& key, int limit, int64_t now) {
    if (limit <= 0) return true;
    Sweep(now);
    auto& times = hits_[key];
    while (!times.empty() && times.front() <= now - windowMs_) times.pop_front();
    if (times.size() >= size_t(limit)) return false;
    times.push_back(now);
    return true;
}

bool RateWindow::Check(const std::string& key, int limit, int64_t now) {
    if (limit <= 0) return true;
    Sweep(now);
    // Uses find rather than [], so asking about an unknown key leaves no entry behind.
    auto it = hits_.find(key);
    if (it == hits_.end()) return true;
    auto& times = it->second;
    while (!times.empty() && times.front() <= now - windowMs_) times.pop_front();
    return times.size() < size_t(limit);
}

// The INT64_MIN test comes first because subtracting that start value from `now` would overflow.
void RateWindow::Sweep(int64_t now) {
    // Forgotten keys go once a window, so a flood of addresses cannot grow the map for good.
    if (lastSweep_ != INT64_MIN && now - lastSweep_ < windowMs_) return;
    lastSweep_ = now;
    for (auto it = hits_.begin(); it != hits_.end();) {
        // The last time is the newest, so once it has expired the whole key has.
        bool stale = it->second.empty() || it->second.back() <= now - windowMs_;
        it = stale ? hits_.erase(it) : std::next(it);
    }
}

// The cooldown window must have some length even when the setting is 0 or less; AllowCode then
// skips it altogether.
Quotas::Quotas(const Limits& limits, Store& store)
    : limits_(limits), store_(store), codeCooldown_(std::max<int64_t>(1, limits.codeCooldownMs)) {
    // The per-account bounds count rows by sender on every submission.
    store_.Database().ExecScript(
        "CREATE INDEX IF NOT EXISTS feedback_user ON feedback(user_id);"
        "CREATE INDEX IF NOT EXISTS reports_reporter ON reports(reporter);"
        "CREATE INDEX IF NOT EXISTS reviews_user ON reviews(user_id);");
}

bool Quotas::AllowGuest(const Peer& p, int64_t now) {
    return guests_.Allow(p.address, limits_.guestsPerAddressPerMinute, now);
}

// The stored total comes first, so an account that is full uses up no place in the minute windows.
// Feedback and reports share one bound: 3 of one and 2 of the other count as 5.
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

int64_t Quotas::PuzzleCoinsAllowed(int64_t user, int64_t coins, int64_t now) {
    const int cap = limits_.puzzleCoinsPerAccountPerDay;
    if (cap <= 0) return coins;
    constexpr int64_t kDayMs = 24 * 3600 * 1000;
    // Everything paid from the day's start on, later rows too: a wall clock set back
    // does not open the day's coins again.
    const int64_t day = now - ((now % kDayMs) + kDayMs) % kDayMs;
    auto s = store_.Database().Prepare(
        "SELECT COALESCE(SUM(coin_delta), 0) FROM ledger WHERE user_id = ? AND kind = 'jadid' AND "
        "at >= ?");
    s.Bind(1, user).Bind(2, day);
    const int64_t paid = s.Step() ? s.Int(0) : 0;
    // Pays only what is left of the cap: with cap 100, 80 paid and 50 asked, 20 is allowed. If
    // more than the cap was already paid, the lower bound gives 0. `coins` must not be negative,
    // or the clamp's bounds would cross.
    return std::clamp<int64_t>(cap - paid, 0, coins);
}

// Both windows are checked before either is charged, so a refusal for the account costs the
// address nothing.
bool Quotas::AllowStoredEvent(const Peer& p, int64_t mono, std::string& why) {
    if (!eventsByAddress_.Check(p.address, limits_.storedEventsPerAddressPerMinute, mono)) {
        why = "too many from this address";
        return false;
    }
    std::string account = std::to_string(p.userId);
    if (!eventsByAccount_.Check(account, limits_.storedEventsPerAccountPerMinute, mono)) {
        why = "too many from this account";
        return false;
    }
    // A window with no limit returns from Check before it sweeps, so times added to it would pile
    // up without being removed.
    if (limits_.storedEventsPerAddressPerMinute > 0) eventsByAddress_.Add(p.address, mono);
    if (limits_.storedEventsPerAccountPerMinute > 0) eventsByAccount_.Add(account, mono);
    return true;
}

// The lasting bound on rows is tested before the windows, so a click refused by it is not counted
// as a stored event.
bool Quotas::AllowReviewClick(const Peer& p, int64_t mono, std::string& why) {
    if (int stored = limits_.storedReviewClicksPerAccount; stored > 0) {
        auto s = store_.Database().Prepare("SELECT COUNT(*) FROM reviews WHERE user_id = ?");
        s.Bind(1, p.userId);
        if (s.Step() && s.Int(0) >= stored) {
            why = "this account already stored " + std::to_string(s.Int(0));
            return false;
        }
    }
    return AllowStoredEvent(p, mono, why);
}

// Runs the requester's own windows, then the number's cooldown, and records the request only once
// all have passed. `why` is the reason in words and `text` names the message to show.
bool Quotas::AllowCode(const Peer& p, const std::string& phone, int perNumberPerHour, int64_t mono,
                       std::string& why, std::string& text) {
    const std::string connection = std::to_string(p.id), account = std::to_string(p.userId),
                      numberHere = phone + " " + p.address;
    // Holds references to the members and to the key strings above, so the table is valid only
    // inside this call.
    struct Window {
        RateWindow& window;
        const std::string& key;
        int limit;
        const char* why;
    };
    const Window own[] = {
        {codesByConnection_, connection, limits_.codeRequestsPerConnection, "this connection"},
        {codesByAccount_, account, limits_.codeRequestsPerAccountPerHour, "this account"},
        {codesByAddress_, p.address, limits_.codeRequestsPerAddressPerHour, "this address"},
        {codesByNumberAndAddress_, numberHere, perNumberPerHour, "this number from this address"},
    };
    for (const auto& w : own)
        if (!w.window.Check(w.key, w.limit, mono)) {
            why = std::string("too many requests from ") + w.why;
            // Compares addresses to tell which window refused: only the one for number and address
            // together has its own text.
            text = &w.window == &codesByNumberAndAddress_ ? "codeTooMany" : "codeRequestsMany";
            return false;
        }
    // A limit of 1 turns the window into a cooldown: one code recorded for the number blocks the
    // next until it expires or CodeConfirmed forgets it.
    if (limits_.codeCooldownMs > 0 && !codeCooldown_.Check(phone, 1, mono)) {
        why = "a code was sent to this number less than " +
              std::to_string(limits_.codeCooldownMs / 1000) + " s ago";
        text = "codeWait";
        return false;
    }
    // Nothing returns between here and the end, so a request is charged to all its active windows
    // or to none.
    for (const auto& w : own)
        if (w.limit > 0) w.window.Add(w.key, mono);
    if (limits_.codeCooldownMs > 0) codeCooldown_.Add(phone, mono);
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
    // INT64_MIN marks a window never used; it is tested first to keep the subtraction from
    // overflowing.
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

// Works in two passes: it first counts what would have to close, and closes only once the address
// cap has passed, so a refused sign-in leaves the account's other connections alone.
bool Quotas::AdmitSignIn(Hub& hub, Peer& p, int64_t user, std::string& why) {
    if (limits_.connectionsPerAccount <= 0 && limits_.signedInPerAddress <= 0) return true;
    // The map is ordered by connection id: the first ones found are the oldest.
    std::vector<Peer*> mine;
    int fromAddress = 0;
    for (const auto& [id, q] : hub.Peers()) {
        // Connections already closing, or not signed in, hold no place under either cap.
        if (q == &p || q->closing || q->userId == 0) continue;
        if (q->userId == user) mine.push_back(q);
        if (q->address == p.address) ++fromAddress;
    }
    size_t over = 0;
    // The extra 1 makes room for `p`: with a cap of 2 and 3 others open, 2 are closed, leaving 1
    // plus `p`.
    if (limits_.connectionsPerAccount > 0 && mine.size() >= size_t(limits_.connectionsPerAccount))
        over = mine.size() - size_t(limits_.connectionsPerAccount) + 1;
    // Those about to be closed free their places at this address, so replacing one's own
    // connection works even when the address is full.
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

// The connection's share is tested before the address's, so one noisy connection that has used up
// its own share takes no more of what its neighbours have. A line counts for the connection only
// once both have let it through.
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

// Reports windows that ended without a later line to roll them over, which would otherwise keep
// their dropped counts untold.
void Quotas::FlushLogSummaries(const Hub& hub, int64_t now) {
    // Windows last a minute: looking more often than every few seconds tells nothing sooner.
    if (lastLogFlush_ != INT64_MIN && now - lastLogFlush_ < 5000) return;
    lastLogFlush_ = now;
    if (limits_.logLinesPerConnectionPerMinute > 0)
        for (const auto& entry : hub.Peers()) {
            Peer* p = entry.second;  // a named pointer: clang 14 cannot capture a binding
            auto& w = p->logWindow;
            // Testing `dropped` first also skips windows never started, whose INT64_MIN start
            // would overflow the subtraction.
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
        // Erased whether or not anything was dropped; the address gets a fresh window with its
        // next line. erase returns the next iterator, so the loop does not advance again here.
        it = logByAddress_.erase(it);
    }
}

// Resets the count as it reads it, so the same lines are not told again by a later summary.
int64_t Quotas::TakeDroppedLogLines(Peer& p) {
    return std::exchange(p.logWindow.dropped, 0);
}

}  // namespace devserver

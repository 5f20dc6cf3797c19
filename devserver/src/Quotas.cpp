#include "Quotas.h"

#include <algorithm>
#include <vector>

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
    return std::clamp<int64_t>(cap - paid, 0, coins);
}

}  // namespace devserver

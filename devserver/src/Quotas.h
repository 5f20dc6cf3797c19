// Caps on what one host or one account may use up: sliding one-minute windows keyed by
// address or account, and the bound on rows one account may leave in the database.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

#include "Hub.h"
#include "Settings.h"
#include "Store.h"

namespace devserver {

// Ends the one log line a connection gets a minute for refusals by the quotas.
inline constexpr const char* kQuietMinute = " (further refusals this minute not logged)";

// Counts events per key over the last `windowMs`; a limit of 0 lets everything through.
// Every `now` here is the monotonic clock (Context::mono): a wall clock step refills nothing.
class RateWindow {
  public:
    explicit RateWindow(int64_t windowMs = 60 * 1000) : windowMs_(windowMs) {}
    // True (and counted) when fewer than `limit` events of `key` fell in the window.
    bool Allow(const std::string& key, int limit, int64_t now);
    // Allow in two steps, for a request that must pass several windows before any counts it.
    bool Check(const std::string& key, int limit, int64_t now);
    void Add(const std::string& key, int64_t now) { hits_[key].push_back(now); }
    void Forget(const std::string& key) { hits_.erase(key); }
    size_t Keys() const { return hits_.size(); }

  private:
    void Sweep(int64_t now);
    int64_t windowMs_;
    std::unordered_map<std::string, std::deque<int64_t>> hits_;
    int64_t lastSweep_ = INT64_MIN;
};

// Deletes an account's rows of `table` matching `which` beyond its newest `keep` (by `newest`,
// then by insertion). Every name and condition here is the caller's constant SQL.
void KeepNewestRows(Db& db, std::string_view table, std::string_view key, std::string_view which,
                    std::string_view newest, int64_t user, int64_t keep);

class Quotas {
  public:
    Quotas(const Limits& limits, Store& store);
    // A new guest account from the peer's address.
    bool AllowGuest(const Peer& p, int64_t now);
    // One more stored "SendFeedback" or "ReportUser" from a signed-in peer. On refusal
    // `why` says which bound was hit.
    bool AllowSubmission(const Peer& p, int64_t now, std::string& why);
    // How many of `coins` the word puzzle may still pay `user` on the UTC day of `now`
    // (wall clock), from the ledger; call it inside the paying transaction.
    int64_t PuzzleCoinsAllowed(int64_t user, int64_t coins, int64_t now);

    // One more stored analytics event, review click or kept cancelled store order, by
    // `mono` (the monotonic clock).
    bool AllowStoredEvent(const Peer& p, int64_t mono, std::string& why);
    // A review click row: the stored-event windows and the account's bound of rows.
    bool AllowReviewClick(const Peer& p, int64_t mono, std::string& why);
    // A confirmation code for `phone`. The requester's own caps (connection, account,
    // address, and this number from this address) are checked first and a refusal by them
    // costs the number nothing; then the number's short cooldown, shared by everyone, so a
    // stranger can delay its owner by a minute, never lock them out. On refusal `text` is
    // the settings' text to show.
    bool AllowCode(const Peer& p, const std::string& phone, int perNumberPerHour, int64_t mono,
                   std::string& why, std::string& text);
    // Whether a refusal by the quotas above is worth a log line: the first one of a
    // connection in a minute, so that a flood of refused requests does not fill the log.
    bool LogRefusal(const Peer& p, int64_t mono) {
        return refusalsLogged_.Allow(std::to_string(p.id), 1, mono);
    }
    // A code for `phone` was confirmed: nothing is pending for it, its cooldown ends.
    void CodeConfirmed(const std::string& phone) { codeCooldown_.Forget(phone); }

    // Room for `p` signing in as `user`: the account's oldest connections over its cap are
    // closed (`p` itself never counts); false, with `why`, when the peer's address already
    // holds its cap of signed-in connections, and then nothing is closed.
    bool AdmitSignIn(Hub& hub, Peer& p, int64_t user, std::string& why);

    // One more log line caused by `p`; false when its connection or its address has had its
    // share this minute. Dropped lines are counted and told in one line when the minute ends
    // (at the next line or the next FlushLogSummaries) or when the connection closes.
    bool AllowLog(Peer& p, int64_t now);
    // Tells the minutes that have ended with lines dropped and forgets the addresses idle
    // for a minute; does the work at most once in five seconds.
    void FlushLogSummaries(const Hub& hub, int64_t now);
    // The lines of `p` dropped and not yet told, for its closing line.
    int64_t TakeDroppedLogLines(Peer& p);

  private:
    const Limits& limits_;
    Store& store_;
    RateWindow guests_, byAccount_, byAddress_;
    RateWindow eventsByAccount_, eventsByAddress_, refusalsLogged_;
    static constexpr int64_t kHourMs = 3600 * 1000;
    RateWindow codesByConnection_{kHourMs}, codesByAccount_{kHourMs}, codesByAddress_{kHourMs},
        codesByNumberAndAddress_{kHourMs}, codeCooldown_;
    // Log lines per address, in one-minute windows.
    std::unordered_map<std::string, Peer::LogWindow> logByAddress_;
    int64_t lastLogFlush_ = INT64_MIN;
};

}  // namespace devserver

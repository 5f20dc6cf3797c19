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

// Counts events per key over the last `windowMs`; a limit of 0 lets everything through.
class RateWindow {
  public:
    explicit RateWindow(int64_t windowMs = 60 * 1000) : windowMs_(windowMs) {}
    // True (and counted) when fewer than `limit` events of `key` fell in the window.
    bool Allow(const std::string& key, int limit, int64_t now);
    size_t Keys() const { return hits_.size(); }

  private:
    void Sweep(int64_t now);
    int64_t windowMs_;
    std::unordered_map<std::string, std::deque<int64_t>> hits_;
    int64_t lastSweep_ = INT64_MIN;
};

class Quotas {
  public:
    Quotas(const Limits& limits, Store& store);
    // A new guest account from the peer's address.
    bool AllowGuest(const Peer& p, int64_t now);
    // One more stored "SendFeedback" or "ReportUser" from a signed-in peer. On refusal
    // `why` says which bound was hit.
    bool AllowSubmission(const Peer& p, int64_t now, std::string& why);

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
    // Log lines per address, in one-minute windows.
    std::unordered_map<std::string, Peer::LogWindow> logByAddress_;
    int64_t lastLogFlush_ = INT64_MIN;
};

}  // namespace devserver

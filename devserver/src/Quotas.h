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
// Every `now` here is the monotonic clock (Context::mono): a wall clock step refills nothing.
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
    // How many of `coins` the word puzzle may still pay `user` on the UTC day of `now`
    // (wall clock), from the ledger; call it inside the paying transaction.
    int64_t PuzzleCoinsAllowed(int64_t user, int64_t coins, int64_t now);

  private:
    const Limits& limits_;
    Store& store_;
    RateWindow guests_, byAccount_, byAddress_;
};

}  // namespace devserver

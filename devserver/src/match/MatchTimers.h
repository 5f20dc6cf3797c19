// The timers of the match rooms, on the game's own clock. The network layer waits for
// NextDue() and calls RunDue(); tests with a manual clock call RunDue() themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

namespace devserver::match {

class MatchTimers {
  public:
    using Id = uint64_t;
    explicit MatchTimers(std::function<int64_t()> now) : now_(std::move(now)) {}

    Id After(int64_t ms, std::function<void()> fn);
    void Cancel(Id id);
    std::optional<int64_t> NextDue() const;
    // Runs every timer due by now, earliest first, including ones that the callbacks
    // add with a time already passed. Returns how many ran.
    size_t RunDue();
    // The same, but stops once `budgetUs` of real time has passed (after at least one
    // timer), so a burst of due timers does not hold everyone else; the rest stay due.
    size_t RunDueWithin(int64_t budgetUs);
    size_t Pending() const { return byId_.size(); }
    int64_t Now() const { return now_(); }
    // Called when a new timer becomes the earliest, so a waiting loop can wake early.
    std::function<void()> onEarlier;

  private:
    struct Entry {
        Id id;
        std::function<void()> fn;
    };
    std::function<int64_t()> now_;
    std::multimap<int64_t, Entry> queue_;
    std::unordered_map<Id, std::multimap<int64_t, Entry>::iterator> byId_;
    Id next_ = 1;
};

}  // namespace devserver::match

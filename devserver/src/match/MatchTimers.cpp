/*
 * Keeps callbacks in a queue ordered by due time, with an index from timer id to queue entry so
 * that Cancel need not search the queue. The index holds iterators into the queue, so whatever
 * leaves one must leave the other, as Cancel and RunDueWithin both ensure.
 */
#include "match/MatchTimers.h"

#include <chrono>
#include <exception>
#include <string>

#include "Log.h"

namespace devserver::match {

MatchTimers::Id MatchTimers::After(int64_t ms, std::function<void()> fn) {
    int64_t due = now_() + std::max<int64_t>(0, ms);
    // Tested before the insert; afterwards a new earliest entry would be compared with itself.
    bool earliest = queue_.empty() || due < queue_.begin()->first;
    Id id = next_++;
    auto it = queue_.emplace(due, Entry{id, std::move(fn)});
    byId_[id] = it;
    if (earliest && onEarlier) onEarlier();
    return id;
}

void MatchTimers::Cancel(Id id) {
    auto it = byId_.find(id);
    if (it == byId_.end()) return;
    queue_.erase(it->second);
    byId_.erase(it);
}

std::optional<int64_t> MatchTimers::NextDue() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.begin()->first;
}

size_t MatchTimers::RunDue() {
    return RunDueWithin(-1);
}

size_t MatchTimers::RunDueWithin(int64_t budgetUs) {
    size_t ran = 0;
    // Read once, so timers that fall due during the run wait for the next call.
    int64_t now = now_();
    auto start = std::chrono::steady_clock::now();
    while (!queue_.empty() && queue_.begin()->first <= now) {
        if (budgetUs >= 0 && ran > 0 &&
            std::chrono::steady_clock::now() - start >= std::chrono::microseconds(budgetUs))
            break;
        // Taken out of both containers before it runs, so the callback may add or cancel timers,
        // its own included.
        auto it = queue_.begin();
        std::function<void()> fn = std::move(it->second.fn);
        byId_.erase(it->second.id);
        queue_.erase(it);
        // One failing room must not stop the clock of all the others.
        try {
            fn();
        } catch (const std::exception& e) {
            Log(std::string("match timer failed: ") + e.what());
        }
        ++ran;
    }
    return ran;
}

}  // namespace devserver::match

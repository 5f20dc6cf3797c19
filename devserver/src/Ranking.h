// Players' totals kept in rank order (higher total first, then the lower user id), so a
// board's top rows and one player's place cost O(log n) however many players there are.
#pragma once

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

namespace devserver {

class Ranking {
  public:
    struct Entry {
        int64_t total = 0;
        int games = 0;
    };

    // Adds `delta` to the player's total and `games` to their count of games.
    void Add(int64_t user, int64_t delta, int games) {
        auto [it, fresh] = byUser_.try_emplace(user);
        if (!fresh) order_.erase(Key{-it->second.total, user});
        it->second.total += delta;
        it->second.games += games;
        order_.insert(Key{-it->second.total, user});
    }

    // Counting many results at once: totals first, then one insertion each into the
    // order by Index(). Between the two only Find() may be used.
    void AddUnindexed(int64_t user, int64_t delta, int games) {
        Entry& e = byUser_[user];
        e.total += delta;
        e.games += games;
    }
    void Index() {
        order_.clear();
        for (const auto& [user, e] : byUser_) order_.insert(Key{-e.total, user});
    }

    const Entry* Find(int64_t user) const {
        auto it = byUser_.find(user);
        return it == byUser_.end() ? nullptr : &it->second;
    }

    // Players ranked before (total, user): a higher total, or the same with a lower id.
    size_t Before(int64_t total, int64_t user) const {
        return order_.order_of_key(Key{-total, user});
    }
    // Players with a total above `total`.
    size_t Above(int64_t total) const { return order_.order_of_key(Key{-total, INT64_MIN}); }

    // Calls `f(user, entry)` in rank order until it returns false.
    void Walk(const std::function<bool(int64_t, const Entry&)>& f) const {
        for (const auto& k : order_)
            if (!f(k.second, byUser_.at(k.second))) return;
    }

    size_t Size() const { return byUser_.size(); }
    void Clear() {
        order_.clear();
        byUser_.clear();
    }

  private:
    using Key = std::pair<int64_t, int64_t>;  // (-total, user)
    __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                     __gnu_pbds::tree_order_statistics_node_update>
        order_;
    std::unordered_map<int64_t, Entry> byUser_;
};

}  // namespace devserver

// Players' totals kept in rank order (higher total first, then the lower user id), so a
// board's top rows and one player's place cost O(log n) however many players there are.
// The order is a list of sorted blocks of a few hundred entries, with each block's last
// key and size in arrays of their own: a place is found by two binary searches and one
// sum over the block sizes, all in contiguous memory, where a tree of one node per player
// would miss the cache at every level.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace devserver {

class Ranking {
  public:
    Ranking() = default;
    // `block`: entries per block (a block splits in two at twice this); small in tests.
    explicit Ranking(size_t block) : block_(block) {}

    struct Entry {
        int64_t total = 0;
        int games = 0;
    };

    // Adds `delta` to the player's total and `games` to their count of games.
    void Add(int64_t user, int64_t delta, int games) {
        auto [it, fresh] = byUser_.try_emplace(user);
        if (!fresh) Erase(Key{-it->second.total, user});
        it->second.total += delta;
        it->second.games += games;
        Insert(Key{-it->second.total, user});
    }

    // Counting many results at once: totals first, then the order built once by Index().
    // Between the two only Find() may be used.
    void AddUnindexed(int64_t user, int64_t delta, int games) {
        Entry& e = byUser_[user];
        e.total += delta;
        e.games += games;
    }
    void Index() {
        std::vector<Key> all;
        all.reserve(byUser_.size());
        for (const auto& [user, e] : byUser_) all.push_back(Key{-e.total, user});
        std::sort(all.begin(), all.end());
        blocks_.clear();
        last_.clear();
        sizes_.clear();
        for (size_t i = 0; i < all.size(); i += block_) {
            size_t end = std::min(all.size(), i + block_);
            blocks_.emplace_back(all.begin() + long(i), all.begin() + long(end));
            last_.push_back(blocks_.back().back());
            sizes_.push_back(uint32_t(end - i));
        }
    }

    const Entry* Find(int64_t user) const {
        auto it = byUser_.find(user);
        return it == byUser_.end() ? nullptr : &it->second;
    }

    // Players ranked before (total, user): a higher total, or the same with a lower id.
    size_t Before(int64_t total, int64_t user) const { return OrderOf(Key{-total, user}); }
    // Players with a total above `total`.
    size_t Above(int64_t total) const { return OrderOf(Key{-total, INT64_MIN}); }

    // Calls `f(user, entry)` in rank order until it returns false.
    void Walk(const std::function<bool(int64_t, const Entry&)>& f) const {
        for (const auto& block : blocks_)
            for (const Key& k : block)
                if (!f(k.second, byUser_.at(k.second))) return;
    }

    size_t Size() const { return byUser_.size(); }
    void Clear() {
        blocks_.clear();
        last_.clear();
        sizes_.clear();
        byUser_.clear();
    }

  private:
    using Key = std::pair<int64_t, int64_t>;  // (-total, user)

    // The first block whose last key is not below `k` (blocks_.size() when none is).
    size_t BlockOf(const Key& k) const {
        return size_t(std::lower_bound(last_.begin(), last_.end(), k) - last_.begin());
    }
    size_t OrderOf(const Key& k) const {
        size_t b = BlockOf(k), n = 0;
        for (size_t i = 0; i < b; ++i) n += sizes_[i];
        if (b < blocks_.size())
            n += size_t(std::lower_bound(blocks_[b].begin(), blocks_[b].end(), k) -
                        blocks_[b].begin());
        return n;
    }
    void Insert(const Key& k) {
        if (blocks_.empty()) {
            blocks_.push_back({k});
            last_.push_back(k);
            sizes_.push_back(1);
            return;
        }
        size_t b = std::min(BlockOf(k), blocks_.size() - 1);
        auto& block = blocks_[b];
        block.insert(std::lower_bound(block.begin(), block.end(), k), k);
        last_[b] = block.back();
        sizes_[b] = uint32_t(block.size());
        if (block.size() >= 2 * block_) {
            std::vector<Key> upper(block.begin() + long(block_), block.end());
            block.resize(block_);
            last_[b] = block.back();
            sizes_[b] = uint32_t(block.size());
            last_.insert(last_.begin() + long(b) + 1, upper.back());
            sizes_.insert(sizes_.begin() + long(b) + 1, uint32_t(upper.size()));
            blocks_.insert(blocks_.begin() + long(b) + 1, std::move(upper));
        }
    }
    void Erase(const Key& k) {
        size_t b = BlockOf(k);
        if (b >= blocks_.size()) return;
        auto& block = blocks_[b];
        auto at = std::lower_bound(block.begin(), block.end(), k);
        if (at == block.end() || *at != k) return;
        block.erase(at);
        if (block.empty()) {
            blocks_.erase(blocks_.begin() + long(b));
            last_.erase(last_.begin() + long(b));
            sizes_.erase(sizes_.begin() + long(b));
            return;
        }
        last_[b] = block.back();
        sizes_[b] = uint32_t(block.size());
    }

    std::vector<std::vector<Key>> blocks_;  // sorted, none empty, in rank order
    std::vector<Key> last_;                 // each block's last key
    std::vector<uint32_t> sizes_;           // each block's size
    std::unordered_map<int64_t, Entry> byUser_;
    size_t block_ = 512;
};

}  // namespace devserver

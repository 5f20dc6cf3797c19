/*
 * Feeds the same random changes to a Ranking and to a plain map, and at intervals sorts the map
 * afresh to check the ranking against it. The full walk must match that order, while lookups and
 * the two counting calls are sampled at every seventh place. A second ranking, filled in bulk from
 * the map and then indexed, goes through the same check, further changes and a clearing.
 */
#include "Ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace devserver {
namespace {

// The order as a plain sort of every player would give it.
struct Naive {
    std::map<int64_t, Ranking::Entry> byUser;
    // Negating the total lets the pair's own ordering put high totals first and, on a tie, low
    // ids: user 4 with 7 and users 9 and 2 with 5 give (-7,4), (-5,2), (-5,9).
    std::vector<std::pair<int64_t, int64_t>> Order() const {  // (-total, user)
        std::vector<std::pair<int64_t, int64_t>> o;
        for (const auto& [u, e] : byUser) o.push_back({-e.total, u});
        std::sort(o.begin(), o.end());
        return o;
    }
};

void ExpectSame(const Ranking& r, const Naive& n, const std::string& where) {
    auto order = n.Order();
    ASSERT_EQ(r.Size(), order.size()) << where;
    std::vector<std::pair<int64_t, int64_t>> walked;
    r.Walk([&](int64_t user, const Ranking::Entry& e) {
        walked.push_back({-e.total, user});
        return true;
    });
    ASSERT_EQ(walked, order) << where;
    for (size_t i = 0; i < order.size(); i += 7) {
        auto [negTotal, user] = order[i];
        EXPECT_EQ(r.Before(-negTotal, user), i) << where;
        // INT64_MIN sorts before any id used here, so the search stops at the first player with
        // this total and leaves ties out. With totals 7, 5, 5, Above(5) is 1, while Before for the
        // second of the tied players is 2.
        size_t above = size_t(
            std::lower_bound(order.begin(), order.end(), std::make_pair(negTotal, INT64_MIN)) -
            order.begin());
        EXPECT_EQ(r.Above(-negTotal), above) << where;
        const Ranking::Entry* e = r.Find(user);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->games, n.byUser.at(user).games) << where;
    }
    EXPECT_EQ(r.Above(INT64_MIN + 1), order.size()) << where;
    EXPECT_EQ(r.Before(INT64_MAX, INT64_MIN), 0u) << where;
}

TEST(Ranking, PlacesMatchAPlainSortThroughSplitsEmptiedBlocksTiesAndAFreshIndex) {
    // Block sizes from tiny (every change splits or empties a block) to the shipped one.
    for (size_t block : {size_t(1), size_t(2), size_t(5), size_t(512)}) {
        std::mt19937 rng{unsigned(block)};
        Ranking r(block);
        Naive n;
        for (int step = 0; step < 6000; ++step) {
            int64_t user = int64_t(rng() % 1500) + 1;
            // Few distinct totals, so ties (broken by the lower id) are common; totals fall too.
            int64_t delta = int64_t(rng() % 7) - 2;
            r.Add(user, delta, 1);
            n.byUser[user].total += delta;
            n.byUser[user].games += 1;
            if (step % 1000 == 999)
                ExpectSame(r, n,
                           "block " + std::to_string(block) + " step " + std::to_string(step));
        }
        // Counted again in bulk, then changed again.
        Ranking bulk(block);
        for (const auto& [u, e] : n.byUser) bulk.AddUnindexed(u, e.total, e.games);
        bulk.Index();
        ExpectSame(bulk, n, "indexed, block " + std::to_string(block));
        for (int step = 0; step < 500; ++step) {
            // Ids now run to 1600, past the 1500 used so far, so players new to the index join it
            // too.
            int64_t user = int64_t(rng() % 1600) + 1;
            bulk.Add(user, 3, 1);
            n.byUser[user].total += 3;
            n.byUser[user].games += 1;
        }
        ExpectSame(bulk, n, "indexed and changed, block " + std::to_string(block));
        bulk.Clear();
        EXPECT_EQ(bulk.Size(), 0u);
        EXPECT_EQ(bulk.Above(0), 0u);
    }
}

}  // namespace
}  // namespace devserver

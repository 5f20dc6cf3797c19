// The fortune wheel against a client that names its own prize: the server draws the
// sector, pays that sector and says which it was, whatever the client sent.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Support.h"
#include "Text.h"

namespace devserver {
namespace {

using namespace test;
constexpr int64_t kDay = 24 * 3600 * 1000;

// What a spin paid and which sector the server named for it.
struct Spin {
    int sector = -1;
    int64_t coins = 0, pens = 0;
};

Spin SpinOnce(TestGame& g, FakePeer& p, const std::string& payload) {
    Account before = g.Acc(p);
    g.Send(p, "UseWheel", payload);
    Account after = g.Acc(p);
    return {int(ParseInt(p.Last("UseWheel").payload).value_or(-1)), after.coin - before.coin,
            after.pen - before.pen};
}

// Free spins of one account, one a day, each asking for `payload`.
std::vector<Spin> DailySpins(TestGame& g, int n, const std::string& payload = "5") {
    FakePeer p;
    g.Guest(p, "daily");
    std::vector<Spin> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(SpinOnce(g, p, payload));
        g.now += kDay;
    }
    return out;
}

TEST(AttackWheel, TheSectorIsTheServersWhateverTheClientNames) {
    // A fresh server with the same seed draws the same first sector, so what the client
    // sent is all that differs between these spins.
    int first = -1;
    for (const char* payload : {"5", "0", "7", "8", "-1", "x", "", "1.5", "99999999999999999999"}) {
        TestGame g;
        FakePeer p;
        g.Guest(p, "named");
        Spin s = SpinOnce(g, p, payload);
        ASSERT_GE(s.sector, 0) << "\"" << payload << "\" got no spin";
        if (first < 0) first = s.sector;
        EXPECT_EQ(s.sector, first) << "\"" << payload << "\" changed the draw";
        // The prize is the named sector's (the account is far from the pen ceiling).
        const WheelPrize prize = g.game.GetContext().rules().wheel[size_t(s.sector)];
        EXPECT_EQ(s.coins, prize.coins) << payload;
        EXPECT_EQ(s.pens, prize.pens) << payload;
        EXPECT_EQ(p.Last("UpdateWheelTime").payload, std::to_string(kDay / 1000));
    }
}

TEST(AttackWheel, AskingForTheBestSectorOnEverySpinPaysTheAverageNotTheBest) {
    TestGame g;
    std::map<int, int> seen;
    int64_t coins = 0;
    const int spins = 800;
    for (const Spin& s : DailySpins(g, spins, "5")) {
        ASSERT_GE(s.sector, 0);
        ++seen[s.sector];
        coins += s.coins;
    }
    // Every sector comes up, each near an eighth of the time (±4 standard deviations).
    ASSERT_EQ(seen.size(), 8u);
    for (const auto& [sector, n] : seen) {
        EXPECT_GT(n, 63) << "sector " << sector;
        EXPECT_LT(n, 137) << "sector " << sector;
    }
    // Sector 5 alone would pay 100 a spin; the shipped table pays well under half of that
    // (pens past the ceiling count as coins here).
    EXPECT_LT(coins, int64_t(spins) * 50);
}

TEST(AttackWheel, SeededDrawsRepeatAndOtherSeedsDiffer) {
    auto sectors = [](std::optional<uint64_t> seed, int n = 40) {
        int64_t now = 1'800'000'000'000;
        Game game(
            LoopbackSettings(), ShippedCatalog(), ":memory:", [&] { return now; }, seed);
        FakePeer p;
        game.GetHub().Attach(p);
        game.GetHub().Dispatch(p, R"(SignIn:{"I":"seeded","O":"os","T":"","P":"","G":true})");
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            game.GetHub().Dispatch(p, "UseWheel:5");
            out.push_back(int(ParseInt(p.Last("UseWheel").payload).value_or(-1)));
            now += kDay;
        }
        return out;
    };
    EXPECT_EQ(sectors(3), sectors(3));
    EXPECT_NE(sectors(3), sectors(4));
    // Without a seed the draws come from the system's source: two runs differ, and all
    // sectors show up (one missing from 400 spins has a chance near 10^-22).
    auto a = sectors(std::nullopt, 200), b = sectors(std::nullopt, 200);
    EXPECT_NE(a, b);
    std::set<int> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    EXPECT_EQ(all.size(), 8u);
}

TEST(AttackWheel, PensAboveTheCeilingOfTheDrawnSectorArePaidAsCoins) {
    // At the ceiling the balances follow the sector the server named, not the one asked for.
    TestGame g;
    const Rules& r = g.game.GetContext().rules();
    std::set<int> pensSectors;
    for (int i = 0; i < 60; ++i) {
        FakePeer p(uint64_t(10 + i));
        g.Guest(p, "full-" + std::to_string(i));
        g.game.GetStore().Update(p.userId, g.now, "test", 0, [&](Account& a, Store::Tx&) {
            a.coin = 0;
            a.pen = r.wheelMaxPens - 1;
            return true;
        });
        Spin s = SpinOnce(g, p, "1");
        ASSERT_GE(s.sector, 0);
        const WheelPrize prize = r.wheel[size_t(s.sector)];
        int64_t pens = std::min<int64_t>(prize.pens, 1);
        EXPECT_EQ(s.pens, pens) << "sector " << s.sector;
        EXPECT_EQ(s.coins, prize.coins + (prize.pens - pens) * r.wheelCoinsPerExtraPen)
            << "sector " << s.sector;
        if (prize.pens > 1) pensSectors.insert(s.sector);
    }
    EXPECT_FALSE(pensSectors.empty()) << "no two-pen sector drawn in 60 spins";
}

}  // namespace
}  // namespace devserver

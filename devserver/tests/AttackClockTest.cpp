// A host's wall clock set back and forth: no cooldown, rate window or expiry moves with
// it (they run on the monotonic clock), and the periods that follow the wall clock (the
// wheel's free spin, pen recharge, daily video limits) never pay the same time twice.
#include <gtest/gtest.h>

#include "DesktopHelpers.h"
#include "Support.h"
#include "Text.h"

namespace devserver {
namespace {

using namespace test;
constexpr int64_t kSecond = 1000;
constexpr int64_t kMinute = 60 * kSecond;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;

bool Spun(const FakePeer& p) {
    return ParseInt(p.Last("UseWheel").payload).has_value();
}

TEST(AttackClock, TheWheelGivesOneFreeSpinPerPeriodWhileTheClockGoesBackAndForth) {
    TestGame g;
    FakePeer p;
    g.Guest(p, "wheel");
    g.Send(p, "UseWheel", "5");
    ASSERT_TRUE(Spun(p));
    int spins = 0;
    for (int64_t step : {-kHour, 0L, -6 * kHour, 6 * kHour, -23 * kHour, 23 * kHour, -kDay, 0L}) {
        g.wallStep = step;
        g.now += kMinute;
        g.Send(p, "UseWheel", "5");
        spins += Spun(p);
    }
    EXPECT_EQ(spins, 0) << "extra free spins within the period";
    g.wallStep = 0;
    g.now = g.now - 8 * kMinute + kDay;  // one period after the spin, by both clocks
    g.Send(p, "UseWheel", "5");
    EXPECT_TRUE(Spun(p)) << "the next period's spin";
    // A day by the wall clock is a day, even when the clock jumps there; set back again,
    // that day is not paid a second time.
    g.wallStep = kDay;
    g.Send(p, "UseWheel", "5");
    EXPECT_TRUE(Spun(p));
    g.wallStep = 0;
    g.now += kDay;
    g.Send(p, "UseWheel", "5");
    EXPECT_FALSE(Spun(p)) << "the wall day already paid";
    EXPECT_EQ(g.game.GetStore().LedgerCount(p.userId, "wheel"), 3);
}

TEST(AttackClock, PensDoNotRechargeTwiceOverTheSameTime) {
    TestGame g;
    FakePeer p;
    g.Guest(p, "pens");
    auto spend = [&] {
        ASSERT_TRUE(g.game.GetStore().Update(p.userId, g.game.GetContext().now(), "test", 0,
                                             [](Account& a, Store::Tx&) {
                                                 a.pen -= 1;
                                                 return true;
                                             }));
    };
    auto pens = [&] {
        g.Send(p, "UpdateValues");
        return p.Last("UpdateValues").Json()["pen"].get<int>();
    };
    const int64_t period = g.game.GetContext().rules().chargePenMs;
    g.game.GetStore().Update(p.userId, g.now, "test", 0, [](Account& a, Store::Tx&) {
        a.pen = 3;
        return true;
    });
    g.now += period;
    EXPECT_EQ(pens(), 4);
    spend();  // a match entry, say: the recharge so far is written with it
    EXPECT_EQ(pens(), 3);
    g.wallStep = -period;  // the clock goes back over the period just paid
    spend();
    EXPECT_EQ(pens(), 2);
    g.wallStep = 0;  // and forward again
    EXPECT_EQ(pens(), 2) << "the same period recharged a second pen";
    g.now += period;
    EXPECT_EQ(pens(), 3) << "the next period recharges as usual";
}

TEST(AttackClock, TheDailyVideoLimitIsNotResetByAClockSetIntoTheDayBefore) {
    TestGame g;
    FakePeer p;
    g.Guest(p, "videos");
    const int limit = g.game.GetContext().rules().extraCoinDailyLimit;
    auto watchAndClaim = [&] {
        WatchVideo(g, p, kExtraZone);
        int64_t before = g.Acc(p).coin;
        g.Send(p, "VideoExtraCoin");
        return g.Acc(p).coin > before;
    };
    for (int i = 0; i < limit; ++i) ASSERT_TRUE(watchAndClaim()) << i;
    EXPECT_FALSE(watchAndClaim());
    const int64_t sinceMidnight = g.now % kDay;
    g.wallStep = -(sinceMidnight + kHour);  // yesterday, by the clock
    EXPECT_FALSE(watchAndClaim()) << "yesterday's count was reset";
    g.wallStep = 0;  // today again
    EXPECT_FALSE(watchAndClaim()) << "today's count was reset";
    g.now += kDay - sinceMidnight;  // tomorrow by both clocks
    EXPECT_TRUE(watchAndClaim());
}

TEST(AttackClock, AWallClockStepNeitherFinishesNorExpiresAVideo) {
    TestGame g;
    FakePeer p;
    g.Guest(p, "ads");
    auto claim = [&] {
        int64_t before = g.Acc(p).coin;
        g.Send(p, "VideoCoin");
        return g.Acc(p).coin > before;
    };
    // Started, then the clock jumps past its end: it has not been watched.
    ASSERT_TRUE(StartVideo(g, p, ServeVideo(g, p, kCoinZone)));
    g.wallStep = 20 * kSecond;
    EXPECT_FALSE(claim());
    g.now += 15 * kSecond;
    EXPECT_TRUE(claim());
    // Watched, then the clock jumps past the claim window, or back before the video.
    for (int64_t step : {kDay, -kDay}) {
        WatchVideo(g, p, kCoinZone);
        g.wallStep = step;
        EXPECT_TRUE(claim()) << step;
    }
}

TEST(AttackClock, ARateWindowIsNotRefilledByAStepForward) {
    Settings s = LoopbackSettings();
    s.limits.guestsPerAddressPerMinute = 3;
    TestGame g(s);
    std::vector<std::unique_ptr<FakePeer>> peers;
    auto newGuest = [&] {
        peers.push_back(std::make_unique<FakePeer>(peers.size() + 1));
        FakePeer& p = *peers.back();
        g.game.GetHub().Attach(p);
        g.Send(p, "SignIn",
               R"({"I":"dev-)" + std::to_string(peers.size()) +
                   R"(","O":"os","T":"","P":"","G":true})");
        return p.userId != 0;
    };
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(newGuest());
    EXPECT_FALSE(newGuest());
    for (int64_t step : {2 * kMinute, kDay, -kDay, 0L}) {
        g.wallStep = step;
        EXPECT_FALSE(newGuest()) << "a clock step of " << step << " ms refilled the window";
    }
    g.now += kMinute;
    EXPECT_TRUE(newGuest()) << "a real minute refills it";
}

TEST(AttackClock, AChatBurstIsNotRefilledByAStep) {
    TestGame g;
    FakePeer p;
    g.Guest(p, "chat");
    const Rules& r = g.game.GetContext().rules();
    auto say = [&] {
        size_t before = p.Named("Chat").size();
        g.Send(p, "Chat", Base64Encode("سلام"));
        return p.Named("Chat").size() > before;
    };
    for (int i = 0; i < r.chatBurst; ++i) ASSERT_TRUE(say()) << i;
    EXPECT_FALSE(say());
    for (int64_t step : {kHour, 0L, kHour, -kHour, 0L}) {
        g.wallStep = step;
        EXPECT_FALSE(say()) << "a clock step of " << step << " ms refilled the burst";
    }
    g.now += r.chatRefillMs;
    EXPECT_TRUE(say());
    EXPECT_FALSE(say());
}

struct ClockCodes : ::testing::Test {
    LogCapture log;
    TestGame g;
    FakePeer p;
    void SetUp() override { g.Guest(p, "phone"); }
    void SignUp() { g.Send(p, "SignUp", R"({"N":"نیما","P":"09121234567"})"); }
    bool Confirm() {
        size_t before = p.Named("ConfirmSignUp").size();
        g.Send(p, "ConfirmSignUp", R"({"C":)" + std::to_string(log.LastCode("09121234567")) + "}");
        return p.Named("ConfirmSignUp").size() > before;
    }
};

TEST_F(ClockCodes, ACodeLivesItsTimeWhateverTheClockDoes) {
    const int64_t ttl = g.game.GetContext().rules().codeTtlMs;
    SignUp();
    g.wallStep = kHour;  // forward past the expiry
    g.now += ttl / 2;
    EXPECT_TRUE(Confirm()) << "a clock step expired a fresh code";
}

TEST_F(ClockCodes, ACodeExpiresOnTimeWhenTheClockGoesBack) {
    const int64_t ttl = g.game.GetContext().rules().codeTtlMs;
    SignUp();
    g.wallStep = -kHour;
    g.now += ttl + kSecond;
    EXPECT_FALSE(Confirm()) << "a clock set back kept an old code alive";
}

TEST_F(ClockCodes, TheRequestWindowIsNotRefilledByAStepForward) {
    // Whichever window refuses first (the number's cooldown or an hourly cap), it runs on
    // elapsed time.
    for (int i = 0; i < 20 && log.Count("code refused") == 0; ++i) SignUp();
    ASSERT_EQ(log.Count("code refused"), 1u);
    size_t sent = log.Count("DEV-SMS");
    g.wallStep = 2 * kHour;
    SignUp();
    EXPECT_EQ(log.Count("DEV-SMS"), sent) << "a clock step gave more codes";
}

TEST(AttackClock, AnOpenStoreOrderLapsesByElapsedTimeNotByTheClock) {
    TestGame g;
    FakePeer p;
    g.Guest(p, "orders");
    auto order = [&] { g.Send(p, "DeskStoreOrder", R"({"q":1,"p":"coin_pack_1"})"); };
    auto open = [&] {
        auto s = g.game.GetStore().Database().Prepare("SELECT COUNT(*) FROM desk_orders");
        s.Step();
        return s.Int(0);
    };
    order();
    g.wallStep = 2 * kHour;
    order();
    EXPECT_EQ(open(), 2) << "a clock step lapsed an open order";
    g.now += kHour + kMinute;
    order();
    EXPECT_EQ(open(), 1) << "an hour lapses both";
}

}  // namespace
}  // namespace devserver

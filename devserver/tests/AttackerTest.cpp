// Scripted attackers against the coins that real money and rewarded videos bring: made-up
// store receipts, other accounts' orders, video rewards claimed without a video watched to
// its end, and extra wheel spins. Also the desktop ad inventory's zones and the start-up
// refusal of the shipped example store key.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "Admin.h"
#include "DesktopHelpers.h"
#include "Economy.h"
#include "Support.h"
#include "Text.h"

namespace devserver {
namespace {

using namespace test;

// Fixture for the tests below: both accounts are signed in as guests on one game before each body
// runs, so an order or video of one can be tried from the other. Coins() reads the account afresh
// on each call, which lets a test compare the balance before and after a claim.
struct Attack : ::testing::Test {
    TestGame g;
    FakePeer p{1}, victim{2};
    void SetUp() override {
        g.Guest(p, "attacker");
        g.Guest(victim, "victim");
    }
    int64_t Coins() { return g.Acc(p).coin; }
};

// The order ids name the right account and a real product, and each has its own nonce (forged1000
// to forged1019), so none can be turned down as a repeat. The empty iap_orders table shows that a
// refused report leaves no row behind.
TEST_F(Attack, SelfSignedOrdersWithTheShippedKeyCreditNothing) {
    int64_t before = Coins();
    for (int i = 0; i < 20; ++i) {
        std::string nonce = "forged" + std::to_string(1000 + i);
        g.Send(
            p, "PurchaseIAP",
            IapRecord(MakeDesktopOrderId(DesktopStore::kExampleKey, p.userId, nonce, "coin_pack_5"),
                      "coin_pack_5"));
        EXPECT_EQ(p.Last("IsPurchaseSucceed").payload, "Refused");
    }
    EXPECT_EQ(Coins(), before);
    EXPECT_EQ(g.game.GetStore().Count("iap_orders"), 0);
}

TEST_F(Attack, OnlyAPaidOrderOfThisAccountForThatProductIsCredited) {
    int64_t before = Coins();
    // An order created but never confirmed, one cancelled, and the victim's paid one.
    g.Send(p, "DeskStoreOrder", R"({"q":1,"p":"coin_pack_5"})");
    std::string unpaid = p.Last("DeskStoreOrder").Json()["o"];
    g.Send(p, "DeskStoreOrder", R"({"q":2,"p":"coin_pack_5"})");
    std::string cancelled = p.Last("DeskStoreOrder").Json()["o"];
    g.Send(p, "DeskStoreConfirm", R"({"o":")" + cancelled + R"(","ok":false})");
    std::string victims = BuyInDesktopStore(g, victim, "coin_pack_5");
    // This order is really paid and belongs to the reporting account, so in its case below only
    // the mismatch between the paid product and the claimed one can cause the refusal.
    std::string cheap = BuyInDesktopStore(g, p, "coin_pack_1");
    struct Case {
        const char* what;
        std::string order, product;
    } cases[] = {{"unconfirmed", unpaid, "coin_pack_5"},
                 {"cancelled", cancelled, "coin_pack_5"},
                 {"another account's", victims, "coin_pack_5"},
                 {"paid for a cheaper pack", cheap, "coin_pack_5"},
                 {"unknown product", cheap, "coin_pack_99"}};
    // All cases run before the balance is compared, so one wrong credit among the five fails the
    // test. The victim's order is refused here and must survive that, because it is credited to
    // its owner further down.
    for (const auto& c : cases) {
        g.Send(p, "PurchaseIAP", IapRecord(c.order, c.product));
        EXPECT_EQ(p.Last("IsPurchaseSucceed").payload, "Refused") << c.what;
    }
    EXPECT_EQ(Coins(), before);
    // A cancelled order cannot be confirmed afterwards.
    g.Send(p, "DeskStoreConfirm", R"({"o":")" + cancelled + R"(","ok":true})");
    EXPECT_TRUE(p.Last("DeskStoreConfirm").Json().contains("e"));
    // The victim's order still credits the victim, once.
    int64_t victimBefore = g.Acc(victim).coin;
    // Three reports of one order pay 15000 once, not 45000. The last reply is still Ok, so a
    // repeated report by the owner counts as a success that credits nothing.
    for (int i = 0; i < 3; ++i) g.Send(victim, "PurchaseIAP", IapRecord(victims, "coin_pack_5"));
    EXPECT_EQ(victim.Last("IsPurchaseSucceed").payload, "Ok");
    EXPECT_EQ(g.Acc(victim).coin, victimBefore + 15000);
}

TEST_F(Attack, VideoRewardsWithoutAVideoWatchedToItsEndCreditNothing) {
    int64_t before = Coins();
    // Twelve and four claims are more than the daily limits of ten and three. Refused claims must
    // not count towards those limits, or the genuine rewards later in this test would be missing.
    for (int i = 0; i < 12; ++i) g.Send(p, "VideoCoin");
    for (int i = 0; i < 4; ++i) g.Send(p, "VideoExtraCoin");
    EXPECT_EQ(Coins(), before);

    // Served but never started.
    ASSERT_FALSE(ServeVideo(g, p, kCoinZone).empty());
    // A minute is four times the length of a video, so it is the missing start, not too little
    // time, that makes this claim fail.
    g.now += 60'000;
    g.Send(p, "VideoCoin");
    EXPECT_EQ(Coins(), before);
    // Started, claimed a second before its end, then once at its end and once more.
    std::string id = ServeVideo(g, p, kCoinZone);
    ASSERT_TRUE(StartVideo(g, p, id));
    EXPECT_FALSE(StartVideo(g, p, id)) << "a video starts once";
    // 14 seconds and then 1 more reach exactly the 15 second end of the video. The end itself
    // counts as watched, and the early claim must not use the video up.
    g.now += 14'000;
    g.Send(p, "VideoCoin");
    EXPECT_EQ(Coins(), before);
    g.now += 1'000;
    g.Send(p, "VideoCoin");
    g.Send(p, "VideoCoin");
    EXPECT_EQ(Coins(), before + 20) << "one video, one reward";
    // A free-coin video does not pay the extra coins, nor a wheel spin.
    WatchVideo(g, p, kCoinZone);
    // The coin video above was watched to its end and is still unclaimed, so a claim that ignored
    // the zone would pay 50 here.
    g.Send(p, "VideoExtraCoin");
    EXPECT_EQ(Coins(), before + 20);
    // The victim's video cannot be started by the attacker.
    std::string theirs = ServeVideo(g, victim, kExtraZone);
    EXPECT_FALSE(StartVideo(g, p, theirs));
    // Two videos cannot run at once.
    std::string a = ServeVideo(g, p, kExtraZone), b = ServeVideo(g, p, kExtraZone);
    ASSERT_TRUE(StartVideo(g, p, a));
    EXPECT_FALSE(StartVideo(g, p, b));
    g.now += 15'000;
    g.Send(p, "VideoExtraCoin");
    // The first claim takes video a. The second finds only b, which did not start, so the total
    // grows by 50 and not by 100.
    g.Send(p, "VideoExtraCoin");
    EXPECT_EQ(Coins(), before + 20 + 50);
    // A watched video left unclaimed too long lapses.
    WatchVideo(g, p, kExtraZone);
    // WatchVideo leaves the clock at the end of the video, so this is one millisecond past a claim
    // window counted from there. Only one extra-coin reward has been paid so far, so the daily
    // limit of three is not what refuses it.
    g.now += AdInventory::kClaimWindowMs + 1;
    g.Send(p, "VideoExtraCoin");
    EXPECT_EQ(Coins(), before + 70);
}

TEST_F(Attack, AnAccountCannotBankMoreThanAFewUnwatchedVideos) {
    std::vector<std::string> ids;
    for (int i = 0; i < 20; ++i) ids.push_back(ServeVideo(g, p, kCoinZone));
    // Only the newest few can still be started; one plays at a time.
    int started = 0;
    for (const auto& id : ids) {
        // A refused start leaves the clock alone, while a successful one moves it past the end of
        // that video. Without that step the next start would fail because a video is still
        // running, and the count would stop at one.
        if (StartVideo(g, p, id)) {
            ++started;
            g.now += 15'000;
        }
    }
    EXPECT_EQ(started, AdInventory::kMaxOpenVideos);
    EXPECT_TRUE(StartVideo(g, p, ServeVideo(g, p, kCoinZone))) << "a fresh video still serves";
}

TEST_F(Attack, TheFreeSpinComesOncePerPeriodAndTheVideoSpinOnlyAfterAWheelVideo) {
    // A paid spin answers with a sector number and a refused one with a word, so parsing the reply
    // tells them apart. It looks at the latest reply only and must be called right after the spin
    // it judges.
    auto paid = [&] { return ParseInt(p.Last("UseWheel").payload).has_value(); };
    g.Send(p, "UseWheel", "5");
    EXPECT_TRUE(paid());
    g.Send(p, "UseWheel", "5");
    EXPECT_EQ(p.Last("UseWheel").payload, "NotAvailable") << "no second free spin, no video";
    WatchVideo(g, p, kCoinZone);
    g.Send(p, "UseWheel", "5");
    EXPECT_EQ(p.Last("UseWheel").payload, "NotAvailable") << "a coin video is not a wheel video";
    std::string id = ServeVideo(g, p, kWheelZone);
    ASSERT_TRUE(StartVideo(g, p, id));
    // The wheel video has started but the clock has not moved. This early try must leave the video
    // usable, since the same one pays for the spin 15 seconds later.
    g.Send(p, "UseWheel", "5");
    EXPECT_EQ(p.Last("UseWheel").payload, "NotAvailable") << "the wheel video has not ended";
    g.now += 15'000;
    g.Send(p, "UseWheel", "5");
    EXPECT_TRUE(paid());
    WatchVideo(g, p, kWheelZone);
    g.Send(p, "UseWheel", "5");
    EXPECT_EQ(p.Last("UseWheel").payload, "NotAvailable") << "one video spin per period";
    // Six spins were asked for and two were paid, the free one and the video one. The refused ones
    // must not write wheel rows to the ledger.
    EXPECT_EQ(g.game.GetStore().LedgerCount(p.userId, "wheel"), 2);
}

TEST(DesktopStore, ANewOrderReplacesTheOldestOpenOneBeyondTheBound) {
    TestGame g;
    FakePeer p;
    g.Guest(p, "buyer");
    std::vector<std::string> orders;
    // Three orders more than the bound are created, and each must be accepted: the server drops
    // the oldest open order instead of refusing the new one. Indexes 0, 1 and 2 therefore lapse,
    // and index 3 is the oldest still open.
    for (int i = 0; i < DesktopStore::kMaxOpenOrders + 3; ++i) {
        g.Send(p, "DeskStoreOrder", R"({"q":1,"p":"coin_pack_1"})");
        orders.push_back(p.Last("DeskStoreOrder").Json().value("o", ""));
        ASSERT_FALSE(orders.back().empty()) << i;
    }
    g.Send(p, "DeskStoreConfirm", R"({"o":")" + orders.front() + R"(","ok":true})");
    EXPECT_TRUE(p.Last("DeskStoreConfirm").Json().contains("e")) << "the oldest lapsed";
    // Exactly the newest kMaxOpenOrders stay open.
    g.Send(p, "DeskStoreConfirm", R"({"o":")" + orders[2] + R"(","ok":true})");
    EXPECT_TRUE(p.Last("DeskStoreConfirm").Json().contains("e"));
    g.Send(p, "DeskStoreConfirm", R"({"o":")" + orders[3] + R"(","ok":true})");
    EXPECT_FALSE(p.Last("DeskStoreConfirm").Json().contains("e"));
    g.Send(p, "DeskStoreConfirm", R"({"o":")" + orders.back() + R"(","ok":true})");
    EXPECT_FALSE(p.Last("DeskStoreConfirm").Json().contains("e"));
}

TEST(DesktopStore, PaidOrdersStayPendingUntilConsumedAndUnknownProductsAreRefused) {
    TestGame g;
    FakePeer p;
    g.Guest(p, "buyer");
    g.Send(p, "DeskStoreOrder", R"({"q":4,"p":"no_such_pack"})");
    auto refused = p.Last("DeskStoreOrder").Json();
    // The refusal carries the request's own q value back, as a served ad request does in the zone
    // test below.
    EXPECT_EQ(refused["q"], 4);
    EXPECT_EQ(refused["e"], "unknown product");
    std::string a = BuyInDesktopStore(g, p, "coin_pack_1");
    std::string b = BuyInDesktopStore(g, p, "coin_pack_2");
    g.Send(p, "DeskStorePending");
    auto pending = p.Last("DeskStorePending").Json()["list"];
    // The entries are indexed next, so a wrong size has to stop the test here. They come in the
    // order of purchase, a before b.
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0]["o"], a);
    EXPECT_EQ(pending[1]["p"], "coin_pack_2");
    g.Send(p, "DeskStoreConsume", R"({"o":")" + a + R"("})");
    EXPECT_FALSE(p.Last("DeskStoreConsume").Json().contains("e"));
    g.Send(p, "DeskStoreConsume", R"({"o":")" + a + R"("})");
    EXPECT_TRUE(p.Last("DeskStoreConsume").Json().contains("e")) << "consumed once";
    g.Send(p, "DeskStorePending");
    EXPECT_EQ(p.Last("DeskStorePending").Json()["list"].size(), 1u);
    // A consumed order is still credited when its report comes late.
    int64_t before = g.Acc(p).coin;
    // Consuming only takes the order off the pending list. Crediting is tracked separately, so the
    // account still gets its coins when the report arrives after the consume.
    g.Send(p, "PurchaseIAP", IapRecord(a, "coin_pack_1"));
    EXPECT_EQ(p.Last("IsPurchaseSucceed").payload, "Ok");
    EXPECT_GT(g.Acc(p).coin, before);
    // An empty payload, text that is not JSON, an order id of the wrong type and an array in place
    // of an object must each be answered with an error.
    for (const char* bad : {"", "x", "{\"o\":5}", "[]"}) {
        g.Send(p, "DeskStoreConfirm", bad);
        EXPECT_TRUE(p.Last("DeskStoreConfirm").Json().contains("e")) << bad;
    }
}

TEST(AdInventory, ZonesFillFailAndServeTheirKindAsTheConsoleSets) {
    TestGame g;
    FakePeer p;
    g.Guest(p, "viewer");
    auto request = [&](const std::string& zone, const char* kind) {
        g.Send(p, "DeskAdRequest", R"({"q":9,"z":")" + zone + R"(","k":")" + kind + R"("})");
        return p.Last("DeskAdRequest").Json();
    };
    auto ad = request(kNativeZone, "native");
    EXPECT_EQ(ad["q"], 9);
    EXPECT_FALSE(ad.value("h", "").empty());
    EXPECT_FALSE(ad.value("c", "").empty());
    // The zone exists but is of another kind, and the error names the kind it does serve.
    EXPECT_EQ(request(kNativeZone, "rewarded")["e"], "zone serves native");
    EXPECT_EQ(request("nope", "native")["e"], "unknown zone");
    Admin& admin = g.game.GetAdmin();
    EXPECT_EQ(admin.Execute("ads " + kNativeZone + " fail on"), "ok\n");
    EXPECT_EQ(request(kNativeZone, "native")["e"], "network error");
    EXPECT_EQ(admin.Execute("ads " + kNativeZone + " fail off"), "ok\n");
    EXPECT_EQ(admin.Execute("ads " + kNativeZone + " fill 0"), "ok\n");
    EXPECT_EQ(request(kNativeZone, "native")["e"], "no fill");
    EXPECT_EQ(admin.Execute("ads " + kNativeZone + " fill 0.5"), "ok\n");
    int filled = 0;
    // Each served request adds one. At a fill of 0.5 about 100 of 200 are expected with a standard
    // deviation near 7, so the bounds of 60 and 140 lie more than five deviations away.
    for (int i = 0; i < 200; ++i) filled += !request(kNativeZone, "native").contains("e");
    EXPECT_GT(filled, 60);
    EXPECT_LT(filled, 140);
    EXPECT_NE(admin.Execute("ads").find(kNativeZone), std::string::npos);
    for (const char* bad : {"ads nope fill 1", "ads ZONE fill 2", "ads ZONE fail maybe"}) {
        std::string line = bad;
        // ZONE stands for a real zone id, so these two lines are refused for their values (2 and
        // maybe) and not for an unknown zone.
        if (auto at = line.find("ZONE"); at != std::string::npos) line.replace(at, 4, kNativeZone);
        EXPECT_EQ(admin.Execute(line).rfind("error", 0), 0u) << bad;
    }
}

// The server with `storeKey` (or none) as its store key in the environment.
std::pair<int, std::string> RunServer(std::vector<std::string> extra,
                                      const char* storeKey = nullptr) {
    // The qualified name is needed: inside this namespace a plain RunServer finds the wrapper
    // itself first, and the two-argument helper in test would stay hidden.
    return test::RunServer(std::move(extra), {{"ESMFAMIL_STORE_KEY", storeKey}});
}

// An exit code of 1 means the server refused to start, and -1 means it was still running. The
// three runs cover the shipped key alone, the same key with --dev, and a key from the environment,
// which needs no --dev and must not report development mode.
TEST(StoreKey, TheShippedExampleKeyStartsOnlyADevelopmentServerAndSaysSo) {
    auto [code, log] = RunServer({});
    EXPECT_EQ(code, 1) << log;
    EXPECT_NE(log.find("refusing to start"), std::string::npos) << log;
    auto [devCode, devLog] = RunServer({"--dev"});
    EXPECT_EQ(devCode, -1) << "still serving: " << devLog;
    EXPECT_NE(devLog.find("development mode"), std::string::npos) << devLog;
    // A host's own key, from the environment (an installed server's data is read-only).
    auto [ownCode, ownLog] = RunServer({}, "a-key-of-this-host-only-0123456789");
    EXPECT_EQ(ownCode, -1) << "still serving: " << ownLog;
    EXPECT_EQ(ownLog.find("development mode"), std::string::npos) << ownLog;
}

}  // namespace
}  // namespace devserver

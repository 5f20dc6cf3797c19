// The store-purchase coordinator: a store purchase becomes one "PurchaseIAP" report kept
// in buyCoin until the server says "Ok" to it, sent again at start and on a timer; a
// notice repeated for an order sends nothing new, a refusal keeps the report, and a
// purchase paid but never reported (the app died) is picked up from the store.
#include "AdsFixture.h"
#include "account/PrefManager.h"
#include "engine/Prefs.h"

using namespace Ads;
using Data::PrefManager;

namespace {

// Each test feeds the coordinator from two sides, store outcomes through billing and server
// verdicts through Deliver, then reads what went out with Sent, what is stored with Queue, and how
// often the shop's latch was cleared. Stored reports and unconsumed purchases have to be set up
// before Start, because the coordinator looks for them when its components start. Time moves only
// when a test calls Frames or RunFor, so delays are checked without waiting for them. SetUp and
// TearDown are also called by hand where one test needs several fresh scenes.
struct Purchases : AdsFixture {
    VideoAds* host = nullptr;
    int latchCleared = 0;
    engine::Event<>::Token latch = 0;
    void SetUp() override {
        AdsFixture::SetUp();
        latch = StorePurchases::WaitingToBuyCleared.Add([this] { ++latchCleared; });
    }
    void TearDown() override {
        // The event is static and outlives the fixture, while the handler holds this; left in
        // place, it would be called on a destroyed object by a later test.
        StorePurchases::WaitingToBuyCleared.Remove(latch);
        AdsFixture::TearDown();
    }
    void Start() {
        auto* o = engine.CreateObject("Videos");
        o->AddComponent<IAP>();
        host = o->AddComponent<VideoAds>();
        Frames(2);
        // Sent returns only what went out since its last call, so the start-up message is thrown
        // away here and a test's first Sent holds just its own reports.
        Sent();  // AdsData
    }
    // Reads the stored text itself rather than the coordinator's list; "nu" is the answer when
    // nothing is queued.
    std::string Queue() { return PrefManager().Read(PrefManager::Keys::buyCoin, "nu"); }
    // Builds the exact text on the wire, key order and missing spaces included, so two reports
    // sent in a row can be compared by joining two results.
    static std::string Report(const std::string& order, const std::string& product) {
        return "PurchaseIAP:{\"O\":\"" + order + "\",\"P\":\"" + product +
               "\",\"S\":\"bazaar\"}<eof>";
    }
};

TEST_F(Purchases, APurchaseIsQueuedReportedAnnouncedAndConsumedAfterItIsQueued) {
    Start();
    // Purchase takes no price: the 1200 set here comes back as the amount of the analytics event
    // below.
    host->CoinPriceTemp = 1200;
    host->Purchase("coin_pack_2");
    EXPECT_EQ(billing->purchases, std::vector<std::string>{"coin_pack_2"});
    billing->Succeed("DESK-1", "coin_pack_2");
    EXPECT_EQ(Sent(), Report("DESK-1", "coin_pack_2"));
    // Sent but still stored, because no verdict has been delivered yet.
    EXPECT_NE(Queue().find("DESK-1"), std::string::npos);
    EXPECT_EQ(billing->consumed, std::vector<std::string>{"DESK-1"});
    EXPECT_TRUE(Told("پرداخت با موفقیت انجام شد"));
    ASSERT_EQ(analytics->business.size(), 1u);
    const auto& e = analytics->business[0];
    EXPECT_EQ(e.currency, "IRI");
    EXPECT_EQ(e.amount, 1200);
    EXPECT_EQ(e.itemType, "CoinPack");
    EXPECT_EQ(e.itemId, "coin_pack_2");
    EXPECT_EQ(e.cartType, "bazaar");
}

TEST_F(Purchases, ARepeatedNoticeSendsOnceButASecondOrderSoonAfterIsKept) {
    Start();
    billing->Succeed("DESK-1", "coin_pack_1");
    billing->Succeed("DESK-1", "coin_pack_1");
    billing->Succeed("DESK-2", "coin_pack_1");  // within five seconds
    // The order id decides what a repeat is, not the product or the time: both orders are for
    // coin_pack_1, yet DESK-2 gets its own report.
    EXPECT_EQ(Sent(), Report("DESK-1", "coin_pack_1") + Report("DESK-2", "coin_pack_1"));
    ASSERT_EQ(host->Purchases().Queue().size(), 2u);
}

TEST_F(Purchases, OkEmptiesTheQueueStoresTheDeviceIdAndLeavesOtherPreferences) {
    // Two unrelated values of different types show that emptying the queue does not wipe the other
    // preferences.
    engine::Prefs::SetString("music", "on");
    engine::Prefs::SetInt("score", 7);
    Start();
    billing->Succeed("DESK-1", "coin_pack_1");
    Deliver("IsPurchaseSucceed:Ok<eof>");
    EXPECT_EQ(Queue(), "nu");
    EXPECT_TRUE(engine::Prefs::HasKey("OSIMEI"));
    EXPECT_EQ(engine::Prefs::GetString("music"), "on");
    EXPECT_EQ(engine::Prefs::GetInt("score"), 7);
    // It is the Ok that clears the latch here; the refusal test below also starts with a
    // successful purchase and ends with a count of 0.
    EXPECT_EQ(latchCleared, 1);
}

TEST_F(Purchases, VerdictsAnswerReportsInTheOrderTheyWereSent) {
    Start();
    billing->Succeed("DESK-1", "coin_pack_1");
    billing->Succeed("DESK-2", "coin_pack_3");
    // A verdict names no order, so it is matched to the oldest report sent: DESK-1 leaves the
    // queue and DESK-2 stays.
    Deliver("IsPurchaseSucceed:Ok<eof>");
    auto q = host->Purchases().Queue();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(*q[0].OrderId, "DESK-2");
}

TEST_F(Purchases, ARefusalOrAnUnknownVerdictKeepsTheReportAndTellsThePlayer) {
    // The match is exact: a lower-case "ok" or a trailing space counts as a refusal.
    for (const char* verdict : {"Refused", "ok", "Ok "}) {
        // The framework has already run SetUp once and will run TearDown at the end, so each round
        // tears down first to keep the pairs balanced. latchCleared is not reset by this.
        TearDown();
        SetUp();
        Start();
        billing->Succeed("DESK-9", "coin_pack_1");
        Deliver(std::string("IsPurchaseSucceed:") + verdict + "<eof>");
        EXPECT_EQ(host->Purchases().Queue().size(), 1u) << verdict;
        EXPECT_TRUE(Told(
            "پرداخت با خطا مواجه شد، لطفا از طریق اینستاگرام با پشتیبان بازی در ارتباط باشید."));
        EXPECT_EQ(latchCleared, 0);
    }
}

TEST_F(Purchases, AQueuedReportIsSentTwoSecondsAfterStartAndThenOnTheTimer) {
    PrefManager().Save(R"([{"O":"DESK-7","P":"coin_pack_4","S":"bazaar"}])",
                       PrefManager::Keys::buyCoin);
    Start();
    // 1.9 seconds are silent and 1.9 + 0.2 = 2.1 are not, which brackets the two-second delay.
    RunFor(1.9);
    EXPECT_EQ(Sent(), "");
    RunFor(0.2);
    EXPECT_EQ(Sent(), Report("DESK-7", "coin_pack_4"));
    EXPECT_TRUE(Told("سکه های خریدت تازه رسیدن، تو ترافیک گیر کرده بودند."));
    RunFor(StorePurchases::kRetrySeconds);
    EXPECT_EQ(Sent(), Report("DESK-7", "coin_pack_4")) << "no verdict came: sent again";
    Deliver("IsPurchaseSucceed:Ok<eof>");
    RunFor(StorePurchases::kRetrySeconds);
    EXPECT_EQ(Sent(), "") << "confirmed: nothing more to send";
}

TEST_F(Purchases, TheSingleRecordOfAnOlderBuildIsReadAndACorruptQueueIsSetAside) {
    // kept is the queue length after loading. In the third row an order that is a number and an
    // entry without an order are dropped, leaving 1 of 3; in the last, two entries for DESK-5
    // become one.
    struct Case {
        const char* stored;
        size_t kept;
        const char* log;
    } cases[] = {
        {R"({"O":"DESK-3","P":"coin_pack_1","S":"bazaar"})", 1, ""},
        {"{not json", 0, "cannot be read"},
        {R"([{"O":5},{"O":"DESK-4","P":"coin_pack_1","S":"bazaar"},{"P":"x"}])", 1, "dropped"},
        {R"([{"O":"DESK-5","P":"p","S":"bazaar"},{"O":"DESK-5","P":"p","S":"bazaar"}])", 1, ""},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        PrefManager().Save(c.stored, PrefManager::Keys::buyCoin);
        Start();
        EXPECT_EQ(host->Purchases().Queue().size(), c.kept) << c.stored;
        // An empty log only skips this check; it does not assert that nothing was logged.
        if (*c.log) {
            EXPECT_TRUE(Logged(c.log)) << c.stored;
        }
        // A new purchase still goes through, and the unreadable part is not resent.
        billing->Succeed("DESK-NEW", "coin_pack_1");
        EXPECT_EQ(host->Purchases().Queue().size(), c.kept + 1) << c.stored;
    }
}

TEST_F(Purchases, APaidPurchaseThatWasNeverReportedIsPickedUpAtStart) {
    billing->pending = {{"DESK-LOST", "coin_pack_5", "t"}};
    Start();
    RunFor(2.1);
    EXPECT_EQ(Sent(), Report("DESK-LOST", "coin_pack_5"));
    EXPECT_EQ(billing->consumed, std::vector<std::string>{"DESK-LOST"});
    ASSERT_EQ(host->Purchases().Queue().size(), 1u);
    // Reported before the app died, not yet consumed: consumed, not queued twice.
    TearDown();
    SetUp();
    PrefManager().Save(R"([{"O":"DESK-Q","P":"coin_pack_1","S":"bazaar"}])",
                       PrefManager::Keys::buyCoin);
    billing->pending = {{"DESK-Q", "coin_pack_1", "t"}};
    Start();
    RunFor(2.1);
    // The order is known both from the stored queue and from the store, yet one report goes out.
    EXPECT_EQ(Sent(), Report("DESK-Q", "coin_pack_1"));
    EXPECT_EQ(host->Purchases().Queue().size(), 1u);
    EXPECT_EQ(billing->consumed, std::vector<std::string>{"DESK-Q"});
}

TEST_F(Purchases, ABillingFailureClearsTheShopsLatchAndSendsNothing) {
    Start();
    host->Purchase("coin_pack_1");
    billing->onPurchaseFailed("cancelled by the player");
    billing->onPurchaseFailed("cancelled by the player");  // within five seconds: dropped
    EXPECT_EQ(latchCleared, 1);
    EXPECT_TRUE(Told("پرداخت با خطا مواجه شد"));
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(Queue(), "nu");
}

TEST_F(Purchases, AServerWithoutPaymentsSaysSoAtEveryTapAndLeavesNothingPending) {
    Start();
    for (int tap = 0; tap < 3; ++tap) {  // taps within five seconds of each other
        host->Purchase("coin_pack_1");
        // Unlike the repeated failure in the test above, this reason is not dropped within five
        // seconds, so the count goes 1, 2, 3.
        billing->onPurchaseFailed(platform::kPurchasesUnavailable);
        EXPECT_EQ(latchCleared, tap + 1) << "the shop's buttons work again";
    }
    EXPECT_TRUE(Told("خرید در این سرور در دسترس نیست."));
    EXPECT_FALSE(Told("پرداخت با خطا مواجه شد"));
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(Queue(), "nu");
}

TEST_F(Purchases, AnOrderAwaitingItsPaymentSaysSoAndIsReportedWhenItIsPaid) {
    Start();
    host->Purchase("coin_pack_2");
    // This arrives through the failure callback but is not final: the latch is released, and the
    // order can still succeed later without another Purchase.
    billing->onPurchaseFailed(platform::kAwaitingPayment);
    EXPECT_EQ(latchCleared, 1);
    const std::string awaiting =
        "پرداخت این سفارش هنوز تأیید نشده است؛ "
        "پس از تأیید، سکه‌ها به حسابت می‌رسند.";
    EXPECT_TRUE(Told(awaiting));
    EXPECT_EQ(Sent(), "");
    billing->Succeed("DESK-9", "coin_pack_2");  // the host confirmed the payment
    EXPECT_EQ(Sent(), Report("DESK-9", "coin_pack_2"));
}

}  // namespace

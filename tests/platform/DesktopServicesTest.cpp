// The desktop stand-ins of the phone's ad networks and billing, on a scripted link: both
// networks share the inventory's messages and each gets its own answers; a video card
// rewards only when its countdown ran out; the store dialog pays or cancels the order the
// store created, and an unanswered payment fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "../ui/UiFixture.h"
#include "engine/Controls.h"
#include "engine/Engine.h"
#include "platform/desktop/DesktopAds.h"
#include "platform/desktop/DesktopBilling.h"
#include "platform/desktop/DesktopNotifications.h"

using namespace platform;
using namespace platform::desktop;

namespace {

// One handler per name, as the game connection keeps them.
struct FakeLink : ServiceLink {
    // Sent messages stay in order, name first and JSON text second, so a test can ask what went
    // out last without any server.
    std::vector<std::pair<std::string, std::string>> sent;
    std::map<std::string, std::function<void(const std::string&)>> handlers;
    // Set to false, the link refuses: Send then records nothing and returns false to its caller.
    bool up = true;
    bool Send(const std::string& n, const std::string& p) override {
        if (up) sent.push_back({n, p});
        return up;
    }
    // Assigning into the map means a second registration under a name replaces the first. Two
    // clients listening for the same name on one link would leave only the later one reachable,
    // which is why both networks are given one inventory.
    void On(const std::string& n, std::function<void(const std::string&)> h) override {
        handlers[n] = std::move(h);
    }
    // Runs the handler inside this call, so its effects can be checked on the next line. A name
    // nobody registered makes at() throw, which fails the test.
    void Reply(const std::string& n, const std::string& p) { handlers.at(n)(p); }
    // Searches from the back, so repeated requests of one name yield the newest. Text that is not
    // JSON gives a discarded value instead of an exception, and a name never sent gives a JSON
    // null; reading its "q" as a number then throws, so no test goes on with a made-up query
    // number.
    nlohmann::json Last(const std::string& name) {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->first == name) return nlohmann::json::parse(it->second, nullptr, false);
        return nullptr;
    }
};

// Members are built in the order they are declared: the inventory needs the link, and both
// networks need the inventory. Moving the link below them would hand out a reference to an object
// not yet built.
struct Desktop : UiFixture {
    FakeLink link;
    std::shared_ptr<AdInventoryClient> inventory = std::make_shared<AdInventoryClient>(link);
    DesktopAdNetworkA a{inventory};
    DesktopAdNetworkB b{inventory};
    // Calls the button's Click directly, with no pointer involved, then runs one frame. A failed
    // ASSERT in here leaves only this helper, not the test that called it.
    void Tap(const std::string& path) {
        auto* o = engine.Find(path);
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<engine::Button>()->Click();
        Frames(1);
    }
};

// Two queries are open at once and are answered in the reverse of their order, so only the number
// "q" can tell whose answer is whose.
TEST_F(Desktop, BothNetworksShareTheInventoryAndEachGetsItsOwnAnswer) {
    a.Initialize(std::string(70, 'k'), [](bool, const std::string&) {});
    std::string aId, aError;
    a.RequestNativeBanner("zoneA", [&](const std::string& id, const std::string& e) {
        aId = id;
        aError = e;
    });
    // Must be read before the second network asks, because Last would then return that newer
    // request instead.
    long long qa = link.Last("DeskAdRequest")["q"];
    b.Configure("0b1e0000-0000-4000-8000-000000000000");
    auto native = b.CreateNative("zoneB");
    int loaded = 0;
    native->onLoaded = [&] { ++loaded; };
    native->Load();
    long long qb = link.Last("DeskAdRequest")["q"];
    EXPECT_NE(qa, qb);
    link.Reply("DeskAdRequest",
               R"({"q":)" + std::to_string(qb) +
                   R"(,"id":"N-b","h":"سرخط","d":"متن","c":"نصب","i":"","l":"x"})");
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(native->Headline(), "سرخط");
    // The first network's callback has not run with the other's ad: its id is still empty after
    // the answer to qb.
    EXPECT_EQ(aId, "");
    link.Reply("DeskAdRequest", R"({"q":)" + std::to_string(qa) + R"(,"e":"no fill"})");
    EXPECT_EQ(aError, "no fill");
    // An unanswered request fails after the time-out.
    native->onFailed = [&](const std::string& e) { aError = e; };
    // This third query gets no reply. aError still holds "no fill" from before, so "timed out" can
    // come only from a failure reported during the run below.
    auto other = b.CreateNative("zoneC");
    other->onFailed = [&](const std::string& e) { aError = e; };
    other->Load();
    RunFor(AdInventoryClient::kTimeout + 0.5);
    EXPECT_EQ(aError, "timed out");
}

// Both rounds go through the same load, show and close; only the time spent watching differs, so
// the reward can depend on nothing else.
TEST_F(Desktop, AVideoCardRewardsOnlyWhenItsCountdownRanOut) {
    b.Configure("0b1e0000-0000-4000-8000-000000000000");
    for (bool watch : {false, true}) {
        auto video = b.CreateRewarded("zoneV");
        int rewarded = 0, closed = 0;
        video->onRewarded = [&] { ++rewarded; };
        video->onClosed = [&] { ++closed; };
        video->Load();
        long long q = link.Last("DeskAdRequest")["q"];
        link.Reply("DeskAdRequest",
                   R"({"q":)" + std::to_string(q) + R"(,"id":"V-1","h":"h","c":"c","s":3})");
        ASSERT_TRUE(video->IsLoaded());
        video->Show();
        EXPECT_FALSE(video->IsLoaded()) << "a video shows once";
        EXPECT_EQ(link.Last("DeskAdShow")["id"], "V-1");
        // The card opens after the link answers the show request, not at Show itself. The "s" here
        // is the countdown in seconds.
        link.Reply("DeskAdShow", R"({"id":"V-1","s":3})");
        Frames(1);
        ASSERT_NE(engine.Find("Desktop Services/Video Card"), nullptr);
        // With a countdown of 3 seconds, 2.5 leaves half a second to go and 3.1 is just past the
        // end. The reward is counted at that point, before Close is tapped.
        RunFor(watch ? 3.1 : 2.5);
        EXPECT_EQ(rewarded, watch ? 1 : 0);
        Tap("Desktop Services/Video Card/Card/Close");
        Frames(1);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(rewarded, watch ? 1 : 0) << "closing adds no reward";
        EXPECT_EQ(engine.Find("Desktop Services/Video Card"), nullptr);
    }
}

// One billing object goes through a paid, a cancelled and an unanswered order in turn, which also
// shows that each outcome frees it for the next purchase.
TEST_F(Desktop, TheStoreDialogPaysOrCancelsTheStoresOrderAndAnUnansweredPaymentFails) {
    DesktopBilling billing(link);
    std::vector<std::string> events;
    billing.onPurchaseSucceeded = [&](const PurchaseRecord& r) {
        events.push_back("ok " + r.orderId + " " + r.productId);
    };
    billing.onPurchaseFailed = [&](const std::string& e) { events.push_back("failed " + e); };
    // Before Connect a purchase fails at once through onPurchaseFailed, within the call.
    billing.Purchase("coin_pack_1");
    EXPECT_EQ(events, std::vector<std::string>{"failed the store is not connected"});
    billing.Connect(std::string(216, 'A'), [](bool ok, const std::string&) { EXPECT_TRUE(ok); });
    events.clear();
    // Brings a purchase as far as its open dialog: asks, answers with the query number just sent,
    // and runs the frame in which the dialog appears. The ASSERT at its end leaves only this
    // lambda.
    auto order = [&](const std::string& id) {
        billing.Purchase("coin_pack_1");
        long long q = link.Last("DeskStoreOrder")["q"];
        link.Reply("DeskStoreOrder",
                   R"({"q":)" + std::to_string(q) + R"(,"o":")" + id +
                       R"(","p":"coin_pack_1","price":45000,"coins":500,"title":"کیسه"})");
        Frames(1);
        ASSERT_NE(engine.Find("Desktop Services/Store Dialog"), nullptr);
    };
    order("DESK-1");
    // The refusal goes to the same failure callback but does not disturb the open order, since Pay
    // below still confirms and completes DESK-1.
    billing.Purchase("coin_pack_2");
    EXPECT_EQ(events.back(), "failed another purchase is in progress");
    Tap("Desktop Services/Store Dialog/Card/Pay");
    EXPECT_EQ(link.Last("DeskStoreConfirm")["ok"], true);
    link.Reply("DeskStoreConfirm", R"({"o":"DESK-1","p":"coin_pack_1","t":"tok"})");
    EXPECT_EQ(events.back(), "ok DESK-1 coin_pack_1");
    order("DESK-2");
    Tap("Desktop Services/Store Dialog/Card/Cancel");
    EXPECT_EQ(link.Last("DeskStoreConfirm")["ok"], false);
    // Cancelling is final without any reply: the failure is reported although the link has not
    // answered the confirmation.
    EXPECT_EQ(events.back(), "failed cancelled by the player");
    order("DESK-3");
    Tap("Desktop Services/Store Dialog/Card/Pay");
    // Half a second past the limit, with the dialog's Pay already tapped and no DeskStoreConfirm
    // answered.
    RunFor(DesktopBilling::kTimeout + 0.5);
    EXPECT_EQ(events.back(), "failed the store did not answer the payment");
    link.Reply("DeskStoreConfirm", R"({"o":"DESK-3","p":"coin_pack_1","t":"tok"})");
    EXPECT_EQ(events.back(), "failed the store did not answer the payment")
        << "a late answer is not a second outcome";
    billing.QueryPurchases([&](std::vector<PurchaseRecord> list) {
        events.push_back("pending " + std::to_string(list.size()));
    });
    // The second entry has no order, product or token, so it is left out and the list counts 1,
    // not 2.
    link.Reply("DeskStorePending",
               R"({"list":[{"o":"DESK-3","p":"coin_pack_1","t":"tok"},{"x":1}]})");
    EXPECT_EQ(events.back(), "pending 1");
}

// A refusal must end the purchase, while "awaiting payment" reports a failure yet keeps the order
// known, so that a later paid answer can still succeed.
TEST_F(Desktop, AStoreWithoutPaymentsOpensNoDialogAndAnOrderAwaitingPaymentSucceedsWhenPaid) {
    DesktopBilling billing(link);
    std::vector<std::string> events;
    billing.onPurchaseSucceeded = [&](const PurchaseRecord& r) {
        events.push_back("ok " + r.orderId + " " + r.productId);
    };
    billing.onPurchaseFailed = [&](const std::string& e) { events.push_back("failed " + e); };
    // The result callback is optional: a null one is accepted.
    billing.Connect(std::string(216, 'A'), nullptr);
    for (int tap = 0; tap < 2; ++tap) {
        billing.Purchase("coin_pack_1");
        long long q = link.Last("DeskStoreOrder")["q"];
        link.Reply("DeskStoreOrder", R"({"q":)" + std::to_string(q) + R"(,"e":"unavailable"})");
        Frames(1);
        EXPECT_EQ(events.back(), std::string("failed ") + platform::kPurchasesUnavailable);
        EXPECT_EQ(engine.Find("Desktop Services/Store Dialog"), nullptr);
    }
    EXPECT_EQ(events.size(), 2u) << "the second tap was not taken for a purchase in progress";

    billing.Purchase("coin_pack_1");
    long long q = link.Last("DeskStoreOrder")["q"];
    link.Reply("DeskStoreOrder",
               R"({"q":)" + std::to_string(q) +
                   R"(,"o":"DESK-7","p":"coin_pack_1","price":20000,"coins":500,"title":"کیسه"})");
    Frames(1);
    Tap("Desktop Services/Store Dialog/Card/Pay");
    // This answer carries an error and no token. The player is told at once, and DESK-7 stays open
    // for the paid answer further down.
    link.Reply("DeskStoreConfirm", R"({"o":"DESK-7","e":"awaiting payment"})");
    EXPECT_EQ(events.back(), "failed awaiting payment");
    // Another order's paid answer is no outcome of this one; this order's, once, is.
    link.Reply("DeskStoreConfirm", R"({"o":"DESK-8","p":"coin_pack_1","t":"tok"})");
    EXPECT_EQ(events.back(), "failed awaiting payment");
    // The same paid answer arrives twice, and the count of 1 below shows that the first one used
    // the order up. Without that the game would grant the coins twice.
    for (int i = 0; i < 2; ++i)
        link.Reply("DeskStoreConfirm", R"({"o":"DESK-7","p":"coin_pack_1","t":"tok"})");
    EXPECT_EQ(events.back(), "ok DESK-7 coin_pack_1");
    EXPECT_EQ(std::count(events.begin(), events.end(), "ok DESK-7 coin_pack_1"), 1);
}

}  // namespace

namespace {

// Ids decide identity here: the second "wheel" takes over both the text and the delay of the
// first, and Cancel removes "other" by its id alone.
TEST_F(Desktop, NotificationsAreDeliveredAtTheirTimeAndASecondScheduleOfAnIdReplacesTheFirst) {
    platform::desktop::DesktopNotifications n;
    std::vector<std::string> delivered;
    n.Delivered.Add(
        [&](const platform::Notification& x) { delivered.push_back(x.id + " " + x.text); });
    n.Schedule({"wheel", "گردونه", "اول", 5});
    n.Schedule({"wheel", "گردونه", "دوم", 2});
    n.Schedule({"other", "t", "x", 1});
    n.Cancel("other");
    // At 1.9 seconds the cancelled notification, due at 1, would already have shown itself, and
    // the replacement, due at 2, is not yet due.
    RunFor(1.9);
    EXPECT_TRUE(delivered.empty());
    RunFor(0.2);
    EXPECT_EQ(delivered, std::vector<std::string>{"wheel دوم"});
    // Brings the total to 6.1 seconds, past the 5 of the first schedule, so a replaced entry still
    // waiting would be delivered here as a second one.
    RunFor(4);
    EXPECT_EQ(delivered.size(), 1u);
}

}  // namespace

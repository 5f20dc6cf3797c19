// Attackers against store purchases on a production server: the game's own word that an
// order was paid, forged and borrowed receipts, replays, and a server that has no payment
// side at all. The host's console and a receipt of the payment side pay; nothing else does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "Admin.h"
#include "DesktopHelpers.h"
#include "DesktopStore.h"
#include "Support.h"

namespace devserver {
namespace {

using namespace test;

// The two keys have to differ: one test signs with the store key and expects a refusal, and the
// start-up test passes the store key as the payment key and expects the server to exit.
const std::string kPaymentKey = "payment-side-key-of-this-host-0123456789abcdef";
const std::string kStoreKey = "store-key-of-this-host-only-0123456789";
// Both numbers must match what the server has for coin_pack_5. The price goes into the signed
// receipt and is looked for in the host's list of open orders; the coins are compared with the
// buyer's balance.
constexpr int64_t kPack5Price = 400000, kPack5Coins = 15000;

// A server started as the hosting guide says: its own store key, no --dev.
Settings Production(bool receipts, bool byHand) {
    // The two flags are independent and the tests use all four combinations. With both false the
    // payment key is empty and confirming by hand is off, which is the server that takes no
    // orders.
    Settings s = LoopbackSettings();
    s.dev = false;
    s.receiptKey = kStoreKey;
    s.paymentKey = receipts ? kPaymentKey : "";
    s.storeConfirmByHand = byHand;
    return s;
}

// One game with two signed-in guests, and helpers for the three steps of a purchase: OrderId opens
// an order, Confirm says it was paid, Report asks for the coins. Each helper returns the newest
// reply of its kind, so it relies on the server answering every such message.
struct Shop {
    explicit Shop(Settings s) : g(std::move(s)) {
        g.Guest(p, "buyer");
        g.Guest(victim, "victim");
    }
    nlohmann::ordered_json Order(FakePeer& who, const std::string& product = "coin_pack_5") {
        // The product is pasted into the JSON unescaped, so it must hold no quote or backslash.
        // The 7 in "q" is a marker that the reply has to carry back; the test without a payment
        // side checks it.
        g.Send(who, "DeskStoreOrder", R"({"q":7,"p":")" + product + R"("})");
        return who.Last("DeskStoreOrder").Json();
    }
    std::string OrderId(FakePeer& who, const std::string& product = "coin_pack_5") {
        auto j = Order(who, product);
        // This has to be EXPECT, since gtest's ASSERT macros do not compile in a function that
        // returns a value. Without an order id the failure is recorded, "" is returned and the
        // test goes on.
        EXPECT_TRUE(j.contains("o")) << j.dump();
        return j.value("o", "");
    }
    // Sends the game's claim that the order was paid, with "ok" true. The "r" field is left out
    // when there is no receipt, so the server sees a bare claim and not an empty receipt.
    nlohmann::ordered_json Confirm(FakePeer& who, const std::string& order,
                                   const std::string& receipt = "") {
        nlohmann::json j{{"o", order}, {"ok", true}};
        if (!receipt.empty()) j["r"] = receipt;
        g.Send(who, "DeskStoreConfirm", j.dump());
        return who.Last("DeskStoreConfirm").Json();
    }
    // The step that moves the coins. "Ok" does not mean that coins were added just now: a credited
    // order reported again also answers "Ok" while the balance stays as it was.
    std::string Report(FakePeer& who, const std::string& order,
                       const std::string& product = "coin_pack_5") {
        g.Send(who, "PurchaseIAP", IapRecord(order, product));
        return who.Last("IsPurchaseSucceed").payload;
    }
    // The defaults give the receipt that pays a coin_pack_5 order, so a test spoils one by
    // changing a single argument. Mind the order: here the user comes before the product, while
    // MakePaymentReceipt takes the product first.
    std::string Sign(const std::string& order, int64_t user,
                     const std::string& product = "coin_pack_5", int64_t amount = kPack5Price,
                     const std::string& key = kPaymentKey) {
        return MakePaymentReceipt(key, order, product, user, amount);
    }
    int64_t Coins(const FakePeer& who) { return g.Acc(who).coin; }
    TestGame g;
    FakePeer p{1}, victim{2};
};

// Sends the same bare confirmation, without a receipt, to three production set-ups and a
// development server. The last case shows that the message itself is well formed, so the refusals
// come from the settings.
TEST(AttackStore, TheGamesOwnConfirmationPaysOnlyOnADevelopmentServer) {
    struct Case {
        const char* what;
        Settings settings;
        bool credits;
    } cases[] = {{"production, signed receipts", Production(true, false), false},
                 {"production, confirmed by hand", Production(false, true), false},
                 {"production, both", Production(true, true), false},
                 {"development server", DevSettings(), true}};
    for (auto& c : cases) {
        // A new game for each case, so the balance and the order count start afresh and the totals
        // below belong to this case alone.
        Shop s(c.settings);
        int64_t before = s.Coins(s.p);
        for (int i = 0; i < 200; ++i) {
            std::string order = s.OrderId(s.p);
            auto confirm = s.Confirm(s.p, order);
            // An "e" in the reply marks an error, so it must be there exactly when the case does
            // not credit.
            EXPECT_EQ(confirm.contains("e"), !c.credits) << c.what << ": " << confirm.dump();
            EXPECT_EQ(s.Report(s.p, order), c.credits ? "Ok" : "Refused") << c.what;
        }
        // 200 orders of 15000 coins come to 3000000 on the development server; elsewhere not one
        // coin may be added.
        EXPECT_EQ(s.Coins(s.p), before + (c.credits ? 200 * kPack5Coins : 0)) << c.what;
        // Credited orders leave one row each in iap_orders. Refused reports must leave none.
        EXPECT_EQ(s.g.game.GetStore().Count("iap_orders"), c.credits ? 200 : 0) << c.what;
    }
}

TEST(AttackStore, OnlyTheReceiptOfThisOrderAccountProductAndPriceUnderThePaymentKeyPays) {
    Shop s(Production(true, false));
    std::string order = s.OrderId(s.p);
    // A second open order of the same buyer for the same product. Its receipt differs from the
    // right one in the order id alone, so the server must compare that id.
    std::string other = s.OrderId(s.p);
    std::string victims = s.OrderId(s.victim);
    std::string cheap = s.OrderId(s.p, "coin_pack_1");
    int64_t me = s.p.userId, them = s.victim.userId;
    struct Case {
        const char* what;
        // Most rows spoil one thing in an otherwise right receipt. In the last row the receipt
        // itself is right and the sender is wrong; the same receipt pays later, when the victim
        // sends it.
        std::string order, receipt;
    } refused[] = {
        {"made up", order, std::string(64, 'a')},
        {"too short", order, s.Sign(order, me).substr(0, 32)},
        {"not hex", order, std::string(64, 'z')},
        {"signed with the store's key", order,
         s.Sign(order, me, "coin_pack_5", kPack5Price, kStoreKey)},
        {"signed with the shipped example key", order,
         s.Sign(order, me, "coin_pack_5", kPack5Price, std::string(DesktopStore::kExampleKey))},
        {"another account's", order, s.Sign(order, them)},
        {"another order's", order, s.Sign(other, me)},
        {"a cheaper product's", order, s.Sign(order, me, "coin_pack_1", 20000)},
        {"a lower amount", order, s.Sign(order, me, "coin_pack_5", 20000)},
        {"the expensive pack's receipt on the cheap order", cheap,
         s.Sign(cheap, me, "coin_pack_5", kPack5Price)},
        {"the victim's order and receipt from another account", victims, s.Sign(victims, them)},
    };
    int64_t before = s.Coins(s.p);
    // Nine of the rows try the same order, which is then paid with its right receipt further down.
    // A refusal therefore must neither close the order nor use it up.
    for (const auto& c : refused) {
        auto reply = s.Confirm(s.p, c.order, c.receipt);
        EXPECT_TRUE(reply.contains("e")) << c.what << ": " << reply.dump();
        // A paid reply carries a filled "t", so a refusal must not hand one out next to its error.
        EXPECT_FALSE(reply.contains("t")) << c.what;
        EXPECT_EQ(s.Report(s.p, c.order), "Refused") << c.what;
    }
    EXPECT_EQ(s.Coins(s.p), before);

    // The right receipt pays the order, which then credits once however often it comes.
    std::string receipt = s.Sign(order, me);
    auto paid = s.Confirm(s.p, order, receipt);
    EXPECT_FALSE(paid.contains("e")) << paid.dump();
    EXPECT_EQ(paid.value("p", ""), "coin_pack_5");
    EXPECT_FALSE(paid.value("t", "").empty());
    // Three reports answer "Ok", but the balance grows by 15000 and not by 45000.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Report(s.p, order), "Ok");
    EXPECT_EQ(s.Coins(s.p), before + kPack5Coins);
    // Replayed: on the same order, on a new order, and by another account.
    EXPECT_TRUE(s.Confirm(s.p, order, receipt).contains("e"));
    std::string fresh = s.OrderId(s.p);
    EXPECT_TRUE(s.Confirm(s.p, fresh, receipt).contains("e"));
    EXPECT_EQ(s.Report(s.p, fresh), "Refused");
    // The order is paid by now, so what refuses this report is the account and not the state of
    // the order.
    EXPECT_EQ(s.Report(s.victim, order), "Refused");
    EXPECT_EQ(s.Coins(s.p), before + kPack5Coins);
    EXPECT_EQ(s.g.game.GetStore().Count("iap_orders"), 1);
    // The victim's own receipt still pays the victim.
    EXPECT_FALSE(s.Confirm(s.victim, victims, s.Sign(victims, them)).contains("e"));
    EXPECT_EQ(s.Report(s.victim, victims), "Ok");
    // Searches everything sent to both players, error replies included, for the payment key.
    for (const auto* peer : {&s.p, &s.victim})
        for (const auto& m : peer->sent)
            EXPECT_EQ(m.payload.find(kPaymentKey), std::string::npos) << m.name;
}

TEST(AttackStore, TheHostsPaidCommandPaysAnOpenOrderOnceAndTellsItsOwner) {
    Shop s(Production(false, true));
    Admin& admin = s.g.game.GetAdmin();
    std::string order = s.OrderId(s.p);
    std::string cancelled = s.OrderId(s.p);
    // With "ok" false the game gives the order up. The host can then neither find it in the list
    // nor mark it paid.
    s.g.Send(s.p, "DeskStoreConfirm", R"({"o":")" + cancelled + R"(","ok":false})");
    // The game's claim is answered with an error but leaves the order open, so that the host's
    // command can still pay it below.
    EXPECT_EQ(s.Confirm(s.p, order).value("e", ""), "awaiting payment");
    EXPECT_EQ(s.Report(s.p, order), "Refused") << "not paid before the host says so";
    // A missing id, an unknown id, a cancelled order and a word too many. rfind(x, 0) looks at
    // position 0 alone, so a result of 0 means the answer starts with "error".
    for (std::string bad : {std::string("paid"), std::string("paid DESK-nope"), "paid " + cancelled,
                            "paid " + order + " extra"})
        EXPECT_EQ(admin.Execute(bad).rfind("error", 0), 0u) << bad;

    // The host finds the order among the open ones, with its buyer and price.
    std::string open = admin.Execute("orders");
    EXPECT_NE(open.find(order + " user " + std::to_string(s.p.userId) + " coin_pack_5 price " +
                        std::to_string(kPack5Price)),
              std::string::npos)
        << open;
    EXPECT_EQ(open.find(cancelled), std::string::npos) << open;

    int64_t before = s.Coins(s.p);
    // The cancellation and the early claim may already have been answered under this name, so the
    // test counts from here and expects exactly one more.
    size_t told = s.p.Named("DeskStoreConfirm").size();
    EXPECT_EQ(admin.Execute("paid " + order).rfind("ok", 0), 0u);
    // ASSERT, because the next line reads the last message and would otherwise judge an older
    // reply.
    ASSERT_EQ(s.p.Named("DeskStoreConfirm").size(), told + 1) << "the waiting game hears of it";
    auto note = s.p.Last("DeskStoreConfirm").Json();
    EXPECT_EQ(note.value("o", ""), order);
    EXPECT_FALSE(note.value("t", "").empty());
    EXPECT_TRUE(s.victim.Named("DeskStoreConfirm").empty());
    EXPECT_EQ(admin.Execute("paid " + order).rfind("error", 0), 0u) << "paid once";
    EXPECT_EQ(admin.Execute("orders").find(order), std::string::npos);
    EXPECT_EQ(s.Report(s.victim, order), "Refused");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Report(s.p, order), "Ok");
    EXPECT_EQ(s.Coins(s.p), before + kPack5Coins);
    // A game that was gone finds it among its pending purchases.
    std::string later = s.OrderId(s.p, "coin_pack_1");
    EXPECT_EQ(admin.Execute("paid " + later).rfind("ok", 0), 0u);
    s.g.Send(s.p, "DeskStorePending");
    auto pending = s.p.Last("DeskStorePending").Json()["list"];
    // Both paid orders are listed, the one already credited too, with the newer one second. ASSERT
    // keeps pending[1] within the list.
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[1].value("o", ""), later);
}

TEST(AttackStore, WithoutAPaymentSideTheStoreSaysUnavailableAndTakesNoOrder) {
    Shop s(Production(false, false));
    auto reply = s.Order(s.p);
    EXPECT_EQ(reply.value("q", 0), 7);
    EXPECT_EQ(reply.value("e", ""), "unavailable");
    EXPECT_FALSE(reply.contains("o"));
    // Asks the table itself, so an order that was stored but left out of the reply would show as
    // well.
    auto orders = s.g.game.GetStore().Database().Prepare("SELECT COUNT(*) FROM desk_orders");
    ASSERT_TRUE(orders.Step());
    EXPECT_EQ(orders.Int(0), 0);
    // A development server's order (the same key) is no order of this one.
    std::string forged = MakeDesktopOrderId(kStoreKey, s.p.userId, "n0nce12345", "coin_pack_5");
    EXPECT_TRUE(s.Confirm(s.p, forged, s.Sign(forged, s.p.userId)).contains("e"));
    EXPECT_EQ(s.Report(s.p, forged), "Refused");
    EXPECT_EQ(s.g.game.GetAdmin().Execute("paid " + forged).rfind("error", 0), 0u);
    // Nor is the store announced as open.
    s.g.Send(s.p, "MarketStatus", "bazaar");
    EXPECT_EQ(s.p.Last("MarketStatus").payload, "false");
    // The same question to a server that takes receipts, which shows that "false" above comes from
    // the missing payment side.
    Shop paying(Production(true, false));
    paying.g.Send(paying.p, "MarketStatus", "bazaar");
    EXPECT_EQ(paying.p.Last("MarketStatus").payload, "true");
}

TEST(AttackStore, TheSigningToolMakesTheReceiptTheServerChecks) {
    // No server runs here and the order need not exist: tool and server code get the same five
    // inputs and must arrive at the same receipt.
    const std::string order = "DESK-0123abcd4567ef89-0123456789abcdef0123456789abcdef";
    std::string cmd = "ESMFAMIL_PAYMENT_KEY='" + kPaymentKey + "' python3 " +
                      std::string(SOURCE_ROOT) + "/tools/sign-receipt " + order +
                      " coin_pack_5 42 400000";
    FILE* out = popen(cmd.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char buf[256] = {};
    // Reads at most 255 bytes. The string is then built from the count n, and the newline printed
    // at the end is cut off before comparing.
    size_t n = fread(buf, 1, sizeof buf - 1, out);
    EXPECT_EQ(pclose(out), 0);
    std::string receipt(buf, n);
    while (!receipt.empty() && receipt.back() == '\n') receipt.pop_back();
    EXPECT_EQ(receipt, MakePaymentReceipt(kPaymentKey, order, "coin_pack_5", 42, 400000));
    EXPECT_TRUE(VerifyPaymentReceipt(kPaymentKey, receipt, order, "coin_pack_5", 42, 400000));
    // A key too short to be safe is refused by the tool as by the server.
    std::string shortKey = "ESMFAMIL_PAYMENT_KEY=short python3 " + std::string(SOURCE_ROOT) +
                           "/tools/sign-receipt " + order + " coin_pack_5 42 400000 2>/dev/null";
    FILE* refused = popen(shortKey.c_str(), "r");
    ASSERT_NE(refused, nullptr);
    // The run above succeeded with the same arguments, so a failure here is due to the key and not
    // to a missing python3 or script.
    EXPECT_NE(pclose(refused), 0);
}

// Starts the program without --dev, the given payment key in its environment; its exit
// code (-1: still serving after start-up, then killed) and its log.
std::pair<int, std::string> StartProduction(const char* paymentKey,
                                            std::vector<std::string> extra = {}) {
    return test::RunServer(std::move(extra), {{"ESMFAMIL_STORE_KEY", kStoreKey.c_str()},
                                              {"ESMFAMIL_PAYMENT_KEY", paymentKey}});
}

// Code -1 stands for a server that came up and kept serving, 1 for one that stopped by itself.
// Each case also looks for a phrase in the log, so a server that stops for some other reason does
// not pass.
TEST(AttackStore, AProductionServerSaysHowOrdersArePaidAndNeverLogsThePaymentKey) {
    struct Case {
        const char* what;
        const char* key;
        int code;
        const char* says;
    } cases[] = {
        {"no payment side", nullptr, -1, "store purchases are unavailable"},
        {"a receipt key", kPaymentKey.c_str(), -1, "signed receipts"},
        {"a key too short to be safe", "0123456789", 1, "refusing to start"},
        {"the store's own key", kStoreKey.c_str(), 1, "refusing to start"},
    };
    for (const auto& c : cases) {
        auto [code, log] = StartProduction(c.key);
        EXPECT_EQ(code, c.code) << c.what << ": " << log;
        EXPECT_NE(log.find(c.says), std::string::npos) << c.what << ": " << log;
        EXPECT_EQ(log.find("development mode"), std::string::npos) << c.what;
        // The first case has no key, and a null pointer must not reach find. In the last case the
        // key searched for is the store key, so that one must stay out of the log too.
        if (c.key) {
            EXPECT_EQ(log.find(c.key), std::string::npos) << c.what << ": key logged";
        }
    }
}

}  // namespace
}  // namespace devserver

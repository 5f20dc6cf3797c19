// Handler behaviour on the game itself, with in-memory peers and a manual clock.
#include <gtest/gtest.h>

#include "Accounts.h"
#include "Admin.h"
#include "DesktopHelpers.h"
#include "Economy.h"
#include "Social.h"
#include "Support.h"
#include "Text.h"

namespace devserver {
namespace {

using test::FakePeer;
using test::TestGame;
using namespace test;
// The manual clock g.now counts milliseconds, so these constants can be added to it directly.
constexpr int64_t kMinute = 60 * 1000;
constexpr int64_t kHour = 60 * kMinute;

// Sets both balances to fixed values, not by a difference, so a test can reason from known numbers
// whatever a new guest starts with. It writes to the store directly and sends the client nothing.
void SetBalance(TestGame& g, const Peer& p, int64_t coin, int64_t pen) {
    g.game.GetStore().Update(p.userId, g.now, "test", 0, [&](Account& a, Store::Tx&) {
        a.coin = coin;
        a.pen = pen;
        return true;
    });
}

// The waits in the table are relative to the previous row. After 20 minutes in all the third pen
// arrives. At 70 minutes three periods have passed, giving 5 pens with 10 minutes of the fourth
// period left. At 80 minutes the row is full at 6, and ten more hours add nothing.
TEST(Pens, RechargeOnePerPeriodUpToSixFromStoredTimes) {
    TestGame g;
    FakePeer p;
    g.Guest(p, "dev");
    SetBalance(g, p, 0, 2);  // as if a match had taken four pens just now
    struct Step {
        int64_t after;
        int pens;
        const char* next;
    } steps[] = {{0, 2, "00:20:00"},
                 {19 * kMinute, 2, "00:01:00"},
                 {kMinute, 3, "00:20:00"},
                 {50 * kMinute, 5, "00:10:00"},
                 {10 * kMinute, 6, "00:00:00"},
                 {10 * kHour, 6, "00:00:00"}};
    for (const auto& s : steps) {
        g.now += s.after;
        g.Send(p, "UpdateValues");
        auto v = p.Last("UpdateValues").Json();
        EXPECT_EQ(v["pen"], s.pens);
        // The time left must carry the part of a period already passed. A server that restarted
        // the period on every request would answer 00:20:00 after 19 minutes and hold back the
        // pen.
        EXPECT_EQ(v["nextPenTime"], s.next);
        EXPECT_EQ(v["chargePenTime"], "00:20:00");
    }
}

TEST(Pens, AFullRowStartsItsPeriodWhenAPenIsSpent) {
    TestGame g;
    FakePeer p;
    g.Guest(p, "dev");
    g.now += 5 * kHour;  // full for a long time
    // The pen is spent through the store, as a change from 6 to 5. The five full hours before it
    // must not count as waiting time, or the pen would be back at once instead of 20 minutes
    // later.
    g.game.GetStore().Update(p.userId, g.now, "match", 0, [](Account& a, Store::Tx&) {
        a.pen -= 1;
        return true;
    });
    g.now += 19 * kMinute;
    g.Send(p, "UpdateValues");
    EXPECT_EQ(p.Last("UpdateValues").Json()["pen"], 5);
    g.now += kMinute;
    g.Send(p, "UpdateValues");
    EXPECT_EQ(p.Last("UpdateValues").Json()["pen"], 6);
}

// The coins the spin just answered paid, by the sector the server named.
int64_t PrizeOfLastSpin(TestGame& g, const FakePeer& p) {
    auto sector = ParseInt(p.Last("UseWheel").payload);
    EXPECT_TRUE(sector && *sector >= 0 && *sector < 8) << p.Last("UseWheel").payload;
    // EXPECT_TRUE reports a bad reply but lets the function run on, so this check is what keeps
    // the lookup within the eight sectors.
    if (!sector || *sector < 0 || *sector >= 8) return -1;
    return g.game.GetContext().rules().wheel[size_t(*sector)].coins;
}

// The expected balance is a running total: each paid spin adds the prize of the sector the server
// named, and the refused one adds nothing. The payloads 5, 7 and 0 are only what the client asks
// for.
TEST(Wheel, OneFreeSpinAndOneVideoSpinPerPeriod) {
    TestGame g;
    FakePeer p;
    g.Guest(p, "dev");
    int64_t coins = g.Acc(p).coin;
    g.Send(p, "UseWheel", "5");
    coins += PrizeOfLastSpin(g, p);
    EXPECT_EQ(g.Acc(p).coin, coins);
    EXPECT_EQ(p.Last("UpdateWheelTime").payload, std::to_string(24 * 3600));
    WatchVideo(g, p, kWheelZone);
    g.Send(p, "UseWheel", "7");  // the video spin
    coins += PrizeOfLastSpin(g, p);
    EXPECT_EQ(g.Acc(p).coin, coins);
    g.Send(p, "UseWheel", "5");
    EXPECT_EQ(p.Last("UseWheel").payload, "NotAvailable");
    EXPECT_EQ(g.Acc(p).coin, coins);
    // The video took 15 seconds on the clock, so this spin comes 24 hours and 15 seconds after the
    // first free one, when the next free spin is due.
    g.now += 24 * kHour;
    g.Send(p, "UseWheel", "0");
    coins += PrizeOfLastSpin(g, p);
    EXPECT_EQ(g.Acc(p).coin, coins);
}

TEST(Videos, DailyLimitsRefuseWithoutCrediting) {
    TestGame g;
    FakePeer p;
    g.Guest(p, "dev");
    // Starting from zero coins makes the balance equal to the sum of the rewards: 200 after ten
    // coin videos, 350 after three extra ones, and 420 after one of each on the next day.
    SetBalance(g, p, 0, 6);
    auto watched = [&](const std::string& zone, const char* event) {
        WatchVideo(g, p, zone);
        g.Send(p, event);
    };
    // Each video moves the clock by 15 seconds, so the eleven coin videos take less than three
    // minutes and the last one is refused by the limit, not for lack of a watched video.
    for (int i = 0; i < 10; ++i) watched(kCoinZone, "VideoCoin");
    EXPECT_EQ(g.Acc(p).coin, 10 * 20);
    watched(kCoinZone, "VideoCoin");
    EXPECT_EQ(g.Acc(p).coin, 10 * 20);
    EXPECT_FALSE(p.Named("PopupMessage").empty());
    // Four are watched but only three pay 50 each. The coin limit is already used up here, so the
    // two kinds of reward must be counted separately.
    for (int i = 0; i < 4; ++i) watched(kExtraZone, "VideoExtraCoin");
    EXPECT_EQ(g.Acc(p).coin, 200 + 3 * 50);
    g.now += 24 * kHour;
    watched(kCoinZone, "VideoCoin");
    watched(kExtraZone, "VideoExtraCoin");
    EXPECT_EQ(g.Acc(p).coin, 350 + 20 + 50);
}

TEST(Shop, RefusalsLeaveBalancesItemsAndLedgerUntouched) {
    TestGame g;
    FakePeer p;
    g.Guest(p, "dev");
    SetBalance(g, p, 120, 6);
    auto& store = g.game.GetStore();
    // Counted after SetBalance, so that anything its update wrote is already part of the baseline
    // and only the refused purchases could change the number.
    int64_t ledger = store.Count("ledger");
    for (const char* bad : {"23", "9999", "-1", "abc", "", "110", "115", "0", "30"}) {
        g.Send(p, "Purchase", bad);  // too dear, unknown, store-only packs, already owned
    }
    // Each of the nine refusals is answered with this event and none with Purchase. The two
    // refused selections below use the same event, which brings the count to eleven.
    EXPECT_EQ(p.Named("FuckOffTheReceipt").size(), 9u);
    EXPECT_TRUE(p.Named("Purchase").empty());
    EXPECT_EQ(g.Acc(p).coin, 120);
    EXPECT_EQ(store.Items(p.userId).size(), 2u);
    EXPECT_EQ(store.Count("ledger"), ledger);
    g.Send(p, "ChangeCurrency", "5");    // not owned
    g.Send(p, "ChangeCurrency", "100");  // not selectable
    EXPECT_EQ(p.Named("FuckOffTheReceipt").size(), 11u);
}

TEST(Shop, BuyingAnAvatarSelectsItAndSelectingSwitchesBack) {
    TestGame g;
    FakePeer p;
    g.Guest(p, "dev");
    // A new guest has 300 coins, so 200 are left after this avatar.
    g.Send(p, "Purchase", "1");  // 100 coins
    EXPECT_EQ(p.Last("Purchase").payload, "Ok");
    EXPECT_EQ(g.Acc(p).coin, 200);
    auto owned = p.Last("UpdateCurrencies").Json()["currencies"]["list"];
    ASSERT_EQ(owned.size(), 3u);
    // The list holds the two items a guest starts with, 0 and 30, and the new avatar 1. Selection
    // is kept for each kind, so choosing avatar 1 unselects avatar 0 but leaves keyboard 30
    // selected.
    for (const auto& it : owned) {
        bool selected = it["selected"].get<bool>();
        int id = it["id"].get<int>();
        EXPECT_EQ(selected, id == 1 || id == 30) << id << ": keyboards are another kind";
    }
    g.Send(p, "ChangeCurrency", "0");
    EXPECT_EQ(p.Last("ChangeCurrency").payload, "Ok");
    EXPECT_EQ(g.game.GetStore().SelectedAvatar(p.userId), 0);
    EXPECT_EQ(g.Acc(p).coin, 200) << "selection is free";
}

TEST(Shop, PenPacksForCoins) {
    TestGame g;
    FakePeer p;
    g.Guest(p, "dev");
    // With 100 coins and 2 pens, the first pack leaves 20 coins and 5 pens. The second costs 80
    // again and must be refused without touching either balance.
    SetBalance(g, p, 100, 2);
    g.Send(p, "BuyPen", "101");  // 3 pens for 80
    EXPECT_EQ(p.Last("BuyPen").payload, "Ok");
    EXPECT_EQ(g.Acc(p).coin, 20);
    EXPECT_EQ(g.Acc(p).pen, 5);
    g.Send(p, "BuyPen", "101");
    EXPECT_EQ(p.Last("BuyPen").payload, "NotEnoughCoins");
    EXPECT_EQ(g.Acc(p).coin, 20);
    g.Send(p, "BuyPen", "110");  // a coin pack is no pen pack
    // The coin pack gets no BuyPen reply at all, so the count stays at the two replies from
    // before.
    EXPECT_EQ(p.Named("BuyPen").size(), 2u);
    // The 20 coins left cannot pay for 30, so the pen count must stay at 5 on this path too.
    g.Send(p, "Purchase", "100");  // 1 pen for 30 coins through the shop slot
    EXPECT_EQ(p.Last("FuckOffTheReceipt").name, "FuckOffTheReceipt");
    EXPECT_EQ(g.Acc(p).pen, 5);
}

// The order is reported by its buyer, repeated, and then reported from another account. The
// buyer's repeat is answered Ok but pays nothing, while the other account gets a refusal.
TEST(StorePurchase, AnOrderIsCreditedOnceAndOnlyWithAValidReceipt) {
    TestGame g;
    FakePeer p, other(2);
    g.Guest(p, "dev");
    g.Guest(other, "dev2");
    int64_t coins = g.Acc(p).coin;
    std::string order = BuyInDesktopStore(g, p, "coin_pack_2");
    std::string iap = IapRecord(order, "coin_pack_2");
    g.Send(p, "PurchaseIAP", iap);
    EXPECT_EQ(p.Last("IsPurchaseSucceed").payload, "Ok");
    EXPECT_EQ(g.Acc(p).coin, coins + 1200);
    g.Send(p, "PurchaseIAP", iap);
    EXPECT_EQ(p.Last("IsPurchaseSucceed").payload, "Ok");
    EXPECT_EQ(g.Acc(p).coin, coins + 1200) << "a repeated order credits nothing";
    g.Send(other, "PurchaseIAP", iap);
    EXPECT_EQ(other.Last("IsPurchaseSucceed").payload, "Refused");
    // In turn: a made-up id, an id computed for this user with a key written in the test, the real
    // paid order under another product, text that is not JSON, and an order id that is a number.
    // The third shows that an order already credited is still checked against its product.
    for (std::string bad :
         {std::string(R"({"O":"DESK-n0nce123-0000","P":"coin_pack_2","S":"bazaar"})"),
          IapRecord(
              MakeDesktopOrderId("devserver-desktop-store", p.userId, "n0nce123", "coin_pack_2"),
              "coin_pack_2"),
          R"({"O":")" + order + R"(","P":"coin_pack_1","S":"bazaar"})", std::string("nojson"),
          std::string(R"({"O":5,"P":"coin_pack_2"})")}) {
        g.Send(p, "PurchaseIAP", bad);
        EXPECT_EQ(p.Last("IsPurchaseSucceed").payload, "Refused") << bad;
    }
    EXPECT_EQ(g.Acc(p).coin, coins + 1200);
    EXPECT_EQ(g.game.GetStore().Count("iap_orders"), 1);
}

TEST(Nickname, ChangesFollowTheCostAndLimitRules) {
    TestGame g;
    FakePeer p;
    g.Guest(p, "dev");
    SetBalance(g, p, 250, 6);
    std::vector<std::string> replies;
    // The balance goes 250, 250, 150, 50. The third name is therefore the last to be taken, and
    // the three refusals leave both the name and the 50 coins as they are.
    for (const char* name : {"علی", "رضا", "سارا", "مریم", "نگار", "بهار"}) {
        g.Send(p, "EditNickName", name);
        replies.push_back(p.Last("EditNickName").payload);
    }
    // First change free, then 100 coins each: 250 pays for two, then the coins run out.
    EXPECT_EQ(replies, (std::vector<std::string>{"Ok", "Ok", "Ok", "NotEnoughCoins",
                                                 "NotEnoughCoins", "NotEnoughCoins"}));
    EXPECT_EQ(g.Acc(p).nickname, "سارا");
    EXPECT_EQ(g.Acc(p).coin, 50);
    SetBalance(g, p, 1000, 6);
    // Three changes have succeeded so far, so these names are the fourth, the fifth and one too
    // many. The limit counts successful changes only: had the three NotEnoughCoins replies
    // counted, the first name here would already be refused.
    for (const char* name : {"نگار", "بهار", "شیدا"}) g.Send(p, "EditNickName", name);
    EXPECT_EQ(p.Last("EditNickName").payload, "ReachMax");
    EXPECT_EQ(g.Acc(p).nickname, "بهار");
}

TEST(Nickname, InvalidNamesAreRefusedWithoutAReply) {
    Rules r;
    for (std::string bad : {std::string("a"), std::string("   "), std::string("a@b"),
                            std::string("#tag"), std::string("x<eof>y"), std::string("tab\there"),
                            std::string(21, 'x'), std::string("\xFF\xFE")})
        EXPECT_FALSE(CleanNickname(bad, r).has_value()) << bad;
    EXPECT_EQ(CleanNickname("  مریم  ", r), "مریم");
    // A colon is allowed although messages have the form Name:payload, as JSON payloads full of
    // colons also pass through the hub.
    EXPECT_TRUE(CleanNickname("a:b", r).has_value());
    TestGame g;
    FakePeer p;
    g.Guest(p, "dev");
    // A refused name produces only a Message event. A client waiting for an EditNickName reply
    // does not get one in this case.
    g.Send(p, "EditNickName", "@@");
    EXPECT_TRUE(p.Named("EditNickName").empty());
    EXPECT_FALSE(p.Named("Message").empty());
}

// Persian digits become ASCII, spaces are dropped and the +98 prefix turns into 0, so the three
// spellings give one key for the same phone. The refused ones have too few or too many digits, no
// leading 0, a letter, or nothing at all.
TEST(Phone, NumbersAreNormalised) {
    EXPECT_EQ(NormalisePhone("09121234567"), "09121234567");
    EXPECT_EQ(NormalisePhone("۰۹۱۲۱۲۳۴۵۶۷"), "09121234567");
    EXPECT_EQ(NormalisePhone("+98 912 123 4567"), "09121234567");
    for (const char* bad : {"0912123456", "9121234567", "0812123456a", "", "09121234567890"})
        EXPECT_FALSE(NormalisePhone(bad).has_value()) << bad;
}

// Fixture for the phone tests. The confirmation codes are read back from the captured log, so the
// capture is declared before the game: members are built in order and destroyed in reverse, which
// keeps it active for the whole life of the game.
struct PhoneFixture : ::testing::Test {
    test::LogCapture log;
    TestGame g;
    FakePeer p;
    void SetUp() override { g.Guest(p, "dev"); }
    void SignUp(const std::string& phone = "09121234567") {
        g.Send(p, "SignUp", R"({"N":"نیما","P":")" + phone + R"("})");
    }
    // Always sends from the fixture's own peer p. Tests that confirm from another connection have
    // to build the payload themselves.
    void Confirm(const char* event, int code) {
        g.Send(p, event, R"({"C":)" + std::to_string(code) + R"(,"G":false})");
    }
};

TEST_F(PhoneFixture, SignUpBindsThePhoneAndATokenSignsInLater) {
    SignUp();
    int code = log.LastCode("09121234567");
    ASSERT_GE(code, 10000);
    Confirm("ConfirmSignUp", code);
    // The payload is the sign-in token itself, and the test uses it below to sign in from a second
    // connection without any device id.
    std::string token = p.Last("ConfirmSignUp").payload;
    ASSERT_EQ(token.size(), 64u);
    Account a = g.Acc(p);
    EXPECT_FALSE(a.guest);
    EXPECT_EQ(a.phone, "09121234567");
    EXPECT_EQ(a.nickname, "نیما");
    // The codes are written to the log on purpose, but the token must not appear in any captured
    // line, since holding it is enough to sign in to the account.
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.find(token), std::string::npos) << "token logged";

    FakePeer later(2);
    g.game.GetHub().Attach(later);
    // The device fields are empty, so the token alone has to lead to the account. The stranger's
    // unknown token is answered with SignInError and leaves the peer without a user id.
    g.Send(later, "SignIn", R"({"I":"","O":"","T":")" + token + R"(","P":"","G":false})");
    EXPECT_EQ(later.userId, p.userId);
    EXPECT_EQ(later.Named("SignIn").front().Json()["guest"], false);
    FakePeer stranger(3);
    g.game.GetHub().Attach(stranger);
    g.Send(stranger, "SignIn", R"({"I":"","O":"","T":"0123","P":"","G":false})");
    EXPECT_EQ(stranger.Last("SignIn").payload, "SignInError");
    EXPECT_EQ(stranger.userId, 0);
}

TEST_F(PhoneFixture, ThreeWrongCodesOrFiveMinutesEndTheCode) {
    SignUp();
    int code = log.LastCode("09121234567");
    // One more than the real code is sure to be wrong. After three such tries the pending code is
    // gone, and even the right one gets no reply.
    for (int i = 0; i < 3; ++i) Confirm("ConfirmSignUp", code + 1);
    Confirm("ConfirmSignUp", code);
    EXPECT_TRUE(p.Named("ConfirmSignUp").empty()) << "the right code after three wrong ones";
    g.now += kMinute;  // a number gets one code a minute
    SignUp();
    code = log.LastCode("09121234567");
    // The extra millisecond puts the clock just past the five minutes a code lives.
    g.now += 5 * kMinute + 1;
    Confirm("ConfirmSignUp", code);
    EXPECT_TRUE(p.Named("ConfirmSignUp").empty()) << "an expired code";
    // The count of one also shows that the code ended by wrong tries was not logged as expired.
    ASSERT_EQ(log.Count("confirmation code expired"), 1u);
    SignUp();
    code = log.LastCode("09121234567");
    Confirm("ConfirmSignUp", code + 1);
    Confirm("ConfirmSignUp", code);
    EXPECT_EQ(p.Named("ConfirmSignUp").size(), 1u) << "one wrong try is forgiven";
}

TEST(Phone, ASeedMakesTheCodesRepeatable) {
    test::LogCapture log;
    std::vector<int> codes;
    for (int run = 0; run < 2; ++run) {
        // Each run builds a new game with the same seed and goes through the same steps, so the
        // first code drawn must match. The log capture sits outside the loop and serves both
        // games.
        TestGame g;  // seeded with 7
        FakePeer p;
        g.Guest(p, "seeded");
        g.Send(p, "SignUp", R"({"N":"نیما","P":"09121234567"})");
        codes.push_back(log.LastCode("09121234567"));
    }
    EXPECT_GE(codes[0], 10000);
    EXPECT_LE(codes[0], 99999);
    EXPECT_EQ(codes[0], codes[1]);
}

TEST_F(PhoneFixture, CodeRequestsPerNumberAreLimitedPerHourFromOneAddress) {
    // Other connections of other accounts, all on the fixture's one address.
    std::vector<std::unique_ptr<FakePeer>> others;
    // Each request comes from a new account and a minute after the last, so the rule of one code a
    // minute does not interfere. Only the hourly limit of five for this number and address can
    // refuse the sixth.
    for (int i = 0; i < 6; ++i) {
        others.push_back(std::make_unique<FakePeer>(10 + i));
        g.Guest(*others.back(), "device-" + std::to_string(i));
        g.Send(*others.back(), "SignUp", R"({"N":"نیما","P":"09121234567"})");
        g.now += kMinute;
    }
    EXPECT_EQ(log.Count("DEV-SMS"), 5u);
    EXPECT_EQ(log.Count("too many requests from this number from this address"), 1u);
    EXPECT_EQ(others.back()->Last("Message").payload,
              g.game.GetContext().settings.Text("codeTooMany"));
    int fifth = log.LastCode("09121234567");
    // The fifth code was sent two minutes ago on the clock, still within its five minutes. If the
    // refused sixth request had replaced or dropped it, this confirmation would fail.
    g.Send(*others[4], "ConfirmSignUp", R"({"C":)" + std::to_string(fifth) + "}");
    EXPECT_EQ(others[4]->Named("ConfirmSignUp").size(), 1u)
        << "a refused request keeps the pending code";
    FakePeer later(3);
    g.Guest(later, "later-device");
    g.now += 60 * kMinute;
    // The number now belongs to the account of others[4], so this asks to sign in and not to sign
    // up. More than an hour has passed since all five codes, and the limit allows a sixth.
    g.Send(later, "RequestSignInWithPhoneNumber", "09121234567");
    EXPECT_EQ(log.Count("DEV-SMS"), 6u);
}

TEST_F(PhoneFixture, PhoneSignInSendsTokenThenConfirmSignIn) {
    SignUp();
    Confirm("ConfirmSignUp", log.LastCode("09121234567"));
    int64_t owner = p.userId;
    FakePeer device(2);
    g.Guest(device, "new-phone");
    g.Send(device, "RequestSignInWithPhoneNumber", "09121234567");
    // This goes out from p, which asked for no sign-in code, and with a wrong code. It must
    // neither give the other device a token nor spoil the code that device is waiting for.
    Confirm("ConfirmSignIn", 0);
    EXPECT_TRUE(device.Named("UpdateToken").empty());
    g.Send(device, "ConfirmSignIn", R"({"C":)" + std::to_string(log.LastCode("09121234567")) + "}");
    // The next line indexes from the end, so with fewer than two messages the size would wrap
    // around. The order matters: the token has to arrive before the SignIn event.
    ASSERT_EQ(device.sent.size() >= 2, true);
    EXPECT_EQ(device.sent[device.sent.size() - 2].name, "UpdateToken");
    EXPECT_EQ(device.sent.back().name, "SignIn");
    EXPECT_EQ(device.sent.back().payload, "ConfirmSignIn");
    FakePeer again(3);
    g.game.GetHub().Attach(again);
    // The new device was a guest of its own. The token it received leads to the owner of the
    // number, not to that guest account.
    g.Send(again, "SignIn", R"({"T":")" + device.Last("UpdateToken").payload + R"("})");
    EXPECT_EQ(again.userId, owner);
    // Taken and unknown numbers are refused.
    g.Send(device, "SignUp", R"({"N":"کسی","P":"09121234567"})");
    g.Send(device, "RequestSignInWithPhoneNumber", "09350000000");
    // Two codes were sent in this test, one for the sign-up and one for the sign-in. The two
    // refused requests must not send another.
    EXPECT_EQ(log.Count("DEV-SMS"), 2u);
}

TEST(Chat, ModeratorsSeeIsAdminAndOnlyTheyMayWarnOrBan) {
    test::LogCapture log;
    Settings s = test::LoopbackSettings();
    // Moderators are listed by user id before any account exists. The second guest to sign in gets
    // id 2, and the ASSERT on mod.userId stops the test if that order ever changes.
    s.moderators.insert(2);
    TestGame g(s);
    FakePeer player(1), mod(2);
    g.Guest(player, "a");
    g.Guest(mod, "b");
    ASSERT_EQ(mod.userId, 2);
    g.Send(player, "Chat", Base64Encode("  سلام  "));
    // Both peers receive the same message, but IA depends on who receives it and not on who sent
    // it. A copy built once and sent to everyone would fail here.
    auto seen = player.Last("Chat").Json();
    auto seenByMod = mod.Last("Chat").Json();
    EXPECT_EQ(Base64Decode(seen["M"].get<std::string>()), "سلام");
    EXPECT_FALSE(seen["IA"].get<bool>());
    EXPECT_TRUE(seenByMod["IA"].get<bool>());
    std::vector<std::string> keys;
    for (const auto& [k, v] : seen.items()) keys.push_back(k);
    // The number of keys is fixed at nine, so a field added to or dropped from the chat message
    // has to be changed here as well.
    EXPECT_EQ(keys.size(), 9u);

    g.Send(player, "WarningAdminFromGame", std::to_string(mod.userId));
    g.Send(player, "BanAdminFromGame", std::to_string(mod.userId));
    EXPECT_EQ(log.Count("refused: sender is not a moderator"), 2u);
    EXPECT_EQ(g.Acc(mod).warnings, 0);
    g.Send(mod, "WarningAdminFromGame", std::to_string(player.userId));
    EXPECT_EQ(g.Acc(player).warnings, 1);
    g.Send(mod, "BanAdminFromGame", std::to_string(player.userId));
    EXPECT_TRUE(g.Acc(player).chatBanned);
    size_t before = mod.Named("Chat").size();
    g.Send(player, "Chat", Base64Encode("دوباره"));
    EXPECT_EQ(mod.Named("Chat").size(), before) << "a banned sender is not relayed";
    g.game.GetAdmin().Execute("unban " + std::to_string(player.userId));
    // Ten seconds give the rate limit time to refill, so this message tests the lifted ban alone.
    g.now += 10000;
    g.Send(player, "Chat", Base64Encode("دوباره"));
    EXPECT_EQ(mod.Named("Chat").size(), before + 1);
}

TEST(Chat, MalformedTooLongAndTooFastMessagesAreNotRelayed) {
    TestGame g;
    FakePeer a(1), b(2);
    g.Guest(a, "a");
    g.Guest(b, "b");
    std::string ok300, long301;
    // This letter takes two bytes in UTF-8, so ok300 is 600 bytes long and is still accepted. The
    // limit of 300 counts characters, and one more is too long.
    for (int i = 0; i < 300; ++i) ok300 += "س";
    long301 = ok300 + "x";
    for (std::string bad : {std::string("not base64!"), Base64Encode("   "),
                            Base64Encode("\xFF\xFE"), Base64Encode(long301), std::string("")})
        g.Send(a, "Chat", bad);
    EXPECT_TRUE(b.Named("Chat").empty());
    // Five refused messages came just before this one. They must not use up the burst of three, or
    // this message and the next two would not all get through.
    g.Send(a, "Chat", Base64Encode(ok300));
    EXPECT_EQ(b.Named("Chat").size(), 1u);
    // The burst is three; a fourth at once is refused, and allowed after the refill time.
    g.Send(a, "Chat", Base64Encode("2"));
    g.Send(a, "Chat", Base64Encode("3"));
    g.Send(a, "Chat", Base64Encode("4"));
    EXPECT_EQ(b.Named("Chat").size(), 3u);
    g.now += 3000;
    g.Send(a, "Chat", Base64Encode("5"));
    EXPECT_EQ(b.Named("Chat").size(), 4u);
    // A second connection of the same account shares the limit.
    FakePeer a2(3);
    g.Guest(a2, "a");
    ASSERT_EQ(a2.userId, a.userId);
    // The refill after 3 seconds gave room for one message, and "5" took it. A limit kept per
    // connection would let this one through.
    g.Send(a2, "Chat", Base64Encode("6"));
    EXPECT_EQ(b.Named("Chat").size(), 4u);
}

TEST(Chat, BacklogHoldsTheLastFiftyOldestFirst) {
    TestGame g;
    FakePeer a(1);
    g.Guest(a, "a");
    for (int i = 0; i < 60; ++i) {
        // Five seconds between messages is longer than the refill time, so none of the 60 is
        // refused. The first ten, m0 to m9, then drop out of the backlog.
        g.now += 5000;
        g.Send(a, "Chat", Base64Encode("m" + std::to_string(i)));
    }
    g.Send(a, "RequestCashedMessage");
    auto list = a.Last("CashedChat").Json();
    ASSERT_EQ(list.size(), 50u);
    EXPECT_EQ(Base64Decode(list.front()["M"].get<std::string>()), "m10");
    EXPECT_EQ(Base64Decode(list.back()["M"].get<std::string>()), "m59");
    EXPECT_LT(list.front()["CI"].get<int64_t>(), list.back()["CI"].get<int64_t>());
}

TEST(Reports, ReportsFeedbackAndReviewsAreStored) {
    TestGame g;
    FakePeer a(1);
    g.Guest(a, "a");
    g.Send(a, "ReportUser", R"({"ReportedUserId":9,"ChatId":3,"Message":"بد"})");
    // A user id sent as a string is not stored, and neither is the feedback made of spaces below.
    // Each table therefore ends with one row.
    g.Send(a, "ReportUser", R"({"ReportedUserId":"9"})");
    g.Send(a, "SendFeedback", R"({"T":"بازی خوبیه","F":"menu"})");
    g.Send(a, "SendFeedback", R"({"T":"   ","F":"menu"})");
    g.Send(a, "OnReviewClick");
    auto& st = g.game.GetStore();
    EXPECT_EQ(st.Count("reports"), 1);
    EXPECT_EQ(st.Count("feedback"), 1);
    EXPECT_EQ(st.Count("reviews"), 1);
}

// This week's totals are 30 for the first player, 50 + 10 = 60 for the second, 70 for the third
// and nothing for the fourth. The extra 99 is dated one millisecond before the week starts, so
// only the all-time statistics may include it.
TEST(Leaderboards, BoardsRankStoredScoresWithTheOwnRowFirst) {
    TestGame g;
    std::vector<std::unique_ptr<FakePeer>> peers;
    for (int i = 0; i < 4; ++i) {
        peers.push_back(std::make_unique<FakePeer>(i + 1));
        g.Guest(*peers.back(), "d" + std::to_string(i));
    }
    auto& st = g.game.GetStore();
    st.RecordResult(peers[0]->userId, 1, 30, 0, 40000, g.now);
    st.RecordResult(peers[1]->userId, 1, 50, 0, 20000, g.now);
    st.RecordResult(peers[1]->userId, 0, 10, 1, 0, g.now);
    st.RecordResult(peers[2]->userId, 0, 70, 0, 10000, g.now);
    st.RecordResult(peers[0]->userId, 1, 99, 0, 0, Social::WeekStart(g.now) - 1);  // last week
    Social social(g.game.GetContext());
    auto top = social.Board("TopPlayers", peers[3]->userId);
    auto data = top["Data"];
    // Four rows are the viewer's own row and the three players with results. The viewer has none,
    // so that row carries the placeholders 999 and -1.
    ASSERT_EQ(data.size(), 4u);
    EXPECT_EQ(data[0]["Position"], 999);
    EXPECT_EQ(data[0]["Score"], -1);
    EXPECT_EQ(data[1]["Score"], 70);
    EXPECT_EQ(data[2]["Score"], 60);
    EXPECT_EQ(data[2]["WinsCount"], 2);
    EXPECT_EQ(data[3]["Score"], 30) << "last week's result does not count";
    EXPECT_EQ(data[1]["Reward"]["value"], 500);
    auto classic = social.Board("NostaljiPlayers", peers[0]->userId)["Data"];
    // On this board only results recorded with mode 1 count, so 50 stands ahead of 30. The first
    // player's own row repeats the second place, which makes three rows for two players.
    EXPECT_EQ(classic[0]["Position"], 2);
    EXPECT_EQ(classic[0]["Score"], 30);
    EXPECT_EQ(classic.size(), 3u);
    auto scores = g.game.GetContext().ScoresJson(peers[1]->userId);
    EXPECT_EQ(scores["N"]["S"], 50);
    EXPECT_EQ(scores["N"]["GR"], 2) << "statistics are all-time: 30 + 99 beats 50";
    // In the other mode the second player has a single result of 10, behind the 70 of the third
    // player, which gives rank 2.
    EXPECT_EQ(scores["S"]["LC"], 1);
    EXPECT_EQ(scores["S"]["GR"], 2);
}

// BoardText must give exactly the text that Board would give when dumped. One Social object is
// used throughout, so anything it keeps between calls has to follow new results and renames.
TEST(Leaderboards, TheSentTextEqualsTheBoardAsTopRowsChange) {
    TestGame g;
    std::vector<std::unique_ptr<FakePeer>> peers;
    for (int i = 0; i < 23; ++i) {  // more players than a board shows
        peers.push_back(std::make_unique<FakePeer>(i + 1));
        g.Guest(*peers.back(), "d" + std::to_string(i));
    }
    auto& st = g.game.GetStore();
    // The results spread over five modes and four scores, 10 to 13, so there are many ties. Both
    // ways of building a board have to order these alike.
    for (size_t i = 0; i < peers.size(); ++i)
        st.RecordResult(peers[i]->userId, int(i % 5), int(10 + i % 4), 0, 1000, g.now);
    Social social(g.game.GetContext());
    auto expectSame = [&](const std::string& when) {
        for (const char* name : {"TopPlayers", "NostaljiPlayers", "ABTopPlayers", "SpeedPlayers"})
            for (size_t i : {size_t(0), size_t(22)})
                EXPECT_EQ(social.BoardText(name, peers[i]->userId),
                          Dump(social.Board(name, peers[i]->userId)))
                    << name << " for player " << i << " " << when;
    };
    expectSame("at first");
    st.RecordResult(peers[22]->userId, 0, 90, 0, 1000, g.now);
    expectSame("after a result that reaches the top");
    // The rename goes straight to the store and not through EditNickName, so the board text has to
    // notice a changed account whichever way the change came in.
    g.game.GetStore().Update(peers[22]->userId, g.now, "test", 0, [](Account& a, Store::Tx&) {
        a.nickname = "new name";
        return true;
    });
    expectSame("after a rename");
    // The comparison alone would also pass if both sides still showed the old name, so the new one
    // is looked for in the text.
    EXPECT_NE(social.BoardText("SpeedPlayers", peers[0]->userId).find("new name"),
              std::string::npos);
}

TEST(Admin, CommandsSendEventsAndManageModerators) {
    TestGame g;
    FakePeer a(1), b(2);
    g.Guest(a, "a");
    g.Guest(b, "b");
    Admin& admin = g.game.GetAdmin();
    // The reply counts the peers that were reached. Everything after the event name is the
    // payload, spaces included.
    EXPECT_EQ(admin.Execute("send all Message سلام به همه"), "ok sent to 2\n");
    EXPECT_EQ(a.Last("Message").payload, "سلام به همه");
    EXPECT_EQ(admin.Execute("send " + std::to_string(b.userId) + " ShowPanel panelSignUp"),
              "ok sent to 1\n");
    EXPECT_EQ(b.Last("ShowPanel").payload, "panelSignUp");
    EXPECT_TRUE(a.Named("ShowPanel").empty());
    // A target can be everyone, a user id or a single connection, here the one with id 1.
    EXPECT_EQ(admin.Execute("send conn:1 ShowConsole"), "ok sent to 1\n");
    EXPECT_EQ(admin.Execute("send all SignIn x").substr(0, 5), "error");
    // The text carries <eof> and a second event after it. It is refused as a whole, so the console
    // sends only the one event it names.
    EXPECT_EQ(admin.Execute("send all Message a<eof>Purchase:1").substr(0, 5), "error");
    EXPECT_EQ(admin.Execute("mod 999").substr(0, 5), "error");
    EXPECT_EQ(admin.Execute("mod " + std::to_string(a.userId)), "ok\n");
    EXPECT_NE(admin.Execute("list").find("moderator"), std::string::npos);
    // The moderator right given on the console applies to the connection already open, without a
    // new sign-in. After unmod the same request leaves the warnings at 1.
    g.Send(a, "WarningAdminFromGame", std::to_string(b.userId));
    EXPECT_EQ(g.Acc(b).warnings, 1);
    admin.Execute("unmod " + std::to_string(a.userId));
    g.Send(a, "WarningAdminFromGame", std::to_string(b.userId));
    EXPECT_EQ(g.Acc(b).warnings, 1);
    EXPECT_EQ(admin.Execute("frobnicate").substr(0, 5), "error");
}

// Attached but not signed in, the peer gets no reply to these events. Three early events leave two
// log lines and three unknown ones leave one, so each event name is logged once and repeats cannot
// flood the log.
TEST(Hub, EventsBeforeSignInAndUnknownEventsAreLoggedNotRun) {
    test::LogCapture log;
    TestGame g;
    FakePeer p;
    g.game.GetHub().Attach(p);
    g.Send(p, "Purchase", "1");
    g.Send(p, "Purchase", "2");
    g.Send(p, "UserData");
    EXPECT_TRUE(p.sent.empty());
    for (int i = 0; i < 3; ++i) g.Send(p, "NoSuchEvent");
    // A message without a colon has no event name to look up. It must be dropped without harm, and
    // the Ping afterwards shows that the peer is still served before sign-in.
    g.game.GetHub().Dispatch(p, "no colon here");
    EXPECT_EQ(log.Count("unknown event \"NoSuchEvent\""), 1u);
    EXPECT_EQ(log.Count("before sign-in"), 2u);
    g.Send(p, "Ping");
    EXPECT_EQ(p.Last("Pong").name, "Pong");
}

TEST(Hub, ANewModuleRegistersItsEventsAndAFailingHandlerDoesNotStopThePeer) {
    test::LogCapture log;
    TestGame g;
    FakePeer p;
    g.Guest(p, "dev");
    Hub& hub = g.game.GetHub();
    int joins = 0;
    // The handler captures joins by reference, so it may run only while this test's locals exist,
    // which holds because all dispatches happen inside the test.
    hub.On("JoinSpeed", Hub::Access::SignedIn, [&](Peer& peer, std::string_view) {
        ++joins;
        peer.Send("NewUserJoin", "[]");
    });
    hub.On("Explode", Hub::Access::Anyone,
           [](Peer&, std::string_view) -> void { throw std::runtime_error("kaput"); });
    g.Send(p, "JoinSpeed");
    g.Send(p, "Explode");
    // The exception thrown by Explode has to be caught inside the hub and logged with the event
    // name and its text. If it escaped, the test would end here and Ping would get no answer.
    g.Send(p, "Ping");
    EXPECT_EQ(joins, 1);
    EXPECT_EQ(p.Last("NewUserJoin").payload, "[]");
    EXPECT_EQ(log.Count("Explode failed: kaput"), 1u);
    EXPECT_EQ(p.Last("Pong").name, "Pong");
}

}  // namespace
}  // namespace devserver

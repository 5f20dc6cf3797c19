// The server over loopback: a real socket per client against the in-process server.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "Admin.h"
#include "Economy.h"
#include "Support.h"
#include "Text.h"

namespace devserver {
namespace {

using test::Msg;
using test::TestClient;
using test::TestServer;

// ordered_json keeps the order in which the fields arrived, so comparing these lists checks the
// order of the fields as well as their names.
std::vector<std::string> Keys(const nlohmann::ordered_json& j) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    return keys;
}

// Fixes the whole conversation a new guest gets: the order of the replies, the fields of each, and
// the starting balance the other tests build on.
TEST(Protocol, GuestSignInCreatesAnAccountAndSendsEveryStartUpReply) {
    TestServer server;
    TestClient c(server.Port());
    c.Guest("device-1");
    auto replies = c.SignInReplies();
    std::vector<std::string> names;
    for (const auto& m : replies) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "SignIn", "HintData", "GetCurrencies", "GetUserScores", "OnlineUsersCount",
                         "UpdateUserId", "LeaderboardsData", "LeaderboardsData", "LeaderboardsData",
                         "LeaderboardsData", "LeaderBoardReward"}));
    // Stops the test here, as the rest picks replies by their index.
    ASSERT_EQ(replies.size(), 11u);
    auto user = replies[0].Json();
    EXPECT_EQ(Keys(user), (std::vector<std::string>{"result", "nickName", "coin", "pen", "score",
                                                    "wheelTime", "guest", "nextPenTime",
                                                    "chargePenTime", "currencies", "signup"}));
    EXPECT_EQ(user["result"], "ok");
    EXPECT_EQ(user["coin"], 300);
    EXPECT_EQ(user["pen"], 6);
    EXPECT_EQ(user["score"], 0);
    EXPECT_EQ(user["guest"], true);
    EXPECT_EQ(user["wheelTime"], "00:00:00");
    EXPECT_EQ(user["chargePenTime"], "00:00:10") << "--fast timers";
    auto owned = user["currencies"]["list"];
    ASSERT_EQ(owned.size(), 2u);
    for (const auto& it : owned) {
        EXPECT_EQ(Keys(it), (std::vector<std::string>{"type", "PurchaseType", "id", "selected",
                                                      "owned", "price", "level", "discount"}));
        EXPECT_TRUE(it["selected"].get<bool>() && it["owned"].get<bool>());
    }
    // Items 0 and 30 belong to every new account in these tests; the shop and restart tests count
    // on them.
    EXPECT_EQ(owned[0]["id"], 0);
    EXPECT_EQ(owned[1]["id"], 30);
    EXPECT_EQ(Keys(replies[1].Json()).size(), 18u);
    auto catalogue = replies[2].Json()["list"];
    // A set, so the check below asks which types occur in the catalogue, not how many items each
    // has.
    std::set<int> types;
    for (const auto& it : catalogue) {
        types.insert(it["type"].get<int>());
        if (it["type"] == 1) {
            EXPECT_TRUE(it.contains("PurchaseId") && it.contains("value"));
        }
    }
    EXPECT_EQ(types, (std::set<int>{0, 1, 2, 3}));
    auto scores = replies[3].Json();
    EXPECT_EQ(Keys(scores), (std::vector<std::string>{"S", "N"}));
    EXPECT_EQ(Keys(scores["S"]),
              (std::vector<std::string>{"GM", "WC", "LC", "EC", "GS", "S", "GR", "WT", "PL5MS"}));
    // The Persian digit one: this client is the one player online.
    EXPECT_NE(replies[4].payload.find("۱"), std::string::npos) << replies[4].payload;
    // Text that is not a number becomes 0 and fails like an id that is not positive.
    EXPECT_EQ(ParseInt(replies[5].payload).value_or(0) > 0, true);
    std::vector<std::string> boards;
    // Replies 6 to 9 are the four LeaderboardsData messages, told apart by their Name field.
    for (int i = 6; i < 10; ++i) {
        auto b = replies[i].Json();
        EXPECT_EQ(Keys(b), (std::vector<std::string>{"ExpireDate", "StartDate", "Compeleted",
                                                     "Name", "Data"}));
        boards.push_back(b["Name"]);
        // Data[0] is read next, so an empty board must stop the test. With a single account in the
        // database, its row is the first on each board.
        ASSERT_GE(b["Data"].size(), 1u);
        EXPECT_EQ(Keys(b["Data"][0]), (std::vector<std::string>{"Nickname", "WinsCount", "Score",
                                                                "Reward", "Position", "AvatarId"}));
        EXPECT_EQ(b["Data"][0]["Nickname"], user["nickName"]);
    }
    EXPECT_EQ(boards, (std::vector<std::string>{"TopPlayers", "NostaljiPlayers", "ABTopPlayers",
                                                "SpeedPlayers"}));
    auto reward = replies[10].Json();
    EXPECT_TRUE(reward.contains("SpeedMode") && reward.contains("NostalojiMode"));

    // The same device finds the same account; another device gets a new one.
    TestClient again(server.Port());
    again.Guest("device-1");
    // The ids are compared as the text sent, which is enough to tell the same account from a new
    // one.
    EXPECT_EQ(again.Expect("UpdateUserId").payload, replies[5].payload);
    TestClient other(server.Port());
    other.Guest("device-2");
    EXPECT_NE(other.Expect("UpdateUserId").payload, replies[5].payload);
}

TEST(Protocol, MenuRequestsAnswerInTheirForms) {
    TestServer server;
    TestClient c(server.Port());
    c.Guest("menu");
    c.SignInReplies();
    c.Send("UserData");
    EXPECT_EQ(c.Expect("UserData").Json()["result"], "ok");
    c.Send("UpdateUserScoreData");
    // One request brings two replies here: the score data and then the bare score.
    EXPECT_TRUE(c.Expect("UpdateUserScoreData").Json().contains("N"));
    EXPECT_EQ(c.Expect("UpdateUserScore").payload, "0");
    c.Send("UpdateValues");
    EXPECT_EQ(Keys(c.Expect("UpdateValues").Json()),
              (std::vector<std::string>{"coin", "pen", "nextPenTime", "chargePenTime"}));
    c.Send("ServerTime");
    int64_t ticks = ParseInt(c.Expect("ServerTime").payload).value_or(0);
    // The ticks are 100 ns long, ten million to the second. A payload that is not a number becomes
    // 0 and lies far outside the tolerance.
    EXPECT_NEAR(double(ticks), double(TicksFromUnixMs(SystemNowMs())), 5e7);  // within 5 s
    c.Send("MarketStatus", "Bazaar");
    EXPECT_EQ(c.Expect("MarketStatus").payload, "true");
    c.Send("MarketStatus", "elsewhere");
    EXPECT_EQ(c.Expect("MarketStatus").payload, "false");
    c.Send("GetUserScores");
    c.Expect("GetUserScores");
    c.Send("AdsData", "tapsell");
    EXPECT_EQ(c.Expect("AdsData").payload, "tapsell");
    // ReSignIn has no reply name of its own: it is answered as SignIn, followed by UpdateValues.
    c.Send("ReSignIn",
           R"({"I":"menu","O":"os-menu","T":"","P":"","G":true,"H":"2.6c","F":false,"GV":"2.6c"})");
    EXPECT_EQ(c.Expect("SignIn").Json()["result"], "ok");
    c.Expect("UpdateValues");
}

// One account goes through the shop step by step, each balance following from the one before, so a
// change to one price or step shifts the numbers below it.
TEST(Protocol, ShopFlowsChargeRefuseAndSelect) {
    TestServer server;
    TestClient c(server.Port());
    c.Guest("shop");
    c.SignInReplies();
    c.Send("Purchase", "2");  // 150 coins
    // Next() takes the very next message and so checks the order; Expect() passes over others
    // until the name fits.
    EXPECT_EQ(c.Next()->name, "Purchase");
    auto owned = c.Next();
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->name, "UpdateCurrencies");
    // The two items of a new account and the one just bought.
    EXPECT_EQ(owned->Json()["currencies"]["list"].size(), 3u);
    EXPECT_EQ(c.Expect("UpdateValues").Json()["coin"], 150);
    c.Send("Purchase", "8");  // 450: refused
    EXPECT_EQ(c.Next()->name, "FuckOffTheReceipt");
    // Asks for the balance separately, since the refusal must have left the 150 coins alone.
    c.Send("UpdateValues");
    EXPECT_EQ(c.Expect("UpdateValues").Json()["coin"], 150);
    // Item 0 is owned from the start, so choosing it again costs nothing: the next balance is
    // still reckoned from 150.
    c.Send("ChangeCurrency", "0");
    EXPECT_EQ(c.Next()->name, "ChangeCurrency");
    EXPECT_EQ(c.Next()->name, "UpdateCurrencies");
    c.Send("BuyPen", "100");
    EXPECT_EQ(c.Expect("BuyPen").payload, "Ok");
    auto v = c.Expect("UpdateValues").Json();
    // 150 less 30 for the pen is 120, and the 6 starting pens become 7.
    EXPECT_EQ(v["coin"], 120);
    EXPECT_EQ(v["pen"], 7);
    c.Send("UseWheel", "3");  // the server draws; its answer names the sector paid
    auto sector = ParseInt(c.Expect("UseWheel").payload);
    // The sector indexes the wheel table next, so a reply that is no number or is outside 0 to 7
    // must end the test here.
    ASSERT_TRUE(sector && *sector >= 0 && *sector < 8);
    // The draw is random; the prize is looked up in the server's own rules by the sector it
    // announced, and the balance must have moved by just that.
    const WheelPrize prize = server.game->GetContext().rules().wheel[size_t(*sector)];
    auto values = c.Expect("UpdateValues").Json();
    EXPECT_EQ(values["pen"], 7 + prize.pens);
    EXPECT_EQ(values["coin"], 120 + prize.coins);
    c.Expect("UpdateWheelTime");
    c.Send("VideoWheel");
    // Up to 2 s may pass between the start of the wait and the reply, hence a range. A reply that
    // is not a number gives -1 and fails.
    int64_t wheel = ParseInt(c.Expect("UpdateWheelTime").payload).value_or(-1);
    EXPECT_TRUE(wheel >= 28 && wheel <= 30) << wheel << ": --fast wheel period";

    c.Send("DeskStoreOrder", R"({"q":1,"p":"coin_pack_1"})");
    // The server issues the order id; the confirmation and the receipt must both carry it.
    std::string order = c.Expect("DeskStoreOrder").Json().value("o", "");
    c.Send("DeskStoreConfirm", R"({"o":")" + order + R"(","ok":true})");
    EXPECT_EQ(c.Expect("DeskStoreConfirm").Json().value("p", ""), "coin_pack_1");
    std::string iap = R"({"O":")" + order + R"(","P":"coin_pack_1","S":"bazaar"})";
    c.Send("PurchaseIAP", iap);
    EXPECT_EQ(c.Expect("IsPurchaseSucceed").payload, "Ok");
    EXPECT_EQ(c.Expect("UpdateValues").Json()["coin"], 620);
    // The same receipt a second time: it is answered Ok again, but the balance stays at 620. An
    // order pays once, however often the client repeats it.
    c.Send("PurchaseIAP", iap);
    EXPECT_EQ(c.Expect("IsPurchaseSucceed").payload, "Ok");
    EXPECT_EQ(c.Expect("UpdateValues").Json()["coin"], 620);
}

TEST(Protocol, ChatReachesEveryoneAndTheBacklogKeepsOrder) {
    TestServer server;
    TestClient a(server.Port()), b(server.Port()), outsider(server.Port());
    a.Guest("chat-a");
    b.Guest("chat-b");
    a.SignInReplies();
    b.SignInReplies();
    a.Send("Chat", Base64Encode("سلام"));
    auto atB = b.Expect("Chat").Json();
    auto atA = a.Expect("Chat").Json();
    EXPECT_EQ(Base64Decode(atB["M"].get<std::string>()), "سلام");
    // The same CI at both ends: the players receive one and the same message, not a copy numbered
    // for each.
    EXPECT_EQ(atA["CI"], atB["CI"]);
    EXPECT_EQ(Keys(atB),
              (std::vector<std::string>{"Id", "N", "C", "M", "A", "T", "IA", "CI", "F"}));
    EXPECT_TRUE(outsider.Quiet("Chat")) << "not signed in, not relayed";
    b.Send("Chat", Base64Encode("درود"));
    // Waits until the second message has been relayed, so that it is in the backlog asked for
    // next.
    a.Expect("Chat");
    b.Send("RequestCashedMessage");
    auto backlog = b.Expect("CashedChat").Json();
    // Both messages, the oldest first, including the one the asking player wrote.
    ASSERT_EQ(backlog.size(), 2u);
    EXPECT_EQ(Base64Decode(backlog[0]["M"].get<std::string>()), "سلام");
    EXPECT_EQ(Base64Decode(backlog[1]["M"].get<std::string>()), "درود");
}

TEST(Protocol, OnlyModeratorsWarnAndModeratorsSeeIsAdmin) {
    TestServer server;
    TestClient mod(server.Port()), player(server.Port());
    mod.Guest("mod");
    player.Guest("player");
    int64_t modId = ParseInt(mod.Expect("UpdateUserId").payload).value_or(0);
    int64_t playerId = ParseInt(player.Expect("UpdateUserId").payload).value_or(0);
    // The last of the start-up replies. Waiting for it clears them away, so that what follows
    // comes from the test's own actions.
    mod.Expect("LeaderBoardReward");
    player.Expect("LeaderBoardReward");
    // Sent by an ordinary player, so nothing may reach the other side. The same event is sent
    // again below, once the sender is a moderator.
    player.Send("WarningAdminFromGame", std::to_string(modId));
    EXPECT_TRUE(mod.Quiet("Message"));
    EXPECT_EQ(
        server.Run([&] { return server.game->GetAdmin().Execute("mod " + std::to_string(modId)); }),
        "ok\n");
    player.Send("Chat", Base64Encode("یک"));
    // One chat line, two views: IA is true in the copy for the moderator and false in the copy for
    // the player.
    EXPECT_TRUE(mod.Expect("Chat").Json()["IA"].get<bool>());
    EXPECT_FALSE(player.Expect("Chat").Json()["IA"].get<bool>());
    mod.Send("WarningAdminFromGame", std::to_string(playerId));
    EXPECT_FALSE(player.Expect("Message").payload.empty());
    // Read from the store, so the warning is known to be recorded and not only shown to the
    // player.
    EXPECT_EQ(server.Run([&] { return server.game->GetStore().Load(playerId)->warnings; }), 1);
}

TEST(Protocol, PhoneSignUpWithTheDevCodeThenTokenSignIn) {
    // Set up before the server, as the sign-up code is taken from its log.
    test::LogCapture log;
    TestServer server;
    TestClient c(server.Port());
    c.Guest("phone");
    c.SignInReplies();
    c.Send("SignUp", R"({"N":"پریسا","P":"09351112233"})");
    c.Expect("PopupMessage");
    int code = log.LastCode("09351112233");
    // Zero or less would mean that no code for this number was found in the log, and the
    // confirmation would be pointless.
    ASSERT_GT(code, 0);
    c.Send("ConfirmSignUp", R"({"C":)" + std::to_string(code) + "}");
    std::string token = c.Expect("ConfirmSignUp").payload;
    EXPECT_EQ(token.size(), 64u);
    TestClient later(server.Port());
    // A new connection with nothing but the token must reach the account with the name given at
    // sign-up, no longer a guest.
    later.WithToken(token);
    auto user = later.Expect("SignIn").Json();
    EXPECT_EQ(user["nickName"], "پریسا");
    EXPECT_EQ(user["guest"], false);
    EXPECT_EQ(user["signup"], true);
    TestClient wrong(server.Port());
    // The right length but not a token that was issued: it is refused as a sign-in error.
    wrong.WithToken(std::string(64, 'a'));
    EXPECT_EQ(wrong.Expect("SignIn").payload, "SignInError");
}

TEST(Protocol, MalformedInputIsRefusedAndTheConnectionGoesOn) {
    test::LogCapture log;
    TestServer server;
    TestClient c(server.Port());
    // Sent before any sign-in. The refusal must leave the connection usable, as the same client
    // signs in properly below.
    c.Send("SignIn", "not json");
    EXPECT_EQ(c.Expect("SignIn").payload, "SignInError");
    // Valid JSON this time, but with the wrong type in each field, which has to end in the same
    // refusal.
    c.Send("SignIn", R"({"I":5,"O":[],"T":null})");
    EXPECT_EQ(c.Expect("SignIn").payload, "SignInError");
    c.Guest("bad-input");
    c.SignInReplies();
    // Numbers too large or negative, wrong JSON types, bytes that are not UTF-8, very long text,
    // deep nesting, an order that was not issued, and moderator actions by a player. They are sent
    // in one go, without reading replies in between.
    const std::pair<const char*, std::string> cases[] = {
        {"Purchase", "99999999999999999999999"},
        {"Purchase", "-5"},
        {"ChangeCurrency", "{}"},
        {"BuyPen", "1e9"},
        {"Chat", "%%%"},
        {"Chat", Base64Encode(std::string(2000, 'x'))},
        {"ConfirmSignUp", R"({"C":"12345"})"},
        {"ConfirmSignIn", "[]"},
        {"SignUp", R"({"N":1,"P":2})"},
        {"RequestSignInWithPhoneNumber", "\xFF\xFF"},
        {"EditNickName", std::string(5000, 'n')},
        {"ReportUser", "null"},
        {"SendFeedback", R"({"T":"x","F":)"},
        {"PurchaseIAP", R"({"O":"x","P":"coin_pack_1","S":"bazaar"})"},
        {"WarningAdminFromGame", "abc"},
        {"BanAdminFromGame", "1"},
        {"SignUp", std::string(60000, '[')},
        {"ReportUser", R"({"ReportedUserId":1e400,"ChatId":-1})"},
        {"Chat", Base64Encode(std::string("\0\0", 2))},
        {"NoSuchEvent", "x"},
        {"NoSuchEvent", "y"},
    };
    for (const auto& [name, payload] : cases) c.Send(name, payload);
    // Raw() sends bytes without framing them: a piece without a colon, an empty piece and a piece
    // with an empty name.
    c.Raw("no colon<eof><eof>:lonely<eof>");
    ASSERT_TRUE(c.Alive());
    c.Send("UpdateValues");
    auto v = c.Expect("UpdateValues").Json();
    // Still the 300 coins and 6 pens of a new account, so none of the purchases above had any
    // effect.
    EXPECT_EQ(v["coin"], 300);
    EXPECT_EQ(v["pen"], 6);
    // The event is sent twice but logged once, so a client repeating an unknown name cannot fill
    // the log.
    EXPECT_EQ(log.Count("unknown event \"NoSuchEvent\""), 1u);
    // The three chat payloads, bad Base64, 2000 characters and two zero bytes, must not have been
    // stored either.
    EXPECT_EQ(server.Run([&] { return server.game->GetStore().Count("chat"); }), 0);
}

// A terminator inside a field cuts the message there: each piece is judged on its own (a
// broken half is refused, a piece without a name ignored) and the connection goes on. The
// client writes it inside JSON text as "\u003c", which the server reads back whole.
TEST(Protocol, ATerminatorInsideAFieldSplitsOnlyIntoRefusedPiecesAndItsEscapedFormIsReadWhole) {
    test::LogCapture log;
    TestServer server;
    TestClient c(server.Port());
    c.Guest("terminator");
    c.SignInReplies();
    c.Raw(R"(SendFeedback:{"T":"a<eof>b","F":"x"})"
          "<eof>");
    // Cut at both terminators this gives three pieces: the start of the JSON, a middle with a
    // colon in it, and the two characters "} with none, which is the piece logged as having no
    // event name.
    c.Raw(R"(SendFeedback:{"T":"<eof>","F":"<eof>"})"
          "<eof>");
    ASSERT_TRUE(c.Alive());
    c.Send("UpdateValues");
    EXPECT_EQ(c.Expect("UpdateValues").Json()["coin"], 300);
    // Joins text and sender of each row with '|', in the order of insertion, so one comparison
    // covers both fields and the number of rows.
    auto stored = [&] {
        return server.Run([&] {
            std::vector<std::string> texts;
            auto q = server.game->GetStore().Database().Prepare(
                "SELECT text || '|' || sender FROM feedback ORDER BY rowid");
            while (q.Step()) texts.push_back(q.Text(0));
            return texts;
        });
    };
    EXPECT_TRUE(stored().empty());
    // Two broken starts, one from each raw message above. The remaining pieces are not feedback
    // events and leave no row.
    EXPECT_GE(log.Count("SendFeedback payload malformed or empty"), 2u);
    EXPECT_GE(log.Count("malformed message without event name"), 1u);
    c.Raw(R"(SendFeedback:{"T":"a\u003ceof>b","F":"\u003ceof>"})"
          "<eof>");
    // The test awaits no reply to the feedback itself. The answer to this later request on the
    // same connection shows that the feedback has been handled before the table is read.
    c.Send("UpdateValues");
    c.Expect("UpdateValues");
    EXPECT_EQ(stored(), std::vector<std::string>{"a<eof>b|<eof>"});
}

TEST(Protocol, AnOversizedMessageClosesOnlyThatConnection) {
    TestServer server;
    TestClient bad(server.Port()), good(server.Port());
    good.Guest("good");
    good.SignInReplies();
    // 71680 bytes and no terminator: the server has to give up on the size alone, as the message
    // never ends.
    bad.Raw("Chat:" + std::string(70 * 1024, 'A'));
    EXPECT_TRUE(bad.ClosedByServer());
    EXPECT_TRUE(good.Alive());
    // Not only the open connection must survive; new ones must still be accepted as well.
    TestClient fresh(server.Port());
    EXPECT_TRUE(fresh.Alive());
}

TEST(Protocol, ByteByByteDeliveryAndPersianAcrossReads) {
    TestServer server;
    TestClient c(server.Port());
    c.Guest("slow");
    c.SignInReplies();
    std::string msg = Frame("EditNickName", "کیوان");
    // Each Persian letter takes two bytes in UTF-8, so sending single bytes can split a letter
    // between reads, as well as the event name and the terminator. The server must put the message
    // together before it judges the text.
    for (char ch : msg) c.Raw(std::string(1, ch));
    EXPECT_EQ(c.Expect("EditNickName").payload, "Ok");
    c.Send("UserData");
    EXPECT_EQ(c.Expect("UserData").Json()["nickName"], "کیوان");
}

TEST(Protocol, AdminEventsReachTheChosenPlayers) {
    TestServer server;
    TestClient a(server.Port()), b(server.Port());
    a.Guest("adm-a");
    b.Guest("adm-b");
    std::string aId = a.Expect("UpdateUserId").payload;
    b.Expect("UpdateUserId");
    // Both players must be fully signed in before the first command, or "send all" would count
    // fewer than 2.
    a.Expect("LeaderBoardReward");
    b.Expect("LeaderBoardReward");
    for (const char* cmd :
         {"send all PopupMessage خبر", "send all WelCome https://example.org/start"}) {
        EXPECT_EQ(server.Run([&] { return server.game->GetAdmin().Execute(cmd); }),
                  "ok sent to 2\n");
    }
    EXPECT_EQ(a.Expect("PopupMessage").payload, "خبر");
    EXPECT_EQ(b.Expect("WelCome").payload, "https://example.org/start");
    // With an id in place of "all", the message goes to that player alone; the other must stay
    // quiet.
    server.Run(
        [&] { return server.game->GetAdmin().Execute("send " + aId + " DisableChat بسته"); });
    EXPECT_EQ(a.Expect("DisableChat").payload, "بسته");
    EXPECT_TRUE(b.Quiet("DisableChat"));
}

TEST(Protocol, ARestartWithTheSameDatabaseKeepsCoinsAndItems) {
    auto dir = std::filesystem::temp_directory_path() /
               ("devserver-restart-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string db = (dir / "db.sqlite").string();
    {
        // The block ends the first server before the second opens the same file, so what the
        // second finds has come from disk.
        TestServer server(db);
        TestClient c(server.Port());
        c.Guest("keep");
        c.SignInReplies();
        c.Send("Purchase", "1");
        // Waits for the reply, so that the purchase is done before the server goes away at the end
        // of the block.
        c.Expect("Purchase");
        c.Send("Purchase", "31");
        c.Expect("Purchase");
    }
    {
        TestServer server(db);
        TestClient c(server.Port());
        c.Guest("keep");
        auto user = c.Expect("SignIn").Json();
        // The starting 300 less 100 and 200 for the two items: nothing is left, and the restart
        // must not hand the starting coins out again.
        EXPECT_EQ(user["coin"], 300 - 100 - 200);
        std::set<int> ids;
        for (const auto& it : user["currencies"]["list"]) ids.insert(it["id"].get<int>());
        // The starting items 0 and 30 and the bought ones, 1 and 31. A set, as the order in the
        // list does not matter here.
        EXPECT_EQ(ids, (std::set<int>{0, 1, 30, 31}));
    }
    // Done after the second block, when no server has the database open any more.
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace devserver

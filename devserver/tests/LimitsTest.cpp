// What one host or account may use up: submissions, guest accounts, connections and the
// time to sign in; nicknames that would mislead other players; match entries a crash
// left open.
#include <filesystem>
#include <fstream>

#include "Accounts.h"
#include "Support.h"
#include "Text.h"
#include "match/MatchRecords.h"
#include "match/Matches.h"

namespace devserver {
namespace {

using test::FakePeer;
using test::TestClient;
using test::TestGame;
using test::TestServer;
using test::WithLimits;

// These tests lower one limit at a time and push past it, then count what was stored, admitted or
// logged. Most run on an in-memory game whose clock is moved by hand, so a minute or an hour
// passes at once. The connection tests use a real server and clients instead, and therefore wait
// in real time. The crash test reopens one database file with several games in turn, and the last
// test covers how limits are read from settings and from the command line.
const char* kFeedback = R"({"T":"بازی خوبیه","F":"menu"})";
const char* kReport = R"({"ReportedUserId":9,"ChatId":3,"Message":"بد"})";

// Both tables are added up because the two kinds of submission draw on one budget, and a test
// cares about the total, not the mix.
int64_t Stored(TestGame& g) {
    return g.game.GetStore().Count("feedback") + g.game.GetStore().Count("reports");
}

TEST(Submissions, FeedbackAndReportsShareAPerAccountBudgetPerMinute) {
    TestGame g(WithLimits([](Limits& l) { l.submissionsPerAccountPerMinute = 3; }));
    FakePeer a(1), b(2);
    g.Guest(a, "a");
    g.Guest(b, "b");
    // Eight submissions are tried against a budget of 3. The first feedback, the first report and
    // the second feedback fit, and the other five are refused.
    for (int i = 0; i < 4; ++i) {
        g.Send(a, "SendFeedback", kFeedback);
        g.Send(a, "ReportUser", kReport);
    }
    EXPECT_EQ(Stored(g), 3);
    // Another account is not held back by the first one.
    g.Send(b, "SendFeedback", kFeedback);
    EXPECT_EQ(Stored(g), 4);
    // One millisecond more than a minute, so the earlier submissions no longer count against the
    // budget.
    g.now += 60'001;
    g.Send(a, "ReportUser", kReport);
    EXPECT_EQ(Stored(g), 5);
}

TEST(Submissions, OneAddressIsLimitedAcrossItsAccounts) {
    TestGame g(WithLimits([](Limits& l) {
        // Zero switches the per-account limit off, so only the address limit can refuse here.
        l.submissionsPerAccountPerMinute = 0;
        l.submissionsPerAddressPerMinute = 2;
    }));
    test::TwoAddresses peers(g);
    auto& [a, b, c] = peers;
    // The two accounts share one address and take turns, so each stores one and their second tries
    // are refused. An account limit alone would not give this result.
    for (FakePeer* p : {&a, &b, &a, &b}) g.Send(*p, "SendFeedback", kFeedback);
    EXPECT_EQ(Stored(g), 2);
    g.Send(c, "SendFeedback", kFeedback);
    EXPECT_EQ(Stored(g), 3);
}

TEST(Submissions, AnAccountStoresNoMoreThanItsBoundHoweverSlowlyItSends) {
    test::LogCapture log;
    TestGame g(WithLimits([](Limits& l) {
        l.submissionsPerAccountPerMinute = 0;
        l.storedSubmissionsPerAccount = 4;
    }));
    FakePeer a(1);
    g.Guest(a, "a");
    for (int i = 0; i < 6; ++i) {
        g.Send(a, i % 2 ? "ReportUser" : "SendFeedback", i % 2 ? kReport : kFeedback);
        // An hour passes between submissions, so no per-minute limit can be the cause of a
        // refusal. The first four are stored, and the fifth and sixth give the two log lines
        // counted below.
        g.now += 3600'000;
    }
    EXPECT_EQ(Stored(g), 4);
    EXPECT_EQ(log.Count("refused: this account already stored 4"), 2u);
}

TEST(Guests, NewGuestAccountsPerAddressAreCappedPerMinute) {
    TestGame g(WithLimits([](Limits& l) { l.guestsPerAddressPerMinute = 2; }));
    // Each peer sits in its own heap allocation, so the reference given to the hub stays valid
    // when the vector grows.
    std::vector<std::unique_ptr<FakePeer>> peers;
    auto signIn = [&](const std::string& address, const std::string& device) {
        peers.push_back(std::make_unique<FakePeer>(peers.size() + 1));
        FakePeer& p = *peers.back();
        p.address = address;
        g.game.GetHub().Attach(p);
        g.Send(p, "SignIn", R"({"I":")" + device + R"(","O":"os","T":"","P":"","G":true})");
        // The user id stays 0 when sign-in is refused, which is how the checks below tell the two
        // results apart.
        return p.userId;
    };
    EXPECT_NE(signIn("10.0.0.1", "d1"), 0);
    EXPECT_NE(signIn("10.0.0.1", "d2"), 0);
    EXPECT_EQ(signIn("10.0.0.1", "d3"), 0);
    EXPECT_EQ(peers.back()->Last("SignIn").payload, "SignInError");
    // An account that exists signs in as before, and other hosts are not affected.
    EXPECT_NE(signIn("10.0.0.1", "d1"), 0);
    EXPECT_NE(signIn("10.0.0.2", "d3"), 0);
    g.now += 60'001;
    EXPECT_NE(signIn("10.0.0.1", "d4"), 0);
    // The four accounts are d1, d2, d3 from the second address and d4. The refused d3 and the
    // repeated d1 added none.
    EXPECT_EQ(g.game.GetStore().Count("users"), 4);
}

TEST(Nickname, NamesThatReorderHideOrBreakTextAreRefusedWithTheRulesMessage) {
    Rules r;
    const std::string zwnj = "\u200C";
    struct Case {
        std::string name;
        bool ok;
    };
    // The NEL row is written as two literals because a hex escape takes every hex digit that
    // follows, and the c and d of "cd" would be read as part of it.
    const Case cases[] = {
        {"\u202Eabc", false},           // right-to-left override
        {"ab\u202Dcd", false},          // left-to-right override
        {"\u2067علی\u2069", false},     // isolates
        {"\u200B\u200B\u200B", false},  // zero width spaces only
        {"\u200F\u200F", false},        // right-to-left marks only
        {"\uFEFF\uFEFF", false},        // byte order marks only
        {zwnj + zwnj + zwnj, false},    // ZWNJ alone shows nothing either
        {"\u3164\u3164", false},        // fillers
        {"ab\u2028cd", false},          // line separator
        {"ab\u2029cd", false},          // paragraph separator
        {"ab\xC2\x85"
         "cd",
         false},                     // NEL
        {"می" + zwnj + "نا", true},  // ZWNJ inside a Persian name stays
        {"علی\u200Fرضا", true},      // a mark beside letters hides nothing
        {"Ali Reza", true},
    };
    for (const auto& c : cases) {
        auto got = CleanNickname(c.name, r);
        EXPECT_EQ(got.has_value(), c.ok) << ForLog(c.name);
        if (c.ok && got) {
            // An accepted name must come back unchanged, so the joiner and the mark inside the
            // Persian names are kept.
            EXPECT_EQ(*got, c.name);
        }
    }
    TestGame g;
    FakePeer p;
    g.Guest(p, "dev");
    std::string before = g.Acc(p).nickname;
    g.Send(p, "EditNickName", "\u202Eabc");
    g.Send(p, "SignUp", R"({"N":"\u200b\u200b","P":"09121234567"})");
    auto told = p.Named("Message");
    ASSERT_EQ(told.size(), 2u);
    for (const auto& m : told)
        EXPECT_EQ(m.payload, g.game.GetContext().settings.Text("nickInvalid"));
    EXPECT_EQ(g.Acc(p).nickname, before);
}

struct TempDb {
    TempDb() {
        path = (std::filesystem::temp_directory_path() /
                ("devserver-limits-" + std::to_string(getpid()) + ".db"))
                   .string();
        // A file left by an earlier process with the same id would bring its old accounts and
        // entries into the test. Removing a file that does not exist is not an error.
        Remove();
    }
    ~TempDb() { Remove(); }
    void Remove() {
        // SQLite may keep "-wal" and "-shm" files beside the database, and they have to go
        // together with it.
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path + s);
    }
    std::string path;
};

TEST(MatchEntries, EntriesLeftOpenByACrashAreRefundedOnceAtTheNextStart) {
    // Declared before the games, so the files are removed only after every game using them is
    // gone.
    TempDb db;
    test::LogCapture log;
    int64_t user = 0, other = 0, pens = 0;
    {
        TestGame g(test::LoopbackSettings(), db.path);
        FakePeer a(1), b(2);
        g.Guest(a, "a");
        g.Guest(b, "b");
        user = a.userId;
        other = b.userId;
        pens = g.Acc(a).pen;
        auto& rec = g.game.GetMatches().Records();
        int64_t open = rec.NewMatch(1, g.now);
        int64_t finished = rec.NewMatch(1, g.now);
        ASSERT_TRUE(rec.Enter(open, user, 1, 0, 1, g.now));
        ASSERT_TRUE(rec.Enter(open, other, 1, 1, 1, g.now));
        ASSERT_TRUE(rec.Enter(finished, user, 1, 0, 1, g.now));
        ASSERT_TRUE(rec.Close(finished, user, 1, match::Outcome::Lose, 0, 0, 1000, g.now));
        // The user entered two matches at one pen each. Closing the second as a loss gives nothing
        // back.
        EXPECT_EQ(g.Acc(a).pen, pens - 2);
        // The game ends here as a killed process would: the open entries stay open.
    }
    auto pensAfterStart = [&] {
        // Building a game on the same file is the restart, and any refund has happened before the
        // accounts are loaded.
        TestGame g(test::LoopbackSettings(), db.path);
        auto a = g.game.GetStore().Load(user);
        auto b = g.game.GetStore().Load(other);
        return std::pair{a->pen, b->pen};
    };
    // The user gets one pen back for the open match, from pens - 2 to pens - 1, while the lost one
    // stays paid. The other player had only the open entry and is back at the starting amount.
    EXPECT_EQ(pensAfterStart(), std::pair(pens - 1, pens));
    EXPECT_EQ(log.Count("closed 2 match entries left open"), 1u);
    // A second start finds nothing open and gives nothing again.
    EXPECT_EQ(pensAfterStart(), std::pair(pens - 1, pens));
    // The shorter text would match a message with any number in it, so a count of 1 shows that the
    // second start closed nothing.
    EXPECT_EQ(log.Count("match entries left open"), 1u);
}

TEST(Connections, OneAddressHoldsAtMostItsCapOfConnections) {
    TestServer server(":memory:", WithLimits([](Limits& l) { l.connectionsPerAddress = 3; }));
    // Held by pointer so that this connection can be closed in the middle of the test.
    auto first = std::make_unique<TestClient>(server.Port());
    TestClient second(server.Port()), third(server.Port());
    for (TestClient* c : {first.get(), &second, &third}) EXPECT_TRUE(c->Alive());
    TestClient fourth(server.Port());
    EXPECT_TRUE(fourth.ClosedByServer());
    first.reset();
    // The server counts the closed one out once it has seen it go.
    bool admitted = false;
    // Up to 50 tries with 20 ms between them give the server about a second to notice the closed
    // connection.
    for (int i = 0; i < 50 && !admitted; ++i) {
        TestClient again(server.Port());
        admitted = again.Alive();
        if (!admitted) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(admitted);
}

TEST(Connections, AConnectionThatDoesNotSignInInTimeIsClosed) {
    test::LogCapture log;
    TestServer server(":memory:", WithLimits([](Limits& l) { l.signInDeadlineMs = 300; }));
    TestClient idle(server.Port()), pinging(server.Port()), player(server.Port());
    player.Guest("deadline-player");
    // Waiting for the answer makes sure the player is signed in before the 300 ms deadline is
    // tested on the others.
    player.Expect("SignIn");
    // Pings do not count as signing in.
    EXPECT_TRUE(pinging.Alive());
    // The wait is much longer than the deadline, so a slow machine does not fail the test.
    EXPECT_TRUE(idle.ClosedByServer(std::chrono::milliseconds(2000)));
    EXPECT_TRUE(pinging.ClosedByServer(std::chrono::milliseconds(2000)));
    EXPECT_TRUE(player.Alive());
    EXPECT_GE(log.Count("closed: not signed in after 300 ms"), 2u);
}

TEST(Limits, SettingsAndTheCommandLineSetEveryLimitByName) {
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(test::DataDir() + "/settings.json"));
    doc["limits"]["connectionsPerAddress"] = 7;
    EXPECT_EQ(Settings::FromJson(doc).limits.connectionsPerAddress, 7);
    doc["limits"]["noSuchLimit"] = 1;
    EXPECT_THROW(Settings::FromJson(doc), std::runtime_error);
    // The unknown name has to go first, otherwise it would cause the next throw and the negative
    // value would go untested.
    doc["limits"].erase("noSuchLimit");
    doc["limits"]["signInDeadlineMs"] = -1;
    EXPECT_THROW(Settings::FromJson(doc), std::runtime_error);

    const char* argv[] = {"devserver", "--limit", "guestsPerAddressPerMinute=0", "--limit",
                          "connectionsPerAddress=100"};
    Options o = ParseOptions(5, argv, "data");
    Limits l;
    for (const auto& [name, value] : o.limits) ASSERT_TRUE(SetLimit(l, name, value));
    // Zero is accepted as a value, while the negative ones here are refused both in the settings
    // and on the command line.
    EXPECT_EQ(l.guestsPerAddressPerMinute, 0);
    EXPECT_EQ(l.connectionsPerAddress, 100);
    // An unknown name, a missing value and a negative value, each of which must stop the parsing.
    for (const char* bad : {"nope=1", "connectionsPerAddress", "connectionsPerAddress=-2"}) {
        const char* args[] = {"devserver", "--limit", bad};
        EXPECT_THROW(ParseOptions(3, args, "data"), std::invalid_argument) << bad;
    }
}

}  // namespace
}  // namespace devserver

// Scripted players against what the matches pay: the accepted words and pairs read out
// of the round's data and sent at once, the word puzzle solved table after table, a
// second connection of the same account in a second match, mode B without its gate or
// its pens, and the wall clock set back in the middle of a round. All on the game itself
// with in-memory peers and the manual clocks, normal timers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Store.h"
#include "Support.h"
#include "match/Matches.h"

namespace devserver {
namespace {

using test::FakePeer;
using test::Msg;
using test::TestGame;
using Json = nlohmann::ordered_json;

constexpr int64_t kHour = 3600 * 1000;
constexpr int64_t kDay = 24 * kHour;

// Moves both clocks in 50 ms steps, running the match timers, until `who` has one more
// `name` than before or `limitMs` have passed.
bool Until(TestGame& g, FakePeer& who, const std::string& name, int64_t limitMs) {
    size_t seen = who.Named(name).size();
    for (int64_t t0 = g.now; g.now - t0 <= limitMs; g.now += 50) {
        g.game.GetMatchTimers().RunDue();
        if (who.Named(name).size() > seen) return true;
    }
    return false;
}

void Wait(TestGame& g, int64_t ms) {
    for (int64_t end = g.now + ms; g.now < end; g.now += 50) g.game.GetMatchTimers().RunDue();
    g.game.GetMatchTimers().RunDue();
}

// A person's pace: the first answer a few seconds into the round, then one a second and a
// half; a script's: everything at once.
struct Pace {
    int64_t firstMs, gapMs;
};
constexpr Pace kPerson{3500, 1500}, kScript{0, 0};

// The answers of the round's data, each sent at the pace: speed and B rows, A pairs.
// `before(i)` runs just before answer i is sent.
using BeforeAnswer = std::function<void(size_t)>;
void AnswerAll(TestGame& g, FakePeer& p, const std::string& join, const Json& data, Pace pace,
               const BeforeAnswer& before = nullptr) {
    std::vector<std::string> answers;
    if (join == "JoinA") {
        const auto idx = data["AnswerIndex"].get<std::vector<int>>();
        for (size_t i = 0; i < idx.size(); ++i)
            if (size_t(idx[i]) > i)
                answers.push_back(Json{{"firstSelected", i}, {"secondSelected", idx[i]}}.dump());
    } else {
        for (size_t i = 0; i < data["rows"].size(); ++i) {
            const auto& word = data["rows"]["row " + std::to_string(i)]["words"][0];
            answers.push_back(join == "JoinB" ? Json{{"row", i}, {"answer", word}}.dump()
                                              : Json{{"R", i}, {"A", word}}.dump());
        }
    }
    for (size_t i = 0; i < answers.size(); ++i) {
        Wait(g, i == 0 ? pace.firstMs : pace.gapMs);
        if (before) before(i);
        g.Send(p, "UpdateAnswer", answers[i]);
    }
}

// Each mode's start of the clock and its result.
struct ModeCase {
    const char* join;
    const char* clockStarts;
    const char* result;
};
constexpr ModeCase kModes[] = {
    {"JoinSpeed", "StartTimer", "Scoreboard"},
    {"JoinA", "StartGame", "GameResultData"},
    {"JoinB", "StartGame", "Scoreboard"},
};

// The score and coins of the player's result in each mode's own form.
std::pair<int, int> ScoreAndCoins(const std::string& join, const Json& result) {
    if (join == "JoinSpeed") return {result[0]["G"]["Score"], result[0]["G"]["Coin"]};
    return {result["score"], result["coin"]};
}

// Five mode-A wins of today in the match records, as five played matches leave them.
void RecordModeAWins(TestGame& g, int64_t user, int wins) {
    auto& records = g.game.GetMatches().Records();
    const int64_t now = g.game.GetContext().now();
    for (int i = 0; i < wins; ++i) {
        const int64_t match = records.NewMatch(2, now);
        ASSERT_TRUE(records.Enter(match, user, 2, 0, 0, now));
        ASSERT_TRUE(records.Close(match, user, 2, match::Outcome::Win, 50, 20, 8000, now));
    }
}

// Plays one match of `join` from the join to its result; the result's payload.
Json Play(TestGame& g, FakePeer& p, const ModeCase& m, Pace pace,
          const BeforeAnswer& before = nullptr) {
    p.sent.clear();
    g.Send(p, m.join);
    if (!Until(g, p, "GameData", 60000)) {
        ADD_FAILURE() << m.join << ": no round";
        return {};
    }
    const Json data = p.Last("GameData").Json();
    if (p.Named(m.clockStarts).empty() && !Until(g, p, m.clockStarts, 10000)) {
        ADD_FAILURE() << m.join << ": the clock never started";
        return {};
    }
    const size_t results = p.Named(m.result).size();
    AnswerAll(g, p, m.join, data, pace, before);
    if (p.Named(m.result).size() == results && !Until(g, p, m.result, 100000)) {
        ADD_FAILURE() << m.join << ": no result";
        return {};
    }
    return p.Last(m.result).Json();
}

TEST(AttackMatches, AnswersReadOutOfTheRoundAndSentAtOnceScoreNothing) {
    for (const auto& m : kModes)
        for (const Pace pace : {kScript, kPerson}) {
            const bool person = pace.firstMs > 0;
            const std::string what = std::string(m.join) + (person ? ", a person" : ", a script");
            TestGame g;
            FakePeer p{1};
            g.Guest(p, "reader");
            RecordModeAWins(g, p.userId, 5);
            const int64_t coins = g.Acc(p).coin;
            const Json result = Play(g, p, m, pace);
            ASSERT_FALSE(result.is_null()) << what;
            const auto [score, won] = ScoreAndCoins(m.join, result);
            const int full = std::string(m.join) == "JoinB" ? 75 : 50;
            EXPECT_EQ(score, person ? full : 0) << what;
            if (std::string(m.join) == "JoinB") {
                EXPECT_EQ(won, person ? 30 : 0) << what << ": mode B pays by the rows";
            }
            EXPECT_EQ(g.Acc(p).coin, coins + won) << what;
        }
}

struct Puzzle {
    TestGame& g;
    FakePeer& p;
    Json Join() {
        g.Send(p, "JoinJadid");
        return p.Last("RoundData").Json();
    }
    // Solves the whole table at the pace; the coins it paid.
    int Solve(const Json& round, Pace pace) {
        const size_t done = p.Named("JadidComplete").size();
        for (size_t r = 0; r < round["R"].size(); ++r) {
            g.now += r == 0 ? pace.firstMs : pace.gapMs;
            Json j;
            j["I"] = round["I"];
            j["R"] = r;
            j["A"] = round["R"][r]["W"][0];
            g.Send(p, "UpdateJadid", j.dump());
        }
        EXPECT_EQ(p.Named("JadidRowSolved").size() % round["R"].size(), 0u)
            << "every right row is confirmed, so the client can finish its table";
        if (p.Named("JadidComplete").size() != done + 1) {
            ADD_FAILURE() << "the table did not finish";
            return -1;
        }
        return p.Last("JadidComplete").Json()["Coin"];
    }
};

TEST(AttackMatches, APuzzleTableSolvedFasterThanAPersonPaysNothingAndComesAgain) {
    struct Case {
        const char* what;
        Pace pace;
        int coins;
    } cases[] = {
        {"at machine speed", {0, 0}, 0},
        {"the first row before a person has read the table", {1000, 1500}, 0},
        {"rows faster than one a second", {3000, 400}, 0},
        {"at a person's pace", {3000, 1000}, 15},
    };
    for (const auto& c : cases) {
        TestGame g;
        FakePeer p{1};
        g.Guest(p, "puzzler");
        Puzzle puzzle{g, p};
        const int64_t coins = g.Acc(p).coin;
        const Json round = puzzle.Join();
        ASSERT_EQ(round["I"], 1) << c.what;
        EXPECT_EQ(puzzle.Solve(round, c.pace), c.coins) << c.what;
        EXPECT_EQ(g.Acc(p).coin, coins + c.coins) << c.what;
        EXPECT_EQ(g.game.GetStore().LedgerCount(p.userId, "jadid"), c.coins > 0 ? 1 : 0) << c.what;
        // An unpaid table stays the first unpaid one: it comes again, and pays at a
        // person's pace.
        const Json next = puzzle.Join();
        EXPECT_EQ(next["I"], c.coins > 0 ? 2 : 1) << c.what;
        if (c.coins == 0) {
            EXPECT_EQ(puzzle.Solve(next, kPerson), 15) << c.what;
        }
    }
}

TEST(AttackMatches, ThePuzzlesCoinsAreCappedPerAccountAndServerDay) {
    Settings s = test::LoopbackSettings();
    s.limits.puzzleCoinsPerAccountPerDay = 40;
    TestGame g(std::move(s));
    FakePeer p{1}, other{2}, again{3};
    g.Guest(p, "capped");
    g.Guest(other, "someone-else");
    Puzzle puzzle{g, p};
    const int64_t coins = g.Acc(p).coin;
    // 15 + 15, then what is left of the day's 40, then nothing.
    for (int paid : {15, 15, 10, 0, 0}) EXPECT_EQ(puzzle.Solve(puzzle.Join(), kPerson), paid);
    EXPECT_EQ(g.Acc(p).coin, coins + 40);
    EXPECT_EQ(puzzle.Join()["I"], 4) << "a table that paid nothing is served again";
    // Another connection of the account shares the day's coins; another account does not.
    g.Guest(again, "capped");
    Puzzle second{g, again};
    EXPECT_EQ(second.Solve(second.Join(), kPerson), 0);
    Puzzle stranger{g, other};
    EXPECT_EQ(stranger.Solve(stranger.Join(), kPerson), 15);
    // The wall clock set back into yesterday opens nothing.
    g.wallStep = -12 * kHour;
    EXPECT_EQ(puzzle.Solve(puzzle.Join(), kPerson), 0);
    // The next day of the server's clock pays again.
    g.wallStep = 0;
    g.now += kDay;
    EXPECT_EQ(puzzle.Solve(puzzle.Join(), kPerson), 15);
    EXPECT_EQ(g.Acc(p).coin, coins + 55);
}

TEST(AttackMatches, ASecondConnectionOfTheAccountCannotJoinASecondMatch) {
    TestGame g;
    FakePeer a{1}, b{2};
    g.Guest(a, "twin");
    g.Guest(b, "twin");
    ASSERT_EQ(a.userId, b.userId);
    RecordModeAWins(g, a.userId, 5);
    const std::string elsewhere = g.game.GetContext().settings.Text("matchElsewhere");
    ASSERT_FALSE(elsewhere.empty());
    auto& matches = g.game.GetMatches();
    // Seated while the room fills, and after it started.
    g.Send(a, "JoinSpeed");
    for (int64_t wait : {0, 30000}) {
        Wait(g, wait);
        for (const char* join :
             {"JoinNostaloji", "JoinNostaloji32", "JoinSpeed", "JoinA", "JoinB"}) {
            const size_t messages = b.Named("Message").size();
            g.Send(b, join);
            ASSERT_EQ(b.Named("Message").size(), messages + 1) << join;
            EXPECT_EQ(b.Last("Message").payload, elsewhere) << join;
            EXPECT_EQ(matches.RoomOf(b), nullptr) << join;
        }
        EXPECT_TRUE(b.Named("NewUserJoin").empty());
        EXPECT_NE(matches.RoomOf(a), nullptr) << "the first match goes on";
    }
    EXPECT_EQ(matches.RoomCount(), 1u);
    EXPECT_FALSE(a.Named("StartTimer").empty());
    // Once the first connection has left its match, the second one may play.
    g.Send(a, "ExitRoom");
    g.Send(b, "JoinSpeed");
    EXPECT_NE(matches.RoomOf(b), nullptr);
    EXPECT_FALSE(b.Named("NewUserJoin").empty());
    // The first connection may not come back into a second match either.
    g.Send(a, "JoinA");
    EXPECT_EQ(a.Last("Message").payload, elsewhere);
    // A lost connection frees the account too.
    g.game.Disconnected(b);
    g.Send(a, "JoinA");
    EXPECT_NE(matches.RoomOf(a), nullptr);
}

// Mode B opens on the server after five mode-A wins of its day, for three plays, each
// paying its pen; the records are the database's, so a restart keeps them.
TEST(AttackMatches, ModeBOpensAfterFiveModeAWinsForThreePlaysADayEachPaidWithAPen) {
    namespace fs = std::filesystem;
    const std::string db =
        (fs::temp_directory_path() / ("attack_matches_" + std::to_string(::getpid()) + ".db"))
            .string();
    fs::remove(db);
    const ModeCase& modeA = kModes[1];
    const ModeCase& modeB = kModes[2];
    int64_t now = 0;
    std::string locked, usedUp;
    {
        TestGame g(test::LoopbackSettings(), db);
        FakePeer p{1};
        g.Guest(p, "league");
        now = g.now;
        locked = g.game.GetContext().settings.Text("modeBLocked");
        usedUp = g.game.GetContext().settings.Text("modeBUsedUp");
        ASSERT_NE(locked.find("{0}"), std::string::npos);
        ASSERT_NE(usedUp.find("{0}"), std::string::npos);
        locked.replace(locked.find("{0}"), 3, "5");
        usedUp.replace(usedUp.find("{0}"), 3, "3");
        auto refused = [&](const std::string& text) {
            const int64_t pens = g.Acc(p).pen;
            p.sent.clear();
            g.Send(p, "JoinB");
            EXPECT_EQ(p.Last("Message").payload, text);
            Wait(g, 3000);
            EXPECT_EQ(g.game.GetMatches().RoomOf(p), nullptr);
            EXPECT_TRUE(p.Named("GameData").empty());
            EXPECT_EQ(g.Acc(p).pen, pens) << "a refused join costs nothing";
        };
        refused(locked);  // a fresh guest
        for (int win = 1; win <= 5; ++win) {
            const Json result = Play(g, p, modeA, kPerson);
            ASSERT_EQ(result["rank"], "اول") << "win " << win;
            if (win == 4) refused(locked);
        }
        now = g.now;
    }
    TestGame g(test::LoopbackSettings(), db);
    g.now = now;
    FakePeer p{1};
    g.Guest(p, "league");
    for (int play = 1; play <= 3; ++play) {
        const int64_t pens = g.Acc(p).pen, coins = g.Acc(p).coin;
        const Json result = Play(g, p, modeB, kPerson);
        ASSERT_EQ(result["score"], 75) << "play " << play;
        EXPECT_EQ(g.Acc(p).pen, pens - 1) << "play " << play << " pays its pen";
        EXPECT_EQ(g.Acc(p).coin, coins + 30) << "play " << play;
    }
    const int64_t pens = g.Acc(p).pen;
    p.sent.clear();
    g.Send(p, "JoinB");
    EXPECT_EQ(p.Last("Message").payload, usedUp);
    Wait(g, 3000);
    EXPECT_TRUE(p.Named("GameData").empty());
    EXPECT_EQ(g.Acc(p).pen, pens);
    // The wall clock set back into yesterday gives no more plays.
    g.wallStep = -12 * kHour;
    g.Send(p, "JoinB");
    EXPECT_EQ(p.Last("Message").payload, usedUp);
    // The next day of the server starts with no wins again.
    g.wallStep = 0;
    g.now += kDay;
    g.Send(p, "JoinB");
    EXPECT_EQ(p.Last("Message").payload, locked);
    fs::remove(db);
    fs::remove(db + "-wal");
    fs::remove(db + "-shm");
}

TEST(AttackMatches, ModeBWithoutThePensIsNotPlayed) {
    TestGame g;
    FakePeer p{1};
    g.Guest(p, "penniless");
    RecordModeAWins(g, p.userId, 5);
    ASSERT_TRUE(g.game.GetStore().Update(p.userId, g.now, "test", 0, [](Account& a, Store::Tx&) {
        a.pen = 0;
        return true;
    }));
    const int64_t coins = g.Acc(p).coin;
    const int64_t entries = g.game.GetMatches().Records().Entries(p.userId);
    g.Send(p, "JoinB");
    Wait(g, 5000);
    EXPECT_TRUE(p.Named("GameData").empty());
    EXPECT_EQ(p.Last("Message").payload, "مداد کافی برای این بازی نداری.");
    EXPECT_EQ(g.game.GetMatches().Records().Entries(p.userId), entries);
    EXPECT_EQ(g.Acc(p).coin, coins);
    EXPECT_EQ(g.Acc(p).pen, 0);
}

// The wall clock set back an hour between two answers: the round still ends on time and
// scores every answer, in each mode, and a classic room beside it carries on.
TEST(AttackMatches, TheWallClockSetBackInARoundNeitherStallsItNorLosesItsAnswers) {
    struct Expect {
        int score;
        int64_t roundMs;  // the round's time and grace, from the clock's start
    } expect[] = {{50, 61000}, {50, 61000}, {75, 91000}};
    for (size_t k = 0; k < std::size(kModes); ++k) {
        const ModeCase& m = kModes[k];
        TestGame g;
        FakePeer p{1}, other{2};
        g.Guest(p, "clock");
        g.Guest(other, "classic-beside");
        RecordModeAWins(g, p.userId, 5);
        g.Send(other, "JoinNostaloji");
        const int64_t classicJoined = g.now;
        int64_t clockStart = 0;
        const Json result = Play(g, p, m, kPerson, [&](size_t i) {
            if (i == 0) clockStart = g.now - kPerson.firstMs;
            if (i == 1) g.wallStep = -kHour;
        });
        ASSERT_FALSE(result.is_null()) << m.join;
        EXPECT_LE(g.now - clockStart, expect[k].roundMs) << m.join << " ended on time";
        EXPECT_EQ(ScoreAndCoins(m.join, result).first, expect[k].score)
            << m.join << ": the answers on both sides of the step count";
        // The classic room's first round ends within its own times.
        if (other.Named("Scoreboard").empty()) {
            EXPECT_TRUE(Until(g, other, "Scoreboard", 150000 - (g.now - classicJoined)))
                << m.join << ": the room beside stalled";
        }
    }
}

}  // namespace
}  // namespace devserver

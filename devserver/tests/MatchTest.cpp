// Whole matches over loopback: a scripted client plays every mode against the bots of
// the in-process server (fast timers, fixed seed) and checks event order and payloads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>

#include "Store.h"
#include "Support.h"
#include "match/Matches.h"
#include "match/Words.h"

namespace devserver {
namespace {

using test::Msg;
using test::TestClient;
using test::TestServer;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

std::vector<std::string> Keys(const Json& j) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    return keys;
}

std::u32string U(const std::string& s) {
    return match::DecodeUtf8(s);
}

// A signed-in player that remembers the order of the match events it saw.
struct Player {
    Player(TestServer& server, const std::string& device) : c(server.Port()) {
        c.Guest(device);
        auto replies = c.SignInReplies();
        user = replies.empty() ? Json() : replies[0].Json();
    }
    // The next message named `name`; match events on the way are recorded.
    Msg Await(const std::string& name, std::chrono::milliseconds timeout = 4000ms) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            auto m = c.Next(std::max(left, 1ms));
            if (!m) {
                ADD_FAILURE() << "no " << name << " after " << Seen();
                return {};
            }
            if (m->name == "UpdateValues") values.push_back(m->Json());
            if (m->name != "UpdateValues" && m->name != "GetUserScores" && m->name != "Message")
                events.push_back(m->name);
            if (m->name == "NewUserJoin") joins.push_back(m->Json());
            if (m->name == name) return *m;
        }
    }
    std::string Seen() const {
        std::string s;
        for (const auto& e : events) s += e + " ";
        return s;
    }
    // The events without the repeated waiting-list updates.
    std::vector<std::string> Order() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e != "NewUserJoin" || out.empty() || out.back() != "NewUserJoin") out.push_back(e);
        return out;
    }
    TestClient c;
    Json user;
    std::vector<std::string> events;
    std::vector<Json> joins, values;
};

struct ClassicPlay {
    std::set<int> timeOutRounds;  // rounds left to the clock instead of a stop request
    bool validate = false;
};

// Plays a whole classic match: chooses when asked, answers every row with the round's
// hint words, stops the round or lets the time run out. Returns "GameComplete".
Json PlayClassic(Player& p, const std::string& join, const ClassicPlay& how) {
    if (!join.empty()) {
        p.c.Send(join);
        p.Await("StartGame");
    }
    int total = 0;
    for (int round = 0; round < 4; ++round) {
        p.Await("ShowPanelSelectLetter");
        Json chosen = p.Await("ChosenUser").Json();
        EXPECT_EQ(Keys(chosen), (std::vector<std::string>{"M", "T", "S", "L"}));
        std::u32string letters = U(chosen["L"]);
        EXPECT_EQ(letters.size(), 4u);
        EXPECT_EQ(chosen["T"], "00:00:01");
        int chooser = chosen["S"];
        EXPECT_TRUE(chooser >= 1 && chooser <= 4);
        if (chosen["M"].get<bool>()) {
            EXPECT_EQ(chooser, 1) << "the receiver is seat 0";
            p.c.Send("UserChooseALetter", "2");
        }
        int index = std::stoi(p.Await("SelectedLetter").payload);
        EXPECT_TRUE(index >= 0 && index < 4);
        if (chosen["M"].get<bool>()) {
            EXPECT_EQ(index, 2);
        }
        char32_t letter = letters[size_t(index)];
        Json data = p.Await("GameData").Json();
        EXPECT_EQ(Keys(data), (std::vector<std::string>{"C", "W", "K", "R"}));
        EXPECT_EQ(data["C"].size(), 7u);
        EXPECT_EQ(data["W"].size(), 7u);
        EXPECT_EQ(data["R"], "00:00:02");
        EXPECT_EQ(U(data["K"]).size(), 32u);
        std::vector<std::string> words;
        for (const auto& w : data["W"]) {
            words.push_back(w);
            EXPECT_EQ(U(w).front(), letter) << w;
        }
        p.Await("StartTimer");
        for (size_t row = 0; row < words.size(); ++row) {
            Json a;
            a["R"] = row;
            a["A"] = words[row];
            p.c.Send("UpdateAnswer", a.dump());
        }
        if (how.validate && round == 0) {
            // A hint costs its price while the limit lasts; the balance follows at once.
            int coins = p.user["coin"];
            p.c.Send("UseHint");
            EXPECT_EQ(p.Await("UpdateValues").Json()["coin"], coins - 20);
        }
        if (how.validate) {
            p.c.Send("ValidateAnswer", "3");
            EXPECT_EQ(p.Await("ValidateAnswer").payload, "3");
            Json wrong;
            wrong["R"] = 4;
            wrong["A"] = "ززززز";
            p.c.Send("UpdateAnswer", wrong.dump());
            p.c.Send("ValidateAnswer", "4");  // wrong now: no reply
            p.c.Send("ValidateAnswer", "9");  // no such row
            wrong["A"] = words[4];
            p.c.Send("UpdateAnswer", wrong.dump());
            p.c.Send("ValidateAnswer", "4");
            EXPECT_EQ(p.Await("ValidateAnswer").payload, "4")
                << "only the right answer is confirmed";
        }
        if (!how.timeOutRounds.count(round)) p.c.Send("RequestStop");
        Json board = p.Await("Scoreboard").Json();
        EXPECT_EQ(board.size(), 4u);
        for (const auto& seat : board) {
            EXPECT_EQ(Keys(seat), (std::vector<std::string>{"ScoreBoardAnswer", "R"}));
            EXPECT_EQ(seat["ScoreBoardAnswer"].size(), 7u);
            for (const auto& a : seat["ScoreBoardAnswer"])
                EXPECT_EQ(Keys(a), (std::vector<std::string>{"S", "A"}));
        }
        for (size_t row = 0; row < words.size(); ++row) {
            const auto& mine = board[0]["ScoreBoardAnswer"][row];
            EXPECT_EQ(mine["A"], words[row]);
            int s = mine["S"];
            EXPECT_TRUE(s == 10 || s == 5) << "a right answer earns 10, shared 5";
            total += s;
        }
    }
    Json done = p.Await("GameComplete").Json();
    EXPECT_EQ(Keys(done), (std::vector<std::string>{"Rank", "Score", "Coin"}));
    EXPECT_EQ(done["Score"], total);
    return done;
}

std::vector<std::string> ClassicOrder() {
    std::vector<std::string> o{"NewUserJoin", "RoomReady", "StartGame"};
    for (int i = 0; i < 4; ++i)
        for (const char* e : {"ShowPanelSelectLetter", "ChosenUser", "SelectedLetter", "GameData",
                              "StartTimer", "Scoreboard"})
            o.push_back(e);
    o.push_back("GameComplete");
    return o;
}

TEST(Matches, ClassicMatchAgainstBotsRunsFourRoundsAndPaysOut) {
    TestServer server;
    Player p(server, "classic-1");
    Json done = PlayClassic(p, "JoinNostaloji", {{1}, false});
    EXPECT_GE(done["Score"].get<int>(), 4 * 7 * 5);
    Json after = p.Await("UpdateValues").Json();
    EXPECT_EQ(after["coin"], p.user["coin"].get<int>() + done["Coin"].get<int>());
    EXPECT_EQ(p.Order(), ClassicOrder());
    // The waiting list grows seat by seat, opponents numbered 1 to 3 on this client.
    ASSERT_GE(p.joins.size(), 4u);
    EXPECT_EQ(p.joins.front().size(), 0u);
    Json full = p.joins.back();
    ASSERT_EQ(full.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Keys(full[size_t(i)]), (std::vector<std::string>{"I", "N", "A", "S"}));
        EXPECT_EQ(full[size_t(i)]["I"], i + 1);
    }
    // One pen paid at the start.
    ASSERT_GE(p.values.size(), 2u);
    EXPECT_EQ(p.values.front()["pen"], p.user["pen"].get<int>() - 1);
}

TEST(Matches, Classic32ConfirmsOnlyRightAnswers) {
    TestServer server;
    Player p(server, "c32-1");
    PlayClassic(p, "JoinNostaloji32", {{}, true});
    std::vector<std::string> order;
    for (const auto& e : p.Order())
        if (e != "ValidateAnswer") order.push_back(e);
    EXPECT_EQ(order, ClassicOrder());
    size_t confirmed = 0;
    for (const auto& e : p.events) confirmed += e == "ValidateAnswer";
    EXPECT_EQ(confirmed, 8u) << "two confirmations a round, none for a wrong row";
}

TEST(Matches, SpeedMatchSolvedRowsWinAgainstTheBot) {
    TestServer server;
    Player p(server, "speed-1");
    p.c.Send("JoinSpeed");
    Json data = p.Await("GameData").Json();
    EXPECT_EQ(Keys(data), (std::vector<std::string>{"header", "helps", "rows"}));
    EXPECT_EQ(Keys(data["header"]),
              (std::vector<std::string>{"keyboardLetters", "level", "roundTime"}));
    ASSERT_EQ(data["rows"].size(), 5u);
    std::u32string laid;
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i) {
        const Json& row = data["rows"]["row " + std::to_string(i)];
        EXPECT_EQ(Keys(row), (std::vector<std::string>{"caption", "words"}));
        expected.push_back(row["words"][0]);
        laid += U(expected.back());
    }
    for (int i = 0; i < int(data["helps"].size()); ++i) {
        const Json& h = data["helps"]["helpDataLetters " + std::to_string(i)];
        EXPECT_EQ(Keys(h), (std::vector<std::string>{"letter", "indexOf"}));
        EXPECT_EQ(char32_t(h["letter"].get<int>()), laid[h["indexOf"].get<size_t>()]);
    }
    p.Await("StartTimer");
    // The field sends one character per cell, NUL for an empty one.
    for (int i = 0; i < 5; ++i) {
        std::string cells = expected[size_t(i)];
        cells.append(7 - U(cells).size(), '\0');
        Json a;
        a["R"] = i;
        a["A"] = cells;
        p.c.Send("UpdateAnswer", a.dump());
    }
    Json board = p.Await("Scoreboard").Json();
    EXPECT_EQ(p.Order(), (std::vector<std::string>{"NewUserJoin", "RoomReady", "StartGame",
                                                   "GameData", "StartTimer", "Scoreboard"}));
    ASSERT_EQ(board.size(), 2u);
    for (const auto& seat : board) {
        EXPECT_EQ(Keys(seat), (std::vector<std::string>{"ScoreBoardAnswer", "G", "R"}));
        EXPECT_EQ(Keys(seat["G"]), (std::vector<std::string>{"Rank", "Score", "Coin"}));
        EXPECT_EQ(seat["ScoreBoardAnswer"].size(), 5u);
    }
    EXPECT_EQ(board[0]["G"]["Score"], 50);
    EXPECT_EQ(board[0]["R"], 0) << "all five rows at once beat a bot that needs time";
    EXPECT_EQ(board[0]["G"]["Rank"], "اول");
    EXPECT_EQ(board[1]["R"], 1);
    EXPECT_EQ(board[0]["ScoreBoardAnswer"][0]["A"], expected[0]);
}

TEST(Matches, ModeAPairsEveryCardAndWins) {
    TestServer server;
    Player p(server, "a-1");
    p.c.Send("JoinA");
    Json data = p.Await("GameData").Json();
    EXPECT_EQ(Keys(data), (std::vector<std::string>{"AnswerIndex", "Words", "KeyboardLetters",
                                                    "Level", "RoundTime"}));
    auto idx = data["AnswerIndex"].get<std::vector<int>>();
    auto words = data["Words"].get<std::vector<std::string>>();
    ASSERT_EQ(idx.size(), words.size());
    std::string keys;
    for (size_t i = 0; i < words.size(); ++i) keys += (i ? "," : "") + words[i];
    EXPECT_EQ(data["KeyboardLetters"], keys);
    for (size_t i = 0; i < idx.size(); ++i) {
        EXPECT_NE(size_t(idx[i]), i);
        EXPECT_EQ(size_t(idx[size_t(idx[i])]), i) << "cards pair up";
    }
    p.Await("StartGame");
    // A miss first, then every pair.
    size_t miss = idx[0] == 1 ? 2 : 1;
    p.c.Send("UpdateAnswer",
             R"({"firstSelected":0,"secondSelected":)" + std::to_string(miss) + "}");
    for (size_t i = 0; i < idx.size(); ++i)
        if (size_t(idx[i]) > i)
            p.c.Send("UpdateAnswer", R"({"firstSelected":)" + std::to_string(i) +
                                         R"(,"secondSelected":)" + std::to_string(idx[i]) + "}");
    Json result = p.Await("GameResultData").Json();
    EXPECT_EQ(Keys(result), (std::vector<std::string>{"rank", "score", "coin"}));
    EXPECT_EQ(result["rank"], "اول");
    EXPECT_EQ(result["score"], int(words.size() / 2) * 10);
    EXPECT_EQ(p.Order(), (std::vector<std::string>{"NewUserJoin", "RoomReady", "GameData",
                                                   "StartGame", "GameResultData"}));
    Json users = p.joins.back();
    ASSERT_EQ(users["users"].size(), 2u);
    for (const auto& u : users["users"])
        EXPECT_EQ(Keys(u), (std::vector<std::string>{"id", "nickName", "avatarId", "score"}));
    EXPECT_EQ(users["users"][0]["id"], 0);
    EXPECT_EQ(users["users"][1]["id"], 1);
}

TEST(Matches, ModeBFullSheetScores75) {
    TestServer server;
    Player p(server, "b-1");
    p.c.Send("JoinB");
    Json data = p.Await("GameData").Json();
    p.Await("StartGame");
    for (int i = 0; i < 5; ++i) {
        Json a;
        a["row"] = i;
        a["answer"] = data["rows"]["row " + std::to_string(i)]["words"][0];
        p.c.Send("UpdateAnswer", a.dump());
    }
    Json result = p.Await("Scoreboard").Json();
    EXPECT_EQ(Keys(result), (std::vector<std::string>{"score", "coin"}));
    EXPECT_EQ(result["score"], 75);
    EXPECT_EQ(p.Order(), (std::vector<std::string>{"NewUserJoin", "RoomReady", "GameData",
                                                   "StartGame", "Scoreboard"}));
}

TEST(Matches, ModeBPartSheetEndsWithTheClock) {
    TestServer server;
    Player p(server, "b-2");
    p.c.Send("JoinB");
    Json data = p.Await("GameData").Json();
    p.Await("StartGame");
    Json a;
    a["row"] = 1;
    a["answer"] = data["rows"]["row 1"]["words"][0];
    p.c.Send("UpdateAnswer", a.dump());
    a["row"] = 2;
    a["answer"] = "نادرست";
    p.c.Send("UpdateAnswer", a.dump());
    Json result = p.Await("Scoreboard", 5000ms).Json();
    EXPECT_EQ(result["score"], 15);
}

TEST(Matches, SameSeedSameRound) {
    auto first = [] {
        TestServer server;
        Player p(server, "seed-1");
        p.c.Send("JoinSpeed");
        return p.Await("GameData").payload;
    };
    EXPECT_EQ(first(), first());
}

TEST(Matches, PeopleAreSeatedTogetherAndALeaverIsReplacedByABot) {
    test::LogCapture log;
    TestServer server;
    Player a(server, "two-a"), b(server, "two-b");
    a.c.Send("JoinNostaloji");
    b.c.Send("JoinNostaloji");
    a.Await("StartGame");
    b.Await("StartGame");
    // Each sees the other at its own numbering: b sits right after a.
    Json aList = a.joins.back(), bList = b.joins.back();
    ASSERT_EQ(aList.size(), 3u);
    ASSERT_EQ(bList.size(), 3u);
    EXPECT_EQ(aList[0]["I"], 1);
    EXPECT_EQ(aList[0]["N"], b.user["nickName"]);
    EXPECT_EQ(bList[0]["I"], 3);
    EXPECT_EQ(bList[0]["N"], a.user["nickName"]);
    b.c.Send("ExitRoom");
    EXPECT_GT(PlayClassic(a, "", {{}, false})["Score"].get<int>(), 0);
    EXPECT_EQ(log.Count("left (ExitRoom); a bot takes the seat"), 1u);
    auto stats = server.Run([&] {
        auto& ctx = server.game->GetContext();
        auto found = ctx.store.FindGuest("two-b", "os-two-b");
        return ctx.store.Stats(found.value_or(0));
    });
    EXPECT_EQ(stats[1].lose, 1) << "the leaver's match counts as lost";
    EXPECT_EQ(stats[1].started, 1);
}

TEST(Matches, BadInputIsRefusedAndTheRoomGoesOn) {
    test::LogCapture log;
    TestServer server;
    Player p(server, "bad-1");
    p.c.Send("UpdateAnswer", R"({"R":0,"A":"x"})");
    p.c.Send("RequestStop");
    EXPECT_TRUE(p.c.Alive());
    EXPECT_EQ(log.Count("UpdateAnswer outside a room ignored"), 1u);
    EXPECT_EQ(log.Count("RequestStop outside a room ignored"), 1u);
    server.Run([&] {
        auto& ctx = server.game->GetContext();
        auto user = ctx.store.FindGuest("bad-1", "os-bad-1").value_or(0);
        return ctx.store.Update(user, ctx.now(), "test", 0, [](Account& acc, Store::Tx&) {
            acc.coin = 0;
            return true;
        });
    });
    p.c.Send("JoinNostaloji");
    for (int round = 0;; ++round) {
        Json chosen = p.Await("ChosenUser").Json();
        if (chosen["M"].get<bool>()) {
            p.c.Send("UserChooseALetter", "7");
            p.c.Send("UserChooseALetter", "x");
            p.c.Send("UserChooseALetter", "1");
            break;
        }
        p.c.Send("UserChooseALetter", "0");  // not this player's turn
        // Rounds of others are played out quickly: every row, then a stop.
        Json data = p.Await("GameData").Json();
        p.Await("StartTimer");
        for (size_t row = 0; row < data["W"].size(); ++row) {
            Json a;
            a["R"] = row;
            a["A"] = data["W"][row];
            p.c.Send("UpdateAnswer", a.dump());
        }
        p.c.Send("RequestStop");
        p.Await("Scoreboard");
    }
    EXPECT_EQ(p.Await("SelectedLetter").payload, "1");
    p.Await("StartTimer");
    p.c.Send("UpdateAnswer", R"({"R":99,"A":"سیب"})");
    p.c.Send("UpdateAnswer", R"({"R":0,"A":")" + std::string(60, 'x') + "\"}");
    p.c.Send("UpdateAnswer", "not json");
    // An escaped terminator would come back whole in everyone's scoreboard.
    p.c.Send("UpdateAnswer", R"({"R":1,"A":"\u003ceof\u003eMessage:forged"})");
    p.c.Send("UseHint");
    Json values = p.Await("UpdateValues").Json();
    EXPECT_EQ(values["coin"], 0);
    p.c.Send("RequestStop");
    EXPECT_FALSE(p.Await("CanNotStopRound").payload.empty());
    p.Await("Scoreboard");
    EXPECT_TRUE(p.c.Alive());
    EXPECT_GE(log.Count("UserChooseALetter with a letter out of range"), 2u);
    EXPECT_EQ(log.Count("that does not exist ignored"), 1u);
    EXPECT_EQ(log.Count("UpdateAnswer over 40 characters ignored"), 1u);
    EXPECT_EQ(log.Count("UpdateAnswer malformed"), 1u);
    EXPECT_EQ(log.Count("UpdateAnswer holding a message terminator ignored"), 1u);
    EXPECT_EQ(log.Count("UseHint without enough coins refused"), 1u);
}

TEST(Matches, ADroppedConnectionInASpeedMatchLeavesABotToFinish) {
    TestServer server;
    auto a = std::make_unique<Player>(server, "drop-a");
    Player b(server, "drop-b");
    a->c.Send("JoinSpeed");
    b.c.Send("JoinSpeed");
    Json data = b.Await("GameData").Json();
    a.reset();  // the connection drops mid-match
    b.Await("StartTimer");
    for (int i = 0; i < 5; ++i) {
        Json ans;
        ans["R"] = i;
        ans["A"] = data["rows"]["row " + std::to_string(i)]["words"][0];
        b.c.Send("UpdateAnswer", ans.dump());
    }
    Json board = b.Await("Scoreboard", 5000ms).Json();
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0]["G"]["Score"], 50);
    auto stats = server.Run([&] {
        auto& ctx = server.game->GetContext();
        return ctx.store.Stats(ctx.store.FindGuest("drop-a", "os-drop-a").value_or(0));
    });
    EXPECT_EQ(stats[0].lose, 1);
    EXPECT_EQ(server.Run([&] { return server.game->GetMatches().RoomCount(); }), 0u)
        << "the finished room is gone";
}

TEST(Matches, OneAccountOnTwoConnectionsGetsTwoRooms) {
    test::LogCapture log;
    TestServer server;
    Player a(server, "twice"), b(server, "twice");
    EXPECT_EQ(a.user["nickName"], b.user["nickName"]);
    a.c.Send("JoinNostaloji");
    b.c.Send("JoinNostaloji");
    a.Await("StartGame");
    b.Await("StartGame");
    EXPECT_EQ(log.Count("starts with 1 player(s)"), 2u);
    EXPECT_EQ(log.Count("match timer failed"), 0u);
}

TEST(MatchTimers, RunInDueOrderSurviveAFailingCallbackAndCancel) {
    test::LogCapture log;
    int64_t now = 1000;
    match::MatchTimers timers([&] { return now; });
    std::vector<int> ran;
    timers.After(30, [&] { ran.push_back(3); });
    timers.After(10, [&] { ran.push_back(1); });
    timers.After(20, [&] { throw std::runtime_error("boom"); });
    auto cancelled = timers.After(15, [&] { ran.push_back(99); });
    timers.After(25, [&] {
        ran.push_back(2);
        timers.After(0, [&] { ran.push_back(4); });  // due at once: runs in the same turn
    });
    timers.Cancel(cancelled);
    now = 1029;
    EXPECT_EQ(timers.RunDue(), 4u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(log.Count("match timer failed: boom"), 1u);
    EXPECT_EQ(timers.NextDue(), 1030);
    now = 1030;
    timers.RunDue();
    EXPECT_EQ(ran.back(), 3);
    EXPECT_FALSE(timers.NextDue().has_value());
}

// Normal timers on a manual clock: the game runs without sockets, time moves in steps.
struct ClockedGame {
    explicit ClockedGame(int wfeuim) {
        Settings s = test::LoopbackSettings();
        s.gameSettings["WFEUIM"] = wfeuim;
        g = std::make_unique<test::TestGame>(std::move(s));
        g->Guest(p, "clocked");
        start = g->now;
    }
    // Moves the clock until `name` arrives or `limitMs` have passed; the time it took.
    std::optional<int64_t> Until(const std::string& name, int64_t limitMs) {
        size_t seen = p.Named(name).size();
        for (int64_t t0 = g->now; g->now - t0 <= limitMs; g->now += 50) {
            g->game.GetMatchTimers().RunDue();
            if (p.Named(name).size() > seen) return g->now - t0;
        }
        return std::nullopt;
    }
    std::unique_ptr<test::TestGame> g;
    test::FakePeer p;
    int64_t start = 0;
};

TEST(MatchTimersNormal, RoomsStartWellInsideTheClientsWait) {
    struct Case {
        const char* join;
        int wfeuim;
        int64_t clientGivesUpMs;
    } cases[] = {
        {"JoinNostaloji", 10, 30000},
        {"JoinSpeed", 10, 10000},
        {"JoinNostaloji", 2, 6000},  // a short setting shortens the filling too
        {"JoinSpeed", 2, 2000},
    };
    for (const auto& c : cases) {
        ClockedGame cg(c.wfeuim);
        cg.g->Send(cg.p, c.join);
        auto took = cg.Until("StartGame", c.clientGivesUpMs);
        ASSERT_TRUE(took.has_value()) << c.join << " " << c.wfeuim;
        EXPECT_LT(*took, c.clientGivesUpMs) << c.join << " " << c.wfeuim;
        // Bots came one by one: one waiting-list update per seat.
        EXPECT_EQ(cg.p.Named("NewUserJoin").size(), std::string(c.join) == "JoinSpeed" ? 2u : 4u);
    }
}

TEST(MatchTimersNormal, AClassicMatchLeftAloneEndsOnTheClock) {
    ClockedGame cg(10);
    cg.g->Send(cg.p, "JoinNostaloji");
    // No letter chosen, no answer, no stop: time-outs carry the match to its end.
    ASSERT_TRUE(cg.Until("GameComplete", 15 * 60 * 1000).has_value());
    EXPECT_EQ(cg.p.Named("Scoreboard").size(), 4u);
    EXPECT_EQ(cg.p.Named("SelectedLetter").size(), 4u);
    for (const auto& m : cg.p.Named("GameData")) EXPECT_EQ(m.Json()["R"], "00:01:30");
    auto done = cg.p.Last("GameComplete").Json();
    EXPECT_EQ(done["Score"], 0);
    EXPECT_EQ(done["Rank"], "چهارم") << "the bots answered something in four rounds";
    EXPECT_EQ(cg.g->game.GetMatches().Records().Entries(cg.p.userId), 1);
}

TEST(MatchTimersNormal, LeavingTheWaitingScreenCostsNothing) {
    ClockedGame cg(10);
    int64_t pens = cg.g->Acc(cg.p).pen;
    cg.g->Send(cg.p, "JoinNostaloji");
    cg.Until("NoSuchEvent", 5000);  // bots arrive meanwhile
    EXPECT_GE(cg.p.Named("NewUserJoin").size(), 2u);
    cg.g->Send(cg.p, "ExitRoom");
    cg.Until("NoSuchEvent", 60000);
    EXPECT_EQ(cg.g->game.GetMatches().RoomCount(), 0u);
    EXPECT_TRUE(cg.p.Named("StartGame").empty());
    EXPECT_EQ(cg.g->Acc(cg.p).pen, pens);
    EXPECT_EQ(cg.g->game.GetMatches().Records().Entries(cg.p.userId), 0);
}

// The program itself with --fast --seed: the command line reaches the match rules and
// the match clock runs in the real server loop.
TEST(MatchesProgram, FastSeededServerPlaysAModeBSheet) {
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
        execl(DEVSERVER_BIN, DEVSERVER_BIN, "--listen", "127.0.0.1:0", "--fast", "--seed", "5",
              "--db", ":memory:", "--data", test::DataDir().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(err[1]);
    FILE* log = fdopen(err[0], "r");
    char line[1024];
    int port = 0;
    while (port == 0 && fgets(line, sizeof line, log)) {
        std::cmatch m;
        if (std::regex_search(line, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)")))
            port = std::stoi(m[1]);
    }
    ASSERT_GT(port, 0);
    {
        TestClient c{uint16_t(port)};
        c.Guest("program-b");
        c.SignInReplies();
        c.Send("JoinB");
        Json data = c.Expect("GameData").Json();
        c.Expect("StartGame");
        for (int i = 0; i < 5; ++i) {
            Json a;
            a["row"] = i;
            a["answer"] = data["rows"]["row " + std::to_string(i)]["words"][0];
            c.Send("UpdateAnswer", a.dump());
        }
        EXPECT_EQ(c.Expect("Scoreboard").Json()["score"], 75);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    fclose(log);
}

}  // namespace
}  // namespace devserver

// Whole matches over loopback: a scripted client plays every mode against the bots of
// the in-process server (fast timers, fixed seed) and checks event order and payloads.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <regex>
#include <set>
#include <thread>
#include <tuple>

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

// Json here is ordered_json, so the keys come back in the order they stand in the message.
// Comparing the result with a list therefore checks field order and rejects extra fields, not just
// missing ones.
std::vector<std::string> Keys(const Json& j) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    return keys;
}

// Decoding to code points makes size() and indexing count letters. A Persian letter takes two
// bytes in UTF-8, so a four-letter word has a std::string size of 8 but a size of 4 here.
std::u32string U(const std::string& s) {
    return match::DecodeUtf8(s);
}

// A signed-in player that remembers the order of the match events it saw.
struct Player {
    // Signs in at once and keeps the first sign-in reply as the baseline: later checks compare
    // coins, pens and nicknames with `user`. Without a reply `user` stays a null value.
    Player(TestServer& server, const std::string& device) : c(server.Port()) {
        c.Guest(device);
        auto replies = c.SignInReplies();
        user = replies.empty() ? Json() : replies[0].Json();
    }
    // The next message named `name`; match events on the way are recorded.
    Msg Await(const std::string& name, std::chrono::milliseconds timeout = 4000ms) {
        // One deadline covers the whole call, so other messages arriving on the way do not restart
        // the wait.
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // Past the deadline `left` is zero or negative; the floor of 1 ms keeps Next from
            // being given such a wait.
            auto m = c.Next(std::max(left, 1ms));
            if (!m) {
                // ADD_FAILURE does not stop the test, so the caller carries on with an empty
                // message. The list of events seen so far shows where the match got stuck.
                ADD_FAILURE() << "no " << name << " after " << Seen();
                return {};
            }
            if (m->name == "UpdateValues") values.push_back(m->Json());
            // Balance, score and text messages stay out of `events`, so that Order() can be
            // compared exactly with a fixed sequence. Balances are still kept in `values`.
            if (m->name != "UpdateValues" && m->name != "GetUserScores" && m->name != "Message")
                events.push_back(m->name);
            // Each waiting list is stored before the name check, so an awaited "NewUserJoin" is
            // included as well and joins.back() is the latest list received.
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
        // Only neighbouring "NewUserJoin" entries are merged: four of them followed by "RoomReady"
        // become "NewUserJoin", "RoomReady". Repeats of other events remain and would make a
        // comparison fail.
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
    // Rounds count from 0, so {1} lets the second round run out.
    std::set<int> timeOutRounds;  // rounds left to the clock instead of a stop request
    // Turns on the "ValidateAnswer" checks in each round, and one "UseHint" in round 0.
    bool validate = false;
};

// Plays a whole classic match: chooses when asked, answers every row with the round's
// hint words, stops the round or lets the time run out. Returns "GameComplete".
Json PlayClassic(Player& p, const std::string& join, const ClassicPlay& how) {
    // An empty `join` means that the caller has already joined and awaited "StartGame"; awaiting
    // it again here would time out.
    if (!join.empty()) {
        p.c.Send(join);
        p.Await("StartGame");
    }
    // Adds up the points this player sees on the four scoreboards. The final "Score" must equal
    // the sum.
    int total = 0;
    for (int round = 0; round < 4; ++round) {
        p.Await("ShowPanelSelectLetter");
        Json chosen = p.Await("ChosenUser").Json();
        EXPECT_EQ(Keys(chosen), (std::vector<std::string>{"M", "T", "S", "L"}));
        std::u32string letters = U(chosen["L"]);
        EXPECT_EQ(letters.size(), 4u);
        EXPECT_EQ(chosen["T"], "00:00:01");
        // The chooser is numbered as this client sees the table: 1 is the receiver itself, 2 to 4
        // are the others. "M" being true must therefore go with "S" being 1.
        int chooser = chosen["S"];
        EXPECT_TRUE(chooser >= 1 && chooser <= 4);
        if (chosen["M"].get<bool>()) {
            EXPECT_EQ(chooser, 1) << "the receiver is seat 0";
            p.c.Send("UserChooseALetter", "2");
        }
        // The payload is an index into the four letters of "L". After an own choice it must be the
        // 2 just sent; otherwise any index from 0 to 3 will do.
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
        // The hint words double as right answers, one for each of the seven rows, so each has to
        // begin with the chosen letter.
        for (const auto& w : data["W"]) {
            words.push_back(w);
            EXPECT_EQ(U(w).front(), letter) << w;
        }
        p.Await("StartTimer");
        // Fills the whole sheet. A stop request with rows missing is answered with
        // "CanNotStopRound", so "RequestStop" below depends on this loop.
        for (size_t row = 0; row < words.size(); ++row) {
            Json a;
            a["R"] = row;
            a["A"] = words[row];
            p.c.Send("UpdateAnswer", a.dump());
        }
        // Done in the first round only, where the balance from sign-in is still the current one:
        // with 100 coins at sign-in the next "UpdateValues" has to say 80.
        if (how.validate && round == 0) {
            // A hint costs its price while the limit lasts; the balance follows at once.
            int coins = p.user["coin"];
            p.c.Send("UseHint");
            EXPECT_EQ(p.Await("UpdateValues").Json()["coin"], coins - 20);
        }
        // Row 3 is right and gets its reply. Row 4 is then spoiled, asked for, repaired and asked
        // for again, with the nonexistent row 9 in between. A wrongly sent confirmation of the
        // spoiled row would also read "4" and pass here; the count of eight confirmations in the
        // Classic32 test is what catches it.
        if (how.validate) {
            p.c.Send("ValidateAnswer", "3");
            EXPECT_EQ(p.Await("ValidateAnswer").payload, "3");
            Json wrong;
            wrong["R"] = 4;
            wrong["A"] = "ززززز";
            p.c.Send("UpdateAnswer", wrong.dump());
            p.c.Send("ValidateAnswer", "4");  // wrong now: no reply
            p.c.Send("ValidateAnswer", "9");  // no such row
            // Putting the right word back also matters for the scoreboard check below, which
            // expects points for each of the seven rows.
            wrong["A"] = words[4];
            p.c.Send("UpdateAnswer", wrong.dump());
            p.c.Send("ValidateAnswer", "4");
            EXPECT_EQ(p.Await("ValidateAnswer").payload, "4")
                << "only the right answer is confirmed";
        }
        // In a round listed in timeOutRounds nothing is sent, and the two-second clock brings the
        // scoreboard. That fits within the four seconds Await allows by default.
        if (!how.timeOutRounds.count(round)) p.c.Send("RequestStop");
        Json board = p.Await("Scoreboard").Json();
        EXPECT_EQ(board.size(), 4u);
        for (const auto& seat : board) {
            EXPECT_EQ(Keys(seat), (std::vector<std::string>{"ScoreBoardAnswer", "R"}));
            EXPECT_EQ(seat["ScoreBoardAnswer"].size(), 7u);
            for (const auto& a : seat["ScoreBoardAnswer"])
                EXPECT_EQ(Keys(a), (std::vector<std::string>{"S", "A"}));
        }
        // Bot answers are checked only in rounds that ran their full time. A round stopped right
        // after the player's answers may leave the bots no time to write.
        if (how.timeOutRounds.count(round)) {
            // The bots keep their pace relative to the fast round: they write in it.
            int botWords = 0;
            // Seat 0 of the board is the receiver, so the bots are seats 1 to 3. A row without an
            // answer has a null "A" and adds nothing.
            for (int seat = 1; seat < 4; ++seat)
                for (const auto& a : board[size_t(seat)]["ScoreBoardAnswer"])
                    botWords += !a["A"].is_null();
            EXPECT_GT(botWords, 0) << "round " << round;
        }
        // The own sheet must come back word for word and in row order. Each row then adds 10 or 5
        // to the total, so a full match yields between 140 and 280 points.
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

// Builds what Player::Order() should return for a whole classic match: three opening events, six
// for each of the four rounds and one at the end, 28 in total. The single "NewUserJoin" relies on
// Order() merging the repeated ones.
std::vector<std::string> ClassicOrder() {
    std::vector<std::string> o{"NewUserJoin", "RoomReady", "StartGame"};
    for (int i = 0; i < 4; ++i)
        for (const char* e : {"ShowPanelSelectLetter", "ChosenUser", "SelectedLetter", "GameData",
                              "StartTimer", "Scoreboard"})
            o.push_back(e);
    o.push_back("GameComplete");
    return o;
}

// Answers sent at a person's pace on the fast timers: the first a little after the clock
// started, the next ones a little apart (quicker ones are not scored).
void PersonsPause(size_t answer) {
    // Blocks the calling thread. Five answers take 150 + 4 × 80 = 470 ms altogether.
    std::this_thread::sleep_for(answer == 0 ? 150ms : 80ms);
}

// Five mode-A wins of today in the records of the guest of `device`, which opens mode B.
void RecordModeAWins(TestServer& server, const std::string& device) {
    // The guest must have signed in before this is called: an unknown device gives user id 0, and
    // the wins would then not belong to the player. The second lookup key is built as "os-" plus
    // the device name, as elsewhere in these tests.
    server.Run([&] {
        auto& ctx = server.game->GetContext();
        const int64_t user = ctx.store.FindGuest(device, "os-" + device).value_or(0);
        auto& records = server.game->GetMatches().Records();
        // Each pass makes a match of its own, enters the user and then closes it as a win. The 2
        // is the same mode number under which the statistics of "JoinA" are read further down.
        for (int i = 0; i < 5; ++i) {
            const int64_t match = records.NewMatch(2, ctx.now());
            records.Enter(match, user, 2, 0, 0, ctx.now());
            records.Close(match, user, 2, match::Outcome::Win, 50, 20, 8000, ctx.now());
        }
        return user;
    });
}

// Plays with the second round left to the clock and the others stopped by request, so both ways of
// ending a round occur in one match.
TEST(Matches, ClassicMatchAgainstBotsRunsFourRoundsAndPaysOut) {
    TestServer server;
    Player p(server, "classic-1");
    Json done = PlayClassic(p, "JoinNostaloji", {{1}, false});
    // The lowest possible total: 4 rounds × 7 rows × 5 points for a shared answer = 140. Answers
    // that nobody else gave raise it.
    EXPECT_GE(done["Score"].get<int>(), 4 * 7 * 5);
    // The payout arrives after "GameComplete", so the new balance is awaited only now. It must be
    // the sign-in balance plus exactly the coins the result announced.
    Json after = p.Await("UpdateValues").Json();
    EXPECT_EQ(after["coin"], p.user["coin"].get<int>() + done["Coin"].get<int>());
    EXPECT_EQ(p.Order(), ClassicOrder());
    // The waiting list grows seat by seat, opponents numbered 1 to 3 on this client.
    ASSERT_GE(p.joins.size(), 4u);
    // The list holds opponents only. While the player is alone it is empty, and with four seats
    // taken it has three entries.
    EXPECT_EQ(p.joins.front().size(), 0u);
    Json full = p.joins.back();
    ASSERT_EQ(full.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Keys(full[size_t(i)]), (std::vector<std::string>{"I", "N", "A", "S"}));
        EXPECT_EQ(full[size_t(i)]["I"], i + 1);
    }
    // One pen paid at the start.
    ASSERT_GE(p.values.size(), 2u);
    // The first balance message is the one for the pen and the last one is the payout, which is
    // why at least two are required above.
    EXPECT_EQ(p.values.front()["pen"], p.user["pen"].get<int>() - 1);
}

TEST(Matches, AFinishedMatchsStatisticsAreWrittenRightAfterTheLoopPassThatEndedIt) {
    TestServer server;
    Player p(server, "classic-stats");
    Json done = PlayClassic(p, "JoinNostaloji", {{1}, false});
    // Posted after the pass that settled the match, so after its statistics' flush.
    auto stored = server.Run([&] {
        // Zero waiting results shows that nothing is still queued in memory. The count and sum
        // from the table then show that the one result was written, with the score the client was
        // told.
        Store& store = server.game->GetStore();
        // The only person here; bots have no results.
        auto q = store.Database().Prepare("SELECT COUNT(*), COALESCE(SUM(score), 0) FROM results");
        q.Step();
        return std::make_tuple(store.WaitingResults(), q.Int(0), q.Int(1));
    });
    EXPECT_EQ(std::get<0>(stored), 0u);
    EXPECT_EQ(std::get<1>(stored), 1);
    EXPECT_EQ(std::get<2>(stored), done["Score"].get<int64_t>());
}

// Plays with `validate` on, then looks at the confirmations separately from the order of the other
// events.
TEST(Matches, Classic32ConfirmsOnlyRightAnswers) {
    TestServer server;
    Player p(server, "c32-1");
    PlayClassic(p, "JoinNostaloji32", {{}, true});
    std::vector<std::string> order;
    // ClassicOrder() knows no "ValidateAnswer", so the confirmations are taken out before the
    // comparison and counted afterwards.
    for (const auto& e : p.Order())
        if (e != "ValidateAnswer") order.push_back(e);
    EXPECT_EQ(order, ClassicOrder());
    size_t confirmed = 0;
    for (const auto& e : p.events) confirmed += e == "ValidateAnswer";
    // Rows 3 and 4 are confirmed once in each of the four rounds, which makes 8. An additional
    // reply to the spoiled row 4 or to row 9 would raise the count.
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
    // The answers of the five rows laid end to end. The "indexOf" of a help letter counts through
    // this joined text: if row 0 has three letters, index 3 is the first letter of row 1.
    std::u32string laid;
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i) {
        const Json& row = data["rows"]["row " + std::to_string(i)];
        EXPECT_EQ(Keys(row), (std::vector<std::string>{"caption", "words"}));
        expected.push_back(row["words"][0]);
        laid += U(expected.back());
    }
    // The helps are an object with numbered names rather than an array, so each is looked up by
    // its built name. A letter travels as its code point number.
    for (int i = 0; i < int(data["helps"].size()); ++i) {
        const Json& h = data["helps"]["helpDataLetters " + std::to_string(i)];
        EXPECT_EQ(Keys(h), (std::vector<std::string>{"letter", "indexOf"}));
        EXPECT_EQ(char32_t(h["letter"].get<int>()), laid[h["indexOf"].get<size_t>()]);
    }
    p.Await("StartTimer");
    // The field sends one character per cell, NUL for an empty one.
    for (int i = 0; i < 5; ++i) {
        PersonsPause(size_t(i));
        std::string cells = expected[size_t(i)];
        // Pads to seven cells, counted in letters. A four-letter Persian word gets 7 - 4 = 3 NULs;
        // counting its 8 bytes instead would make the unsigned subtraction wrap to a huge length.
        cells.append(7 - U(cells).size(), '\0');
        Json a;
        a["R"] = i;
        a["A"] = cells;
        p.c.Send("UpdateAnswer", a.dump());
    }
    // No stop request is sent: the fifth right row ends the match by itself.
    Json board = p.Await("Scoreboard").Json();
    EXPECT_EQ(p.Order(), (std::vector<std::string>{"NewUserJoin", "RoomReady", "StartGame",
                                                   "GameData", "StartTimer", "Scoreboard"}));
    ASSERT_EQ(board.size(), 2u);
    for (const auto& seat : board) {
        EXPECT_EQ(Keys(seat), (std::vector<std::string>{"ScoreBoardAnswer", "G", "R"}));
        EXPECT_EQ(Keys(seat["G"]), (std::vector<std::string>{"Rank", "Score", "Coin"}));
        EXPECT_EQ(seat["ScoreBoardAnswer"].size(), 5u);
    }
    // Five right rows at 10 points each. "R" is the place counted from 0, so the winner has 0 and
    // the bot 1, while "Rank" gives the same place as a Persian word, here "first".
    EXPECT_EQ(board[0]["G"]["Score"], 50);
    EXPECT_EQ(board[0]["R"], 0) << "all five rows quickly beat a bot that needs time";
    EXPECT_EQ(board[0]["G"]["Rank"], "اول");
    EXPECT_EQ(board[1]["R"], 1);
    // The answer comes back without the NUL padding it was sent with.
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
    // The keyboard text is the list of words joined by commas, with no comma before the first one.
    for (size_t i = 0; i < words.size(); ++i) keys += (i ? "," : "") + words[i];
    EXPECT_EQ(data["KeyboardLetters"], keys);
    // AnswerIndex gives each card the position of its partner. With {2, 3, 0, 1} card 0 points to
    // 2 and card 2 points back to 0. No card may point to itself, and following the index twice
    // must lead back to the start.
    for (size_t i = 0; i < idx.size(); ++i) {
        EXPECT_NE(size_t(idx[i]), i);
        EXPECT_EQ(size_t(idx[size_t(idx[i])]), i) << "cards pair up";
    }
    p.Await("StartGame");
    // A miss first, then every pair.
    size_t miss = idx[0] == 1 ? 2 : 1;
    p.c.Send("UpdateAnswer",
             R"({"firstSelected":0,"secondSelected":)" + std::to_string(miss) + "}");
    // Each pair appears twice in the index, once from either side. Sending it only from the lower
    // position selects it once. `pairs` counts the pairs sent, so the longer first pause falls
    // before the first of them.
    for (size_t i = 0, pairs = 0; i < idx.size(); ++i)
        if (size_t(idx[i]) > i) {
            PersonsPause(pairs++);
            p.c.Send("UpdateAnswer", R"({"firstSelected":)" + std::to_string(i) +
                                         R"(,"secondSelected":)" + std::to_string(idx[i]) + "}");
        }
    Json result = p.Await("GameResultData").Json();
    EXPECT_EQ(Keys(result), (std::vector<std::string>{"rank", "score", "coin"}));
    EXPECT_EQ(result["rank"], "اول");
    // Ten points a pair, so eight cards would give 40. The deliberate miss costs nothing.
    EXPECT_EQ(result["score"], int(words.size() / 2) * 10);
    EXPECT_EQ(p.Order(), (std::vector<std::string>{"NewUserJoin", "RoomReady", "GameData",
                                                   "StartGame", "GameResultData"}));
    // In this mode the waiting list is an object whose "users" include the receiver as id 0,
    // unlike the classic list, which leaves the receiver out.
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
    // Has to follow the sign-in, which creates the guest, and precede "JoinB", which needs the
    // wins.
    RecordModeAWins(server, "b-1");
    p.c.Send("JoinB");
    Json data = p.Await("GameData").Json();
    p.Await("StartGame");
    // Sends the first listed word of each row. The fifth right row completes the sheet and brings
    // the scoreboard without a stop request. The score of 75 is 5 × 15.
    for (int i = 0; i < 5; ++i) {
        PersonsPause(size_t(i));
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
    RecordModeAWins(server, "b-2");
    p.c.Send("JoinB");
    Json data = p.Await("GameData").Json();
    p.Await("StartGame");
    // One right row and one wrong one leave the sheet incomplete, so only the clock can end this
    // match. That is why the scoreboard is awaited for five seconds. The right row gives 15 and
    // the wrong one neither adds nor subtracts.
    PersonsPause(0);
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
    // Each call builds a fresh server and tears it down on return, so the two runs share nothing
    // but the seed and the device name. The payloads are compared as raw text, which covers the
    // order of fields and rows too.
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
    // b plays a little of the first round, then leaves; a plays the match meanwhile.
    auto played = std::async(std::launch::async, [&] { return PlayClassic(a, "", {{}, false}); });
    b.Await("StartTimer");
    // This answer makes b a participant. A seat that leaves without having answered gets its pen
    // back, and its match would not be counted as lost.
    b.c.Send("UpdateAnswer", R"({"R":0,"A":"سیب"})");
    b.c.Send("ExitRoom");
    // Waits for a's whole match to end. Its four rounds completing shows that the leaver did not
    // hold the room up.
    EXPECT_GT(played.get()["Score"].get<int>(), 0);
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
    // Sent before any room is joined: both messages must be logged and ignored, and the connection
    // has to survive.
    p.c.Send("UpdateAnswer", R"({"R":0,"A":"x"})");
    p.c.Send("RequestStop");
    EXPECT_TRUE(p.c.Alive());
    EXPECT_EQ(log.Count("UpdateAnswer outside a room ignored"), 1u);
    EXPECT_EQ(log.Count("RequestStop outside a room ignored"), 1u);
    server.Run([&] {
        auto& ctx = server.game->GetContext();
        auto user = ctx.store.FindGuest("bad-1", "os-bad-1").value_or(0);
        return ctx.store.Update(user, ctx.now(), "test", 0, [](Account& acc, Store::Tx&) {
            // An empty purse makes the "UseHint" further down fail for lack of coins.
            acc.coin = 0;
            return true;
        });
    });
    p.c.Send("JoinNostaloji");
    // Repeats until this player is the one to choose, since the chooser depends on the server.
    // Rounds chosen by others have to be finished first to reach the next choice.
    for (int round = 0;; ++round) {
        Json chosen = p.Await("ChosenUser").Json();
        if (chosen["M"].get<bool>()) {
            // Index 7 is beyond the four letters and "x" is no number. Neither may use up the
            // turn, so the valid "1" after them still decides, as the "SelectedLetter" check
            // shows.
            p.c.Send("UserChooseALetter", "7");
            p.c.Send("UserChooseALetter", "x");
            p.c.Send("UserChooseALetter", "1");
            break;
        }
        p.c.Send("UserChooseALetter", "0");  // not this player's turn
        // Rounds of others are played out quickly: every row, then a stop.
        Json data = p.Await("GameData").Json();
        p.Await("StartTimer");
        // The sheet must be full, or the stop request would be refused and the round would last
        // until its clock ran out.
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
    // One bad answer of each kind: a row that does not exist, 60 characters against a limit of 40,
    // and text that is not JSON. Each must leave its own log line, checked at the end, and none
    // may close the connection.
    p.c.Send("UpdateAnswer", R"({"R":99,"A":"سیب"})");
    p.c.Send("UpdateAnswer", R"({"R":0,"A":")" + std::string(60, 'x') + "\"}");
    p.c.Send("UpdateAnswer", "not json");
    // An escaped terminator would come back whole in everyone's scoreboard.
    p.c.Send("UpdateAnswer", R"({"R":1,"A":"\u003ceof\u003eMessage:forged"})");
    p.c.Send("UseHint");
    // A refused hint is still answered with the balance, which stays at 0.
    Json values = p.Await("UpdateValues").Json();
    EXPECT_EQ(values["coin"], 0);
    // No valid answer was given in this round, so the stop is refused with a text for the player.
    // The scoreboard awaited next then comes from the clock.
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
    // Held by pointer so that reset() can destroy the client in the middle of the match, while b
    // goes on playing.
    auto a = std::make_unique<Player>(server, "drop-a");
    Player b(server, "drop-b");
    a->c.Send("JoinSpeed");
    b.c.Send("JoinSpeed");
    Json data = b.Await("GameData").Json();
    a->Await("StartTimer");
    a->c.Send("UpdateAnswer", R"({"R":0,"A":"x"})");  // took part, so the match counts
    a.reset();                                        // the connection drops mid-match
    b.Await("StartTimer");
    for (int i = 0; i < 5; ++i) {
        PersonsPause(size_t(i));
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
    // The room must be released once the match is over, even though one of its seats passed from a
    // person to a bot.
    EXPECT_EQ(server.Run([&] { return server.game->GetMatches().RoomCount(); }), 0u)
        << "the finished room is gone";
}

TEST(Matches, OneAccountOnTwoConnectionsPlaysOneMatchAtATime) {
    test::LogCapture log;
    TestServer server;
    // Both connections sign in with the same device and so land on the same account, which the
    // equal nicknames confirm.
    Player a(server, "twice"), b(server, "twice");
    EXPECT_EQ(a.user["nickName"], b.user["nickName"]);
    a.c.Send("JoinNostaloji");
    b.c.Send("JoinNostaloji");
    a.Await("StartGame");
    // The expected text is read from the running server's settings, so editing the wording there
    // does not break the test.
    EXPECT_EQ(b.c.Expect("Message").payload, server.Run([&] {
        return server.game->GetContext().settings.Text("matchElsewhere");
    }));
    // The second connection must not enter the waiting list either. The room then starts with one
    // person, and the log shows that no timer callback threw along the way.
    EXPECT_TRUE(b.c.Quiet("NewUserJoin"));
    EXPECT_EQ(log.Count("starts with 1 player(s)"), 1u);
    EXPECT_EQ(log.Count("match timer failed"), 0u);
}

TEST(MatchTimers, ABurstOfDueTimersIsRunInSlicesOfTheBudgetInDueOrder) {
    int64_t now = 0;
    // The timers learn the time only through this function, so the test decides what is due by
    // setting `now`. The budget of RunDueWithin follows real time instead: the callbacks really
    // sleep while `now` stands still.
    match::MatchTimers timers([&] { return now; });
    std::vector<int> ran;
    for (int i = 0; i < 4; ++i)
        timers.After(i, [&, i] {
            ran.push_back(i);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        });
    // The four timers are due at 0, 1, 2 and 3, so at 10 they are all overdue.
    now = 10;
    // Each slow timer uses up a 1 ms budget on its own; the rest stay due, in order.
    EXPECT_EQ(timers.RunDueWithin(1000), 1u);
    EXPECT_EQ(ran, (std::vector<int>{0}));
    // An overdue timer keeps its original due time; NextDue gives 1 although the clock already
    // shows 10.
    EXPECT_EQ(timers.NextDue(), 1);
    EXPECT_EQ(timers.RunDueWithin(1000), 1u);
    EXPECT_EQ(ran, (std::vector<int>{0, 1}));
    EXPECT_EQ(timers.RunDueWithin(-1), 2u) << "no budget runs every due timer";
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
    // Quick timers all fit in one budget.
    for (int i = 0; i < 50; ++i) timers.After(0, [&] { ran.push_back(9); });
    EXPECT_EQ(timers.RunDueWithin(100000), 50u);
}

TEST(MatchTimers, RunInDueOrderSurviveAFailingCallbackAndCancel) {
    test::LogCapture log;
    int64_t now = 1000;
    match::MatchTimers timers([&] { return now; });
    std::vector<int> ran;
    // Registered out of order on purpose. From a clock of 1000 they are due at 1030, 1010, 1020,
    // 1015 (cancelled below) and 1025.
    timers.After(30, [&] { ran.push_back(3); });
    timers.After(10, [&] { ran.push_back(1); });
    timers.After(20, [&] { throw std::runtime_error("boom"); });
    auto cancelled = timers.After(15, [&] { ran.push_back(99); });
    timers.After(25, [&] {
        ran.push_back(2);
        timers.After(0, [&] { ran.push_back(4); });  // due at once: runs in the same turn
    });
    timers.Cancel(cancelled);
    // One short of the timer at 1030, which must stay behind.
    now = 1029;
    // Four are counted: those of 1010, 1020 and 1025, and the one added with no delay during the
    // last of these. The throwing timer counts too, though it leaves nothing in `ran`, and it does
    // not keep the later ones from running.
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
        Start(std::move(s));
    }
    explicit ClockedGame(Settings s) { Start(std::move(s)); }
    void Start(Settings s) {
        g = std::make_unique<test::TestGame>(std::move(s));
        g->Guest(p, "clocked");
        // Taken after the sign-in, so times measured from `start` do not depend on the value the
        // game's clock began with.
        start = g->now;
    }
    // Moves the clock until `name` arrives or `limitMs` have passed; the time it took.
    std::optional<int64_t> Until(const std::string& name, int64_t limitMs) {
        // Messages of this name that have already arrived do not count; only a further one ends
        // the wait. Code that may be late has to look with Named() first.
        size_t seen = p.Named(name).size();
        // The clock moves in steps of 50 ms and the timers run before each step, so results are
        // multiples of 50 and can be 0. On success the clock stays at the moment of the message.
        // On a timeout it ends one step past the limit: with 5000 the last run is at 5000 and the
        // clock is left at 5050. A name that does not occur, such as "NoSuchEvent", simply lets
        // time pass.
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
        // Until() also accepts a start exactly at the limit, so this check asks for strictly less
        // than the client's wait.
        EXPECT_LT(*took, c.clientGivesUpMs) << c.join << " " << c.wfeuim;
        // Bots came one by one: one waiting-list update per seat.
        EXPECT_EQ(cg.p.Named("NewUserJoin").size(), std::string(c.join) == "JoinSpeed" ? 2u : 4u);
    }
}

TEST(MatchTimersNormal, AClassicMatchLeftAloneEndsOnTheClock) {
    ClockedGame cg(10);
    int64_t pens = cg.g->Acc(cg.p).pen;
    cg.g->Send(cg.p, "JoinNostaloji");
    // No letter chosen, no answer, no stop: time-outs carry the match to its end.
    ASSERT_TRUE(cg.Until("GameComplete", 15 * 60 * 1000).has_value());
    EXPECT_EQ(cg.p.Named("Scoreboard").size(), 4u);
    EXPECT_EQ(cg.p.Named("SelectedLetter").size(), 4u);
    for (const auto& m : cg.p.Named("GameData")) EXPECT_EQ(m.Json()["R"], "00:01:30");
    auto done = cg.p.Last("GameComplete").Json();
    EXPECT_EQ(done["Score"], 0);
    EXPECT_EQ(done["Rank"], "چهارم") << "the bots answered something in four rounds";
    EXPECT_EQ(done["Coin"], 0);
    // The match is on record as entered, although the statistics below do not count it as started.
    // Someone who leaves during the wait has no entry at all.
    EXPECT_EQ(cg.g->game.GetMatches().Records().Entries(cg.p.userId), 1);
    // A player who never took part (the client gave up waiting and stayed connected)
    // gets the pen back, and the match does not count.
    EXPECT_EQ(cg.g->Acc(cg.p).pen, pens);
    EXPECT_EQ(cg.p.Last("UpdateValues").Json()["pen"], pens);
    EXPECT_EQ(cg.g->game.GetStore().Stats(cg.p.userId)[1].started, 0);
}

TEST(MatchTimersNormal, LeavingTheWaitingScreenCostsNothing) {
    ClockedGame cg(10);
    int64_t pens = cg.g->Acc(cg.p).pen;
    cg.g->Send(cg.p, "JoinNostaloji");
    cg.Until("NoSuchEvent", 5000);  // bots arrive meanwhile
    EXPECT_GE(cg.p.Named("NewUserJoin").size(), 2u);
    cg.g->Send(cg.p, "ExitRoom");
    // Another minute passes, enough for the room to have started if it were still there. No start,
    // no room and an unchanged pen count together show that the seat was really given up.
    cg.Until("NoSuchEvent", 60000);
    EXPECT_EQ(cg.g->game.GetMatches().RoomCount(), 0u);
    EXPECT_TRUE(cg.p.Named("StartGame").empty());
    EXPECT_EQ(cg.g->Acc(cg.p).pen, pens);
    EXPECT_EQ(cg.g->game.GetMatches().Records().Entries(cg.p.userId), 0);
}

// The shipped data with the match rules edited, in a scratch directory that lives as
// long as the value.
struct EditedData {
    explicit EditedData(const std::function<void(Json&)>& edit) {
        namespace fs = std::filesystem;
        // The process id separates test programs running at the same time, and the counter
        // separates several values within one process.
        dir = fs::temp_directory_path() /
              ("devserver_rules_" + std::to_string(getpid()) + "_" + std::to_string(++made));
        // Clears what an earlier process with the same id may have left behind.
        fs::remove_all(dir);
        fs::copy(test::DataDir(), dir, fs::copy_options::recursive);
        // The scratch copy begins without a saved database, so earlier play with the shipped data
        // cannot influence a test. A missing file is no error for fs::remove.
        fs::remove(dir + "/devserver.db");
        Json rules = Json::parse(std::ifstream(dir + "/matches.json"));
        edit(rules);
        // The temporary stream is closed at the end of this statement, so the rules are on disk
        // before Load() can read them.
        std::ofstream(dir + "/matches.json") << rules.dump(1);
    }
    ~EditedData() { std::filesystem::remove_all(dir); }
    // A copy would name the same directory, and whichever value died first would delete it for the
    // other.
    EditedData(const EditedData&) = delete;
    EditedData& operator=(const EditedData&) = delete;
    Settings Load() const { return Settings::Load(dir + "/settings.json"); }
    std::string dir;
    static inline int made = 0;
};

// The classic bots' levels and habits replaced.
struct BotData : EditedData {
    // The default {2, 2} is a range with equal ends, so the bots' stop request comes exactly two
    // seconds after the last word.
    explicit BotData(const Json& levels, const Json& stopSeconds = Json::array({2, 2}))
        : EditedData([&](Json& rules) {
              rules["bots"]["levels"] = levels;
              rules["bots"]["stopSeconds"] = stopSeconds;
          }) {}
};

// Seven answers of a scoreboard seat, as texts ("" for none) and points.
struct SeatSheet {
    std::vector<std::string> answers;
    std::vector<int> points;
    // Counts texts that are not empty; SheetOf turns a null answer into "", so this is the number
    // of rows filled in.
    size_t Written() const {
        return size_t(std::count_if(answers.begin(), answers.end(),
                                    [](const std::string& a) { return !a.empty(); }));
    }
};
// Appends one text and one number for each row, so the same index in `answers` and `points` means
// the same row.
SeatSheet SheetOf(const Json& seat) {
    SeatSheet s;
    for (const auto& a : seat["ScoreBoardAnswer"]) {
        s.answers.push_back(a["A"].is_null() ? std::string() : a["A"].get<std::string>());
        s.points.push_back(a["S"].get<int>());
    }
    return s;
}

TEST(ClassicBots, BotsWriteWordByWordThroughTheRoundAndAFullSheetStopsIt) {
    // Every bot reads for 5 s and needs 5 s a word: rows at 10, 15, … 40 s, then a stop
    // request 2 s after the last word.
    auto level = [](double share, double wrong) {
        return Json::array({{{"name", "steady"},
                             {"weight", 1},
                             {"share", share},
                             {"firstSeconds", {5, 5}},
                             {"wordSeconds", {5, 5}},
                             {"wrongShare", wrong},
                             {"commonShare", 0.5}}});
    };
    struct Case {
        const char* what;
        Json levels;
        int64_t playerStopsAtMs;  // 0: the player writes nothing
        int64_t roundMs;          // from "StartTimer" to "Scoreboard"
        size_t botWords;
        bool botWordsScore;
    } cases[] = {
        {"bots that know every word", level(1, 0), 0, 42000, 7, true},
        {"bots that write only wrong words", level(1, 1), 0, 42000, 7, false},
        {"bots that know nothing", level(0, 0), 0, 91000, 0, false},
        {"a player who stops after 12 s", level(1, 0), 12000, 12000, 1, true},
    };
    for (const auto& c : cases) {
        BotData data(c.levels);
        ClockedGame cg(data.Load());
        cg.g->Send(cg.p, "JoinNostaloji");
        ASSERT_TRUE(cg.Until("GameData", 60000).has_value()) << c.what;
        Json round = cg.p.Last("GameData").Json();
        // Until() leaves the clock at the moment of "StartTimer", so the times measured next count
        // from the start of the round.
        ASSERT_TRUE(cg.Until("StartTimer", 5000).has_value()) << c.what;
        std::optional<int64_t> took;
        if (c.playerStopsAtMs > 0) {
            // The last run is at 11950 ms, and the step after it leaves the clock at exactly
            // 12000, the moment at which the player answers and stops. No scoreboard may have come
            // before that.
            ASSERT_FALSE(cg.Until("Scoreboard", c.playerStopsAtMs - 50).has_value()) << c.what;
            for (size_t row = 0; row < round["W"].size(); ++row) {
                Json a;
                a["R"] = row;
                a["A"] = round["W"][row];
                cg.g->Send(cg.p, "UpdateAnswer", a.dump());
            }
            cg.g->Send(cg.p, "RequestStop");
            // The scoreboard has to be there without another clock step: a stop request with a
            // full sheet takes effect while the message is handled.
            ASSERT_FALSE(cg.p.Named("Scoreboard").empty()) << c.what << ": a full sheet stops";
            took = c.playerStopsAtMs;
        } else {
            took = cg.Until("Scoreboard", 100000);
        }
        ASSERT_TRUE(took.has_value()) << c.what;
        // The tolerance is one clock step, the finest difference that Until() can see.
        EXPECT_NEAR(double(*took), double(c.roundMs), 50) << c.what;
        Json board = cg.p.Last("Scoreboard").Json();
        for (int seat = 1; seat < 4; ++seat) {
            SeatSheet bot = SheetOf(board[size_t(seat)]);
            EXPECT_EQ(bot.Written(), c.botWords) << c.what << ", seat " << seat;
            for (size_t row = 0; row < bot.answers.size(); ++row) {
                if (bot.answers[row].empty()) continue;
                // Answers fill the sheet from the top without gaps: with one word written, only
                // row 0 may hold it.
                EXPECT_EQ(row < c.botWords, true) << c.what << ": rows in sheet order";
                EXPECT_EQ(bot.points[row] > 0, c.botWordsScore)
                    << c.what << " " << bot.answers[row];
            }
        }
    }
}

TEST(ClassicBots, TheSameSeedGivesTheSameBotAnswersAtTheSameTimes) {
    auto play = [] {
        ClockedGame cg(10);
        cg.g->Send(cg.p, "JoinNostaloji");
        std::vector<std::string> seen;
        size_t read = 0;
        // Moves the clock as Until() does, but notes each message with the time it was sent, so
        // equal lists mean equal content at equal times. `read` carries over between steps, so
        // each message is noted once.
        for (int64_t t = 0; t < 15 * 60 * 1000 && cg.p.Named("GameComplete").empty(); t += 50) {
            cg.g->now += 50;
            cg.g->game.GetMatchTimers().RunDue();
            for (; read < cg.p.sent.size(); ++read)
                seen.push_back(std::to_string(cg.g->now - cg.start) + " " + cg.p.sent[read].name +
                               " " + cg.p.sent[read].payload);
        }
        return seen;
    };
    auto first = play();
    EXPECT_EQ(first, play());
    size_t botWords = 0;
    for (const auto& line : first) {
        auto at = line.find(" Scoreboard ");
        if (at == std::string::npos) continue;
        // " Scoreboard " is 12 characters long with its two spaces, so the payload begins 12 after
        // the position found.
        Json board = Json::parse(line.substr(at + 12));
        for (int seat = 1; seat < 4; ++seat) botWords += SheetOf(board[size_t(seat)]).Written();
    }
    // Three bots in four rounds make twelve sheets, so more than 12 words means over one word a
    // sheet on average.
    EXPECT_GT(botWords, 12u) << "the bots wrote in the rounds";
}

// What the client does when its give-up timer fires after the server took the pen: it
// sends nothing, loads the menu (which asks for "UpdateUserScoreData" among others) and
// stays connected, or the connection drops, or the player starts another match.
TEST(MatchTimersNormal, ASeatLeftBeforeTakingPartGivesThePenBack) {
    struct Case {
        const char* what;
        bool takesPart;
        std::function<void(ClockedGame&)> leave;
        bool told;  // the connection hears the new balance
    } cases[] = {
        {"the menu opens", false, [](ClockedGame& cg) { cg.g->Send(cg.p, "UpdateUserScoreData"); },
         true},
        {"the connection drops", false, [](ClockedGame& cg) { cg.g->game.Disconnected(cg.p); },
         false},
        {"another match is joined", false,
         [](ClockedGame& cg) { cg.g->Send(cg.p, "JoinNostaloji"); }, true},
        {"the menu opens after an answer", true,
         [](ClockedGame& cg) { cg.g->Send(cg.p, "UpdateUserScoreData"); }, false},
    };
    for (const auto& c : cases) {
        ClockedGame cg(10);
        int64_t pens = cg.g->Acc(cg.p).pen;
        cg.g->Send(cg.p, "JoinNostaloji");
        ASSERT_TRUE(cg.Until("StartGame", 30000).has_value()) << c.what;
        EXPECT_EQ(cg.g->Acc(cg.p).pen, pens - 1) << c.what << ": the pen was taken";
        // The answer is sent only once the room takes answers. It is what turns leaving into a
        // loss instead of a refund.
        if (c.takesPart) {
            ASSERT_TRUE(cg.Until("StartTimer", 30000).has_value()) << c.what;
            cg.g->Send(cg.p, "UpdateAnswer", R"({"R":0,"A":"سیب"})");
        }
        // The pen taken at the start may already have sent a balance, so only messages beyond this
        // count can tell of the refund.
        size_t values = cg.p.Named("UpdateValues").size();
        c.leave(cg);
        // Two seconds let pending timers run. In the case of another match this is still within
        // the new room's waiting time, so no second pen has been taken when the balance is
        // checked.
        cg.Until("NoSuchEvent", 2000);
        auto stats = cg.g->game.GetStore().Stats(cg.p.userId)[1];
        if (c.takesPart) {
            EXPECT_EQ(cg.g->Acc(cg.p).pen, pens - 1) << c.what;
            EXPECT_EQ(stats.lose, 1) << c.what << ": a leaver who played loses";
            continue;
        }
        EXPECT_EQ(cg.g->Acc(cg.p).pen, pens) << c.what;
        EXPECT_EQ(stats.started, 0) << c.what << ": the match does not count";
        if (c.told) {
            ASSERT_GT(cg.p.Named("UpdateValues").size(), values) << c.what;
            EXPECT_EQ(cg.p.Last("UpdateValues").Json()["pen"], pens) << c.what;
        }
    }
}

// The same in every mode, each with its own room event and its own last message; modes
// A and B cost a pen here so that the pen's return shows.
TEST(MatchTimersNormal, InEveryModeASeatThatNeverTookPartGetsThePenBackAndDoesNotCount) {
    struct Mode {
        const char* join;
        int stats;             // index of the mode's statistics
        const char* playFrom;  // the message after which the room takes answers
        const char* answer;    // an "UpdateAnswer" payload of the mode
        const char* last;      // the match's last message
    } modes[] = {
        {"JoinNostaloji", 1, "StartTimer", R"({"R":0,"A":"سیب"})", "GameComplete"},
        {"JoinSpeed", 0, "StartTimer", R"({"R":0,"A":"سیب"})", "Scoreboard"},
        {"JoinA", 2, "StartGame", R"({"firstSelected":0,"secondSelected":1})", "GameResultData"},
        {"JoinB", 3, "StartGame", R"({"row":0,"answer":"سیب"})", "Scoreboard"},
    };
    enum class Leave { MenuOpens, ConnectionDrops, StaysToTheEnd };
    struct Case {
        const char* what;
        Leave leave;
        bool takesPart;
    } cases[] = {
        {"the menu opens", Leave::MenuOpens, false},
        {"the connection drops", Leave::ConnectionDrops, false},
        {"silent to the end", Leave::StaysToTheEnd, false},
        {"the menu opens after an answer", Leave::MenuOpens, true},
        {"the connection drops after an answer", Leave::ConnectionDrops, true},
    };
    // A price of one pen makes a refund visible in modes A and B, and zero wins to open lets a new
    // guest join mode B directly.
    EditedData data([](Json& rules) {
        rules["modeA"]["pens"] = 1;
        rules["modeB"]["pens"] = 1;
        rules["modeB"]["winsToOpen"] = 0;
    });
    // Four modes with five cases each give twenty games. Every one starts from its own
    // ClockedGame, so balances and statistics do not carry over.
    for (const auto& m : modes)
        for (const auto& c : cases) {
            const std::string what = std::string(m.join) + ", " + c.what;
            ClockedGame cg(data.Load());
            const int64_t pens = cg.g->Acc(cg.p).pen;
            cg.g->Send(cg.p, m.join);
            ASSERT_TRUE(cg.Until("StartGame", 60000).has_value()) << what;
            ASSERT_EQ(cg.g->Acc(cg.p).pen, pens - 1) << what << ": the pen was taken";
            if (c.takesPart) {
                // In modes A and B answers are taken from "StartGame" on, which has already
                // arrived. Until() waits for a further message of that name and would time out, so
                // it is called only if none has come yet.
                if (cg.p.Named(m.playFrom).empty()) {
                    ASSERT_TRUE(cg.Until(m.playFrom, 60000).has_value()) << what;
                }
                cg.g->Send(cg.p, "UpdateAnswer", m.answer);
            }
            switch (c.leave) {
                case Leave::MenuOpens:
                    cg.g->Send(cg.p, "UpdateUserScoreData");
                    break;
                case Leave::ConnectionDrops:
                    cg.g->game.Disconnected(cg.p);
                    break;
                case Leave::StaysToTheEnd:
                    ASSERT_TRUE(cg.Until(m.last, 15 * 60 * 1000).has_value()) << what;
                    break;
            }
            cg.Until("NoSuchEvent", 2000);
            const auto stats = cg.g->game.GetStore().Stats(cg.p.userId)[size_t(m.stats)];
            if (c.takesPart) {
                EXPECT_EQ(cg.g->Acc(cg.p).pen, pens - 1) << what;
                EXPECT_EQ(stats.lose, 1) << what << ": a leaver who played loses";
                continue;
            }
            EXPECT_EQ(cg.g->Acc(cg.p).pen, pens) << what;
            EXPECT_EQ(stats.started, 0) << what << ": the match does not count";
            // A dropped connection cannot be told its balance; there only the stored account is
            // checked.
            if (c.leave != Leave::ConnectionDrops) {
                ASSERT_FALSE(cg.p.Named("UpdateValues").empty()) << what;
                EXPECT_EQ(cg.p.Last("UpdateValues").Json()["pen"], pens) << what;
            }
        }
}

TEST(MatchTimersNormal, TheMenuOpeningWhileTheRoomFillsLeavesItWithoutCharge) {
    ClockedGame cg(10);
    int64_t pens = cg.g->Acc(cg.p).pen;
    cg.g->Send(cg.p, "JoinNostaloji");
    cg.Until("NoSuchEvent", 5000);
    // Asking for the menu's data gives up the seat just as "ExitRoom" does, but the request itself
    // must still be answered.
    cg.g->Send(cg.p, "UpdateUserScoreData");
    cg.Until("NoSuchEvent", 60000);
    EXPECT_TRUE(cg.p.Named("StartGame").empty());
    EXPECT_EQ(cg.g->game.GetMatches().RoomCount(), 0u);
    EXPECT_EQ(cg.g->Acc(cg.p).pen, pens);
    EXPECT_EQ(cg.g->game.GetMatches().Records().Entries(cg.p.userId), 0);
    EXPECT_FALSE(cg.p.Named("UpdateUserScoreData").empty()) << "the menu still gets its data";
}

// Four people in one classic room, each writing the same answers every round.
TEST(ClassicResults, ASheetWithoutPointsEarnsNothingWhateverItsPlace) {
    struct Case {
        const char* what;
        std::array<bool, 4> right;  // writes the round's hint word in row 0, else a wrong word
        std::array<const char*, 4> rank;
        std::array<int, 4> coins;
        std::array<int, 4> win, equal, lose;
    } cases[] = {
        {"four sheets of wrong words",
         {false, false, false, false},
         {"اول", "اول", "اول", "اول"},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         {1, 1, 1, 1}},
        {"two equal sheets with points",
         {true, true, false, false},
         {"اول", "اول", "سوم", "سوم"},
         {40, 40, 0, 0},
         {0, 0, 0, 0},
         {1, 1, 0, 0},
         {0, 0, 1, 1}},
        {"one sheet with points",
         {false, false, true, false},
         {"دوم", "دوم", "اول", "دوم"},
         {0, 0, 40, 0},
         {0, 0, 1, 0},
         {0, 0, 0, 0},
         {1, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        test::TestGame g;
        std::array<test::FakePeer, 4> p{test::FakePeer(1), test::FakePeer(2), test::FakePeer(3),
                                        test::FakePeer(4)};
        std::array<int64_t, 4> coins{};
        for (size_t i = 0; i < 4; ++i) {
            g.Guest(p[i], "four-" + std::to_string(i));
            coins[i] = g.Acc(p[i]).coin;
        }
        // All four join before the clock moves, so they take the four seats of one room and no bot
        // can get in.
        for (auto& peer : p) g.Send(peer, "JoinNostaloji");
        std::array<size_t, 4> read{};
        for (int64_t t = 0; t < 15 * 60 * 1000 && p[0].Named("GameComplete").empty(); t += 50) {
            g.now += 50;
            g.game.GetMatchTimers().RunDue();
            // Plays the part of all four clients after each step. Sending may bring new messages
            // for the same peer, so the size is read afresh each time round and replies are
            // handled in the same pass.
            for (size_t i = 0; i < 4; ++i)
                for (; read[i] < p[i].sent.size(); ++read[i]) {
                    // A copy, because the sends below can add to the list this message is taken
                    // from.
                    const Msg m = p[i].sent[read[i]];
                    if (m.name == "ChosenUser" && m.Json()["M"].get<bool>())
                        g.Send(p[i], "UserChooseALetter", "0");
                    if (m.name != "GameData") continue;
                    Json a;
                    a["R"] = 0;
                    // Those who answer right all send the same hint word, which gives them equal
                    // sheets. The wrong word is also the same for everyone and brings no points.
                    // Nobody asks for a stop, so the clock ends the rounds.
                    a["A"] = c.right[i] ? m.Json()["W"][0] : Json("ززز");
                    g.Send(p[i], "UpdateAnswer", a.dump());
                }
        }
        for (size_t i = 0; i < 4; ++i) {
            ASSERT_FALSE(p[i].Named("GameComplete").empty()) << c.what;
            Json done = p[i].Last("GameComplete").Json();
            EXPECT_EQ(done["Rank"], c.rank[i]) << c.what << ", seat " << i;
            EXPECT_EQ(done["Coin"], c.coins[i]) << c.what << ", seat " << i;
            EXPECT_EQ(g.Acc(p[i]).coin, coins[i] + c.coins[i]) << c.what << ", seat " << i;
            auto stats = g.game.GetStore().Stats(p[i].userId)[1];
            EXPECT_EQ(stats.win, c.win[i]) << c.what << ", seat " << i;
            EXPECT_EQ(stats.equal, c.equal[i]) << c.what << ", seat " << i;
            EXPECT_EQ(stats.lose, c.lose[i]) << c.what << ", seat " << i;
        }
    }
}

// The program itself with --fast --seed: the command line reaches the match rules and
// the match clock runs in the real server loop.
TEST(MatchesProgram, FastSeededServerPlaysAModeBSheet) {
    // A fresh guest plays mode B where the host opened it without mode-A wins.
    EditedData data([](Json& rules) { rules["modeB"]["winsToOpen"] = 0; });
    // The program reports its port on standard error, so that stream is led through a pipe the
    // test can read.
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
        // Port 0 lets the system pick a free port, so parallel runs do not collide, and the
        // in-memory database leaves no file behind.
        execl(DEVSERVER_BIN, DEVSERVER_BIN, "--listen", "127.0.0.1:0", "--fast", "--seed", "5",
              "--db", ":memory:", "--data", data.dir.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit ends the child at once, without running the test
        // program's own exit handlers a second time.
        _exit(127);
    }
    // The parent has to give up its writing end. Otherwise fgets would not see the end of the
    // stream if the child died before listening, and the loop would wait forever.
    close(err[1]);
    FILE* log = fdopen(err[0], "r");
    char line[1024];
    int port = 0;
    // Ends with the first line that names the port or with the end of the stream. In the second
    // case the port stays 0 and the assertion after the loop fails.
    while (port == 0 && fgets(line, sizeof line, log)) {
        std::cmatch m;
        if (std::regex_search(line, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)")))
            port = std::stoi(m[1]);
    }
    ASSERT_GT(port, 0);
    {
        // The block closes the client's connection before the server is told to stop.
        TestClient c{uint16_t(port)};
        c.Guest("program-b");
        c.SignInReplies();
        c.Send("JoinB");
        Json data = c.Expect("GameData").Json();
        c.Expect("StartGame");
        for (int i = 0; i < 5; ++i) {
            PersonsPause(size_t(i));
            Json a;
            a["row"] = i;
            a["answer"] = data["rows"]["row " + std::to_string(i)]["words"][0];
            c.Send("UpdateAnswer", a.dump());
        }
        EXPECT_EQ(c.Expect("Scoreboard").Json()["score"], 75);
    }
    kill(pid, SIGTERM);
    // Waiting collects the child and its status. Ending by itself with code 0 is required; a
    // process killed by the signal would fail WIFEXITED.
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The reading end stays open until the child is gone, since writing its last log lines to a
    // closed pipe could kill it with SIGPIPE.
    fclose(log);
}

}  // namespace
}  // namespace devserver

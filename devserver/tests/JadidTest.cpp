// The word puzzle's tables and their reward, and the remote configuration values, on
// the game itself with in-memory peers.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "Support.h"
#include "match/Jadid.h"
#include "match/MatchRules.h"
#include "match/Matches.h"
#include "match/Words.h"

namespace devserver {
namespace {

using test::FakePeer;
using test::TestGame;

// These tests build the game's word tables from the shipped data and play them through an
// in-memory game. The table tests call the table maker directly, while the game tests join for a
// round, then send solutions taken from that same round's JSON, so a join has to come before a
// solve that should count. Solved rows, the coin balance and the stored ledger are then compared
// to show that a table pays once per account. The last test checks that remote configuration is
// answered before sign-in and must hold texts.
match::WordBank ShippedWords() {
    auto rules = match::MatchRules::Load(test::DataDir() + "/matches.json", false);
    return match::WordBank::Load(test::DataDir() + "/words", rules.doc);
}

TEST(JadidTables, EveryRowCanBeSpeltFromThePoolAndTheSameNumberGivesTheSameTable) {
    const auto words = ShippedWords();
    match::JadidRules rules;
    for (int id = 1; id <= 40; ++id) {
        const auto t = match::MakeJadidTable(words, rules, id);
        ASSERT_EQ(int(t.rows.size()), rules.rows) << id;
        EXPECT_LE(int(t.pool.size()), 32) << id;
        // A set drops duplicates, so equal sizes prove that no letter appears twice in the pool.
        const std::set<char32_t> pool(t.pool.begin(), t.pool.end());
        EXPECT_EQ(pool.size(), t.pool.size()) << "one key per letter, table " << id;
        for (const auto& row : t.rows) {
            ASSERT_FALSE(row.words.empty()) << row.caption << " in table " << id;
            // The smallest digit of the shown lengths is the one that counts.
            int smallest = 9;
            // The row packs its shown lengths as decimal digits, and the loop peels them off from
            // the right. For example 543 gives 3, 4 and 5, so smallest ends at 3. Starting at 9 is
            // enough because no digit is larger.
            for (int d = row.lengths; d > 0; d /= 10) smallest = std::min(smallest, d % 10);
            EXPECT_EQ(smallest, row.length) << id;
            EXPECT_LE(row.lengths % 10, 7) << id;
            for (const auto& w : row.words) {
                const auto u = match::DecodeUtf8(w);
                EXPECT_EQ(int(u.size()), row.length) << w;
                for (char32_t c : u) EXPECT_TRUE(pool.count(c)) << w << " in table " << id;
            }
        }
        EXPECT_EQ(match::JadidRoundJson(t),
                  match::JadidRoundJson(match::MakeJadidTable(words, rules, id)));
    }
    EXPECT_NE(match::JadidRoundJson(match::MakeJadidTable(words, rules, 1)),
              match::JadidRoundJson(match::MakeJadidTable(words, rules, 2)));
}

struct JadidGame : ::testing::Test {
    TestGame g;
    FakePeer p{1};

    void SetUp() override { g.Guest(p, "puzzle"); }
    nlohmann::ordered_json Join(FakePeer& who) {
        g.Send(who, "JoinJadid");
        return who.Last("RoundData").Json();
    }
    // A row a few seconds after the last one, as a person solves them.
    void Solve(FakePeer& who, const nlohmann::ordered_json& round, int row,
               const std::string& word) {
        // The test clock moves 3000 ms per answer, so five rows take 15 seconds, well inside the
        // 180 the round reports.
        g.now += 3000;
        nlohmann::ordered_json j;
        // The table number comes from the round passed in, which lets a test answer for another
        // table by changing a copy of the round.
        j["I"] = round["I"];
        j["R"] = row;
        j["A"] = word;
        g.Send(who, "UpdateJadid", j.dump());
    }
    void SolveAll(FakePeer& who, const nlohmann::ordered_json& round) {
        for (size_t r = 0; r < round["R"].size(); ++r)
            Solve(who, round, int(r), round["R"][r]["W"][0].get<std::string>());
    }
};

TEST_F(JadidGame, AFinishedTablePaysItsCoinsOnceAndTheNextJoinGivesTheNextTable) {
    // The balance is read before joining, so a coin paid for the join or for a single row would
    // show up below.
    const int64_t before = g.Acc(p).coin;
    auto round = Join(p);
    EXPECT_EQ(round["I"], 1);
    ASSERT_EQ(round["R"].size(), 5u);
    EXPECT_TRUE(round["K"].is_string());
    EXPECT_EQ(round["T"], 180);
    // Every row but the last: no coins yet.
    for (int r = 0; r < 4; ++r) Solve(p, round, r, round["R"][r]["W"][0].get<std::string>());
    EXPECT_EQ(p.Named("JadidRowSolved").size(), 4u);
    EXPECT_TRUE(p.Named("JadidComplete").empty());
    EXPECT_EQ(g.Acc(p).coin, before);
    // The same row again counts for nothing.
    Solve(p, round, 0, round["R"][0]["W"][0].get<std::string>());
    EXPECT_EQ(p.Named("JadidRowSolved").size(), 4u);
    // The last word of the list is sent here, where the other rows used the first, so each listed
    // word has to count and not just the first one.
    Solve(p, round, 4, round["R"][4]["W"].back().get<std::string>());
    EXPECT_EQ(p.Last("JadidComplete").Json()["Coin"], 15);
    EXPECT_EQ(g.Acc(p).coin, before + 15);
    EXPECT_EQ(p.Last("UpdateValues").Json()["coin"], before + 15);
    EXPECT_EQ(g.game.GetStore().LedgerCount(p.userId, "jadid"), 1);
    EXPECT_EQ(Join(p)["I"], 2);
}

TEST_F(JadidGame, ATableFinishedAgainFromAnotherConnectionPaysNothing) {
    FakePeer second{2};
    g.Guest(second, "puzzle");  // the same account
    ASSERT_EQ(second.userId, p.userId);
    auto one = Join(p);
    // Both connections join before either solves, so both hold table 1 and the second finish is a
    // true repeat.
    auto again = Join(second);
    ASSERT_EQ(again["I"], 1);
    const int64_t before = g.Acc(p).coin;
    SolveAll(p, one);
    SolveAll(second, again);
    EXPECT_EQ(second.Last("JadidComplete").Json()["Coin"], 0);
    EXPECT_EQ(g.Acc(p).coin, before + 15);
    EXPECT_EQ(g.game.GetStore().LedgerCount(p.userId, "jadid"), 1);
}

TEST_F(JadidGame, WrongAndMalformedRowsAreIgnored) {
    test::LogCapture log;
    nlohmann::ordered_json none;
    none["I"] = 1;
    // This round has a table number but the player has not joined, so there is no table to match
    // it with.
    Solve(p, none, 0, "سیب");  // before any table
    auto round = Join(p);
    const std::string word = round["R"][0]["W"][0].get<std::string>();
    for (const char* payload : {"", "[]", R"({"I":1,"R":0})", R"({"I":"1","R":0,"A":"x"})",
                                R"({"I":1,"R":9,"A":"x"})", R"({"I":1,"R":-1,"A":"x"})"})
        g.Send(p, "UpdateJadid", payload);
    Solve(p, round, 0, "نه");
    nlohmann::ordered_json other = round;
    other["I"] = 7;
    // The word is right for row 0, so only the table number 7 can be the reason for ignoring it.
    Solve(p, other, 0, word);
    EXPECT_TRUE(p.Named("JadidRowSolved").empty());
    // One answer before joining, six malformed payloads, one wrong word and one wrong table make
    // nine refusals, each expected in the log.
    EXPECT_GE(log.Count("UpdateJadid"), 9u);
    // The right word solves the row, in Arabic letter forms too.
    std::string arabic = word;
    // Both letter forms take two bytes in UTF-8, so replacing two bytes keeps the text valid. The
    // loop ends because the replacement is never the letter searched for.
    for (size_t at; (at = arabic.find("ی")) != std::string::npos;) arabic.replace(at, 2, "ي");
    for (size_t at; (at = arabic.find("ک")) != std::string::npos;) arabic.replace(at, 2, "ك");
    Solve(p, round, 0, arabic);
    EXPECT_EQ(p.Named("JadidRowSolved").size(), 1u);
}

TEST(RemoteConfig, TheHostsValuesAreAnsweredEvenBeforeSignIn) {
    auto s = test::ShippedSettings();
    EXPECT_EQ(s.remoteConfig["countdown30"], "0");
    EXPECT_EQ(s.remoteConfig["countdown"], "0");
    // The change has to be made before the settings are moved into the game.
    s.remoteConfig["countdown"] = "1";
    TestGame g(std::move(s));
    FakePeer p;
    // The peer is only attached and never signs in, which is the state this test is about.
    g.game.GetHub().Attach(p);
    g.Send(p, "GetRemoteConfig");
    EXPECT_EQ(nlohmann::json::parse(p.Last("RemoteConfig").payload),
              nlohmann::json::parse(R"({"countdown30":"0","countdown":"1"})"));
    auto doc = nlohmann::json::parse(R"({"remoteConfig":{"countdown":1}})");
    std::ifstream in(test::DataDir() + "/settings.json");
    auto file = nlohmann::json::parse(in);
    // The rest of the shipped settings stays as it is, so the number 1 in place of the text "1" is
    // what makes loading throw.
    file["remoteConfig"] = doc["remoteConfig"];
    EXPECT_THROW(Settings::FromJson(file), std::runtime_error) << "a value that is not a text";
}

}  // namespace
}  // namespace devserver

// Whole classic and classic-32 matches: the client, headless and driven by the
// automation driver, against the reference server on a free loopback port.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support.h"

namespace {

using namespace e2e;

struct Match {
    std::string menuButton, manager;
    bool classic32;
};

// One round: pick a letter (ignored unless it is the player's turn), buy a hint,
// type on the keyboard, move on, and wait for the round's scoreboard.
std::string Script(const Match& m) {
    std::string s;
    auto line = [&](const std::string& l) { s += l + "\n"; };
    const std::string play = "\"Canvas/Tabs/Panel Home/" + m.menuButton + "/Play\"";
    line("until " + play + " 30");
    line("wait 3.5");  // the menu redraws its counters every 3 s
    line("text \"Canvas/Header/Coins/Value\"");
    line("tap " + play);
    line("until \"Canvas/Panel Find\" 15");
    line("scene");
    for (int r = 0; r < 4; ++r) {
        line("until \"Canvas/Panel Select Letter\" 30");
        line("call @" + m.manager + " SpecifyLetter 0");
        line("wait 0.5");
        // The letter choice covers the keys until the round's clock starts.
        line("gone \"Canvas/Panel Select Letter\" 30");
        line("call @" + m.manager + " UseHint");
        for (int k : {0, 5, 11})
            line("tap \"Canvas/Panel Game/Keyboard/Keyboard 30/Key " + std::to_string(k) + "\"");
        line("tap \"Canvas/Panel Game/Actions/Down\"");
        line("tap \"Canvas/Panel Game/Keyboard/Keyboard 30/Key 3\"");
        line("tap \"Canvas/Panel Game/Actions/Down\"");
        line("text \"Canvas/Panel Game/Answers/Inputs/Row 0/Input 0/Tag/Caption\"");
        line("until \"Canvas/Panel Scores\" 30");
        line("text \"Canvas/Panel Scores/Card/Table/Rows/Row 7/Cell 1\"");
    }
    line("until \"Canvas/Panel End Level\" 30");
    line("text \"Canvas/Panel End Level/Card/Rank\"");
    line("text \"Canvas/Panel End Level/Card/Score Box/Value\"");
    line("text \"Canvas/Panel End Level/Card/Coin Box/Value\"");
    line("tap \"Canvas/Panel End Level/Card/Back\"");
    line("until " + play + " 30");
    line("wait 3.5");  // the menu redraws its counters every 3 s
    line("scene");
    line("text \"Canvas/Header/Coins/Value\"");
    line("quit");
    return s;
}

// The answers the driver printed, one per command, without the log lines.

void PlayWholeMatch(const Match& m, int seed) {
    const fs::path data = fs::temp_directory_path() / ("classic_e2e_" + std::to_string(::getpid()) +
                                                       "_" + std::to_string(seed));
    fs::create_directories(data);
    Devserver server({"--db", ":memory:", "--fast", "--seed", std::to_string(seed)});
    const fs::path script = data / "drive.txt";
    std::ofstream(script) << Script(m);
    Child client(ClientArgv(server.Address(), data, script.string()));
    ASSERT_EQ(client.Finish(150), 0) << client.text;
    const auto a = Answers(client.text);
    for (auto& x : a) EXPECT_FALSE(x.starts_with("error:")) << x << "\n" << client.text;
    // until, wait, text coins, tap, until, scene, then 4 rounds of 14, then the end.
    ASSERT_EQ(a.size(), 6u + 4 * 14 + 10) << client.text;
    const int coinsBefore = Digits(a[2]);
    EXPECT_EQ(a[5], m.classic32 ? "EsmFamil32Mode 4" : "EsmFamilMode 3");
    std::vector<int> totals;
    for (int r = 0; r < 4; ++r) {
        const std::string caption = a[6 + r * 14 + 11];
        EXPECT_FALSE(caption.empty()) << "round " << r << " has captions from the server";
        // The totals cell: one number, or the first round's above the second's.
        const std::string total = a[6 + r * 14 + 13];
        EXPECT_TRUE(std::regex_match(total, std::regex(r == 1 ? "[0-9]+\\\\n[0-9]+" : "[0-9]+")))
            << "round " << r << ": " << total;
        totals.push_back(
            Digits(total.substr(total.rfind('n') == std::string::npos ? 0 : total.rfind('n') + 1)));
    }
    for (int r = 1; r < 4; ++r) EXPECT_GE(totals[r], totals[r - 1]) << "running totals";
    const std::size_t e = 6 + 4 * 14;
    const std::string rank = a[e + 1];
    EXPECT_TRUE(rank == "اول" || rank == "دوم" || rank == "سوم" || rank == "چهارم") << rank;
    ASSERT_TRUE(a[e + 2].starts_with("+")) << a[e + 2];
    ASSERT_TRUE(a[e + 3].starts_with("+")) << a[e + 3];
    EXPECT_EQ(Digits(a[e + 2]), totals[3]) << "the match's points are the running total";
    const int won = Digits(a[e + 3]);
    EXPECT_EQ(a[e + 7], "Menu 2");
    const int coinsAfter = Digits(a[e + 8]);
    // The reference server pays every place of a sheet with points, and nothing for a
    // sheet without any; the bots' answers decide the place.
    if (totals[3] > 0) {
        EXPECT_GT(won, 0) << "every place with points wins coins on the reference server";
    } else {
        EXPECT_EQ(won, 0) << "a sheet without points earns nothing";
    }
    // One hint a round at the server's price (20 in devserver/data/settings.json), paid
    // when there was a letter to reveal; the match's coins on top.
    bool explained = false;
    for (int hints = 0; hints <= 4; ++hints)
        explained |= coinsAfter == coinsBefore - 20 * hints + won;
    EXPECT_TRUE(explained) << coinsBefore << " -> " << coinsAfter << ", won " << won;
    std::error_code ec;
    fs::remove_all(data, ec);
}

TEST(ClassicMatchEndToEnd, WholeClassicMatchFromMenuBackToMenu) {
    PlayWholeMatch({"Mode Classic", "NostalojiModeManager", false}, 11);
}

TEST(ClassicMatchEndToEnd, WholeClassic32MatchFromMenuBackToMenu) {
    PlayWholeMatch({"Mode Classic 32", "Nostaloji32ModeManager", true}, 12);
}

}  // namespace

// The client binary, headless and driven line by line, against the reference
// server on a free loopback port: start to the menu with the profile the server
// sent, the restart after the server went away (at the menu and in a match), and a
// classic match typed with words of the server's lists that repeat letters.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Support.h"

namespace {

using namespace e2e;

struct StartupE2E : ::testing::Test {
    int port = 0;  // the server's, kept across its restarts
    std::unique_ptr<Devserver> server;
    std::unique_ptr<Child> client;
    fs::path dataDir;
    std::string serverData = SOURCE_ROOT "/devserver/data";

    void SetUp() override {
        dataDir = fs::temp_directory_path() / ("e2e-startup-" + std::to_string(::getpid()));
        fs::remove_all(dataDir);
        StartServer();
    }
    void TearDown() override {
        if (client) client->Stop();
        StopServer();
        fs::remove_all(dataDir);
    }
    void StartServer() {
        server = std::make_unique<Devserver>(
            std::vector<std::string>{"--db", ":memory:", "--fast", "--seed", "7", "--data",
                                     serverData},
            port);
        port = server->port;
    }
    void StopServer() {
        if (server) server->Stop();
    }
    // The server runs on the real clock; so does the client: with --fast a wait of 30 s of
    // game time can pass before a loaded machine has answered the sign-in.
    void StartClient(const std::vector<std::string>& extra = {}) {
        client = std::make_unique<Child>(
            ClientArgv("127.0.0.1:" + std::to_string(port), dataDir, "-", extra),
            Child::Options{.input = true, .errors = false});
    }
    // A settings file with these members, as the client's --config.
    std::vector<std::string> Settings(const std::string& members) {
        fs::create_directories(dataDir);
        const fs::path file = dataDir / "settings.json";
        std::ofstream(file) << "{" << members << "}";
        return {"--config", file.string()};
    }
    // The panel after a server that stays away, without the 20 s of tries.
    std::vector<std::string> ShortGiveUp() { return Settings("\"reconnectGiveUpSeconds\": 3"); }
    std::string Ask(const std::string& line) { return client->Ask(line); }
};

TEST_F(StartupE2E, ANewPlayerLandsInTheMenuWithTheGuestProfileTheServerSent) {
    StartClient();
    EXPECT_EQ(Ask("until Canvas/Tabs 30"), "");
    EXPECT_EQ(Ask("scene"), "Menu 2");
    Ask("wait 0.5");
    EXPECT_EQ(Ask("text Canvas/Header/NickName").rfind("مهمان", 0), 0u);
    EXPECT_EQ(Ask("text Canvas/Header/Coins/Value"), "300");  // startCoins of the server's data
    EXPECT_NE(Ask("text Canvas/Tabs/Panel Home/Online/Text").find("آنلاین"), std::string::npos);
    Ask("quit");
}

// The idle menu sleeps between its timers (the once-a-second clocks) instead of ticking
// at 60 Hz, and draws nothing while nothing changes.
TEST_F(StartupE2E, AnIdleMenuSleepsBetweenItsTimersAndDrawsNothing) {
    StartClient();
    ASSERT_EQ(Ask("until Canvas/Tabs 30"), "");
    Ask("wait 1.5");  // the menu's first answers and coin animations settle
    const std::regex counts("frames (\\d+) presented (\\d+)");
    std::smatch before, after;
    const std::string a = Ask("frames");
    Ask("wait 3");
    const std::string b = Ask("frames");
    ASSERT_TRUE(std::regex_match(a, before, counts)) << a;
    ASSERT_TRUE(std::regex_match(b, after, counts)) << b;
    const long frames = std::stol(after[1]) - std::stol(before[1]);
    const long drawn = std::stol(after[2]) - std::stol(before[2]);
    EXPECT_LT(frames, 60) << "3 s at 60 Hz would be 180 frames";
    EXPECT_EQ(drawn, 0);
    Ask("quit");
}

// Killed at the menu and back on the same port 3 s later: the client finds it by itself
// and is signed in at the menu again, no tap and no panel.
TEST_F(StartupE2E, AServerBackAfterThreeSecondsFindsTheClientSignedInAtTheMenu) {
    StartClient();
    ASSERT_EQ(Ask("until Canvas/Tabs 30"), "");
    const std::string nick = Ask("text Canvas/Header/NickName");
    StopServer();
    EXPECT_EQ(Ask("until \"Connection/Strip Reconnecting\" 10"), "");
    Ask("wait 3");
    EXPECT_EQ(Ask("gone \"Connection/Panel Disconnected\" 0"), "");
    StartServer();
    EXPECT_TRUE(server->ReadUntil("signed in again", 15)) << server->text;
    EXPECT_EQ(Ask("gone \"Connection/Strip Reconnecting\" 10"), "");
    EXPECT_EQ(Ask("gone \"Connection/Panel Disconnected\" 0"), "");
    EXPECT_EQ(Ask("gone \"Connection/Panel No Internet\" 0"), "");
    EXPECT_EQ(Ask("scene"), "Menu 2");
    EXPECT_EQ(Ask("text Canvas/Header/NickName"), nick);
    Ask("quit");
}

// The idle close says why, and one touch brings the link back, signed in, at the menu.
TEST_F(StartupE2E, TheIdleCloseSaysSoAndOneTouchBringsTheMenuBack) {
    StartClient(Settings("\"idleDisconnectSeconds\": 4"));
    ASSERT_EQ(Ask("until Canvas/Tabs 30"), "");
    EXPECT_EQ(Ask("until \"Connection/Panel Idle\" 15"), "");
    EXPECT_EQ(Ask("gone \"Connection/Panel Disconnected\" 0"), "");
    EXPECT_EQ(Ask("tap \"Connection/Panel Idle\""), "");
    EXPECT_EQ(Ask("gone \"Connection/Panel Idle\" 0"), "");
    EXPECT_TRUE(server->ReadUntil("signed in again", 15)) << server->text;
    EXPECT_EQ(Ask("gone \"Connection/Strip Reconnecting\" 10"), "");
    EXPECT_EQ(Ask("scene"), "Menu 2");
    Ask("quit");
}

TEST_F(StartupE2E, ServerGoingAwayShowsTheDisconnectedPanelAndRestartSignsInAgain) {
    StartClient(ShortGiveUp());
    ASSERT_EQ(Ask("until Canvas/Tabs 30"), "");
    StopServer();
    EXPECT_EQ(Ask("until \"Connection/Panel Disconnected\" 30"), "");
    StartServer();
    EXPECT_EQ(Ask("tap Connection/Panel Disconnected/Card/Restart"), "");
    EXPECT_EQ(Ask("until Canvas/Load Bar 30"), "");
    EXPECT_EQ(Ask("until Canvas/Tabs 30"), "");
    EXPECT_EQ(Ask("scene"), "Menu 2");
    Ask("quit");
}

TEST_F(StartupE2E, NoServerAtStartShowsNoInternetAndItsRestartWorksOnceItIsUp) {
    StopServer();
    StartClient();
    EXPECT_EQ(Ask("until \"Connection/Panel No Internet\" 30"), "");
    StartServer();
    EXPECT_EQ(Ask("tap Connection/Panel No Internet/Card/Restart"), "");
    EXPECT_EQ(Ask("until Canvas/Tabs 30"), "");
    Ask("quit");
}

TEST_F(StartupE2E, ServerGoingAwayInAMatchShowsThePanelAndRestartReachesTheMenu) {
    StartClient(ShortGiveUp());
    ASSERT_EQ(Ask("until \"Canvas/Tabs/Panel Home/Mode Classic/Play\" 30"), "");
    ASSERT_EQ(Ask("tap \"Canvas/Tabs/Panel Home/Mode Classic/Play\""), "");
    ASSERT_EQ(Ask("until \"Canvas/Panel Select Letter\" 30"), "");
    EXPECT_EQ(Ask("scene"), "EsmFamilMode 3");
    StopServer();
    EXPECT_EQ(Ask("until \"Connection/Panel Disconnected\" 30"), "");
    StartServer();
    EXPECT_EQ(Ask("tap Connection/Panel Disconnected/Card/Restart"), "");
    EXPECT_EQ(Ask("until Canvas/Tabs 30"), "");
    EXPECT_EQ(Ask("scene"), "Menu 2");
    Ask("quit");
}

// Every answer of a whole classic match is a word of the server's own lists in which a
// letter repeats ("مهرداد", "ایران"): each field takes it from the on-screen keys and
// the server scores it. The server's data is copied with the letters offered narrowed to
// those whose every category has such a word, and with rounds long enough to type seven.
struct RepeatedLetters : StartupE2E {
    std::map<std::string, std::vector<std::u32string>> lists;  // caption -> words
    fs::path copy;

    static std::u32string U32(const std::string& s) {
        std::u32string out;
        for (std::size_t i = 0; i < s.size();) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
            for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
            out.push_back(cp);
            i += static_cast<std::size_t>(n);
        }
        return out;
    }
    static std::string U8(const std::u32string& s) {
        std::string out;
        for (char32_t c : s) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }
    static bool Repeats(const std::u32string& w) {
        return std::set<char32_t>(w.begin(), w.end()).size() < w.size();
    }

    void SetUp() override {
        copy = fs::temp_directory_path() / ("e2e-repeat-data-" + std::to_string(::getpid()));
        fs::remove_all(copy);
        fs::copy(SOURCE_ROOT "/devserver/data", copy, fs::copy_options::recursive);
        nlohmann::json m = nlohmann::json::parse(std::ifstream(copy / "matches.json"));
        for (auto& c : m["categories"]) {
            std::ifstream in(copy / "words" / c["file"].get<std::string>());
            std::string line;
            while (std::getline(in, line)) {
                const std::u32string w = U32(line);
                if (w.empty() || line[0] == '#') continue;
                if (w.find(U' ') != std::u32string::npos || w.find(U'\u200c') != w.npos) continue;
                if (Repeats(w) && w.size() <= 15) lists[c["caption"]].push_back(w);
            }
        }
        auto has = [&](const std::string& caption, char32_t l) {
            for (auto& w : lists[caption])
                if (w[0] == l) return true;
            return false;
        };
        // A category drawn now and then (not asked for every letter) that lacks such a word
        // for an offered letter is left out, while seven categories remain for a round.
        const std::u32string offered = U32(m["letters"].get<std::string>());
        for (char32_t l : offered) {
            std::vector<std::string> blockers;
            bool fixable = true;
            for (auto& c : m["categories"])
                if (!has(c["caption"], l)) {
                    blockers.push_back(c["caption"]);
                    fixable &= !c.value("everyLetter", false);
                }
            if (blockers.empty() || !fixable || m["categories"].size() - blockers.size() < 7)
                continue;
            nlohmann::json kept = nlohmann::json::array();
            for (auto& c : m["categories"])
                if (std::find(blockers.begin(), blockers.end(), c["caption"]) == blockers.end())
                    kept.push_back(c);
            m["categories"] = kept;
        }
        std::u32string letters;
        for (char32_t l : offered) {
            bool everywhere = true;
            for (auto& c : m["categories"]) everywhere &= has(c["caption"], l);
            if (everywhere) letters.push_back(l);
        }
        // Four rounds of four offered letters, none offered twice: seven letters at least.
        ASSERT_GE(letters.size(), 7u) << "the lists give too few letters for four rounds";
        m["letters"] = U8(letters);
        m["fastTiming"]["roundSeconds"] = 60;
        m["fastTiming"]["chooseSeconds"] = 3;
        m["fastTiming"]["scoreboardPauseMs"] = 3000;  // time to read the table
        std::ofstream(copy / "matches.json") << m.dump(1);
        serverData = copy.string();
        StartupE2E::SetUp();
    }
    void TearDown() override {
        StartupE2E::TearDown();
        fs::remove_all(copy);
    }
};

TEST_F(RepeatedLetters, AWholeClassicMatchOfRepeatedLetterWordsIsTypedAndScored) {
    StartClient();
    const std::string kb = "Canvas/Panel Game/Keyboard/Keyboard 30/Key ";
    const std::string rows = "Canvas/Panel Game/Answers/Inputs/Row ";
    ASSERT_EQ(Ask("until \"Canvas/Tabs/Panel Home/Mode Classic/Play\" 30"), "");
    ASSERT_EQ(Ask("tap \"Canvas/Tabs/Panel Home/Mode Classic/Play\""), "");
    int typed = 0;
    std::string lastLetter;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // A new round: its data has set the clock and a letter never offered before. The
        // letter choice itself may come and go between two polls when a bot chooses.
        const std::string firstCell = rows + "0/Input 0/Cells/Cell 0/Text";
        std::string digit, letter;
        for (int i = 0; i < 600 && (digit.empty() || letter == lastLetter); ++i) {
            Ask("call @NostalojiModeManager SpecifyLetter 0");  // heard only on the player's turn
            Ask("wait 0.05");
            digit = Ask("text \"Canvas/Panel Game/Header/Clock/Digit 0\"");
            letter = Ask("text \"" + firstCell + "\"");
        }
        ASSERT_FALSE(digit.empty());
        ASSERT_NE(letter, lastLetter);
        lastLetter = letter;
        // The round's words come before its clock starts; the letter choice covers the keys
        // until then.
        ASSERT_EQ(Ask("gone \"Canvas/Panel Select Letter\" 30"), "");
        std::map<std::u32string, int> keyOf;
        for (int k = 31; k >= 0; --k) {
            const std::u32string label = U32(Ask("text \"" + kb + std::to_string(k) + "/Text\""));
            if (label.size() == 1) keyOf[label] = k;
        }
        std::vector<std::u32string> words;
        for (int f = 0; f < 7; ++f) {
            const std::string row = rows + std::to_string(f) + "/Input " + std::to_string(f);
            const std::string caption = Ask("text \"" + row + "/Tag/Caption\"");
            const std::u32string first = U32(Ask("text \"" + row + "/Cells/Cell 0/Text\""));
            ASSERT_EQ(first.size(), 1u) << caption;
            std::u32string pick;
            for (auto& w : lists[caption]) {
                if (w[0] != first[0]) continue;
                bool keys = true;
                for (std::size_t i = 1; i < w.size(); ++i) keys &= keyOf.count(w.substr(i, 1)) > 0;
                if (keys) {
                    pick = w;
                    break;
                }
            }
            if (pick.empty()) {
                std::string dump;
                for (int g = 0; g < 7; ++g)
                    dump += Ask("text \"" + rows + std::to_string(g) + "/Input " +
                                std::to_string(g) + "/Cells/Cell 0/Text\"") +
                            "|";
                dump += Ask("text \"Canvas/Panel Game/Header/Clock/Digit 0\"") +
                        Ask("text \"Canvas/Panel Game/Header/Clock/Digit 1\"");
                ADD_FAILURE() << dump << "\n" << client->text;
            }
            ASSERT_FALSE(pick.empty()) << caption << " [" << U8(first) << "] U+" << std::hex
                                       << static_cast<unsigned>(first[0]);
            if (f > 0) Ask("tap \"Canvas/Panel Game/Actions/Down\"");
            for (std::size_t i = 1; i < pick.size(); ++i)
                ASSERT_EQ(Ask("tap \"" + kb + std::to_string(keyOf[pick.substr(i, 1)]) + "\""), "");
            words.push_back(pick);
        }
        Ask("call @NostalojiModeManager RequestStop");
        ASSERT_EQ(Ask("until \"Canvas/Panel Scores\" 70"), "");
        for (int f = 0; f < 7; ++f) {
            const std::string cell = Ask("text \"Canvas/Panel Scores/Card/Table/Rows/Row " +
                                         std::to_string(f) + "/Cell 1\"");
            std::smatch m;
            ASSERT_TRUE(std::regex_match(cell, m, std::regex("(.*) ([0-9]+)"))) << cell;
            EXPECT_EQ(m[1].str(), U8(words[f])) << "the field held the whole word";
            EXPECT_GE(std::stoi(m[2].str()), 5) << U8(words[f]) << " is on the server's list";
            std::printf("round %d field %d: %s %s\n", round, f, U8(words[f]).c_str(),
                        m[2].str().c_str());
            ++typed;
        }
    }
    EXPECT_EQ(typed, 28);
    ASSERT_EQ(Ask("until \"Canvas/Panel End Level\" 30"), "");
    ASSERT_EQ(Ask("tap \"Canvas/Panel End Level/Card/Back\""), "");
    EXPECT_EQ(Ask("until \"Canvas/Tabs/Panel Home/Mode Classic/Play\" 30"), "");
    Ask("quit");
}

}  // namespace

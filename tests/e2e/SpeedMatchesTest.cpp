// Whole speed and mode-B matches: the client, driven line by line through the
// automation driver, against the reference server on a free loopback port. The test
// plays as a player who knows the word lists: it reads each field's caption, length,
// first and given letters and the keyboard from the screen, finds a word that fits in
// the server's list for that category, and taps its letters.
// With E2E_SHOTS=DIR (and a display) the client runs in a window and takes screenshots.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Support.h"
#include "input/Utf16.h"

namespace {

using namespace e2e;
using UI::Input::ToUtf16;
using UI::Input::ToUtf8;

// What a field shows: caption, cells (text, locked), as read from the object tree.
struct Field {
    std::string caption;
    // Each cell keeps its text as UTF-16 and whether it is locked. A locked cell constrains which
    // word fits and gets no tap, while an open one has to be typed.
    std::vector<std::pair<std::u16string, bool>> cells;
};

// Asks the driver for the field's subtree once and picks the caption and cells out of the dump
// with regular expressions. If nothing matches, the caption and cells stay empty, and Solve then
// returns false without tapping.
Field ReadField(Child& c, int f) {
    Field out;
    const std::string tree =
        c.Ask("tree \"Canvas/Panel Game/Answers/Input " + std::to_string(f) + "\"");
    std::smatch m;
    if (std::regex_search(tree, m, std::regex("Caption \"([^\"]*)\""))) out.caption = m[1];
    // The image number sits on the button's own line and the text on the line below, so the
    // pattern spans both. Group 1 is the image, which marks the cell locked when it is 1001, and
    // group 2 is the text.
    std::regex cell("Cell [0-9]+ \\[button\\][^\\n]*\\[image:([0-9]+)\\]\\n\\s*Text \"([^\"]*)\"");
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), cell);
         it != std::sregex_iterator(); ++it)
        out.cells.push_back({ToUtf16((*it)[2].str()), (*it)[1].str() == "1001"});
    return out;
}

// Returns the key labels in the order the tree lists them. Solve uses a label's position in this
// vector as the number in the key's path, so the order must stay that of Key 0, Key 1 and so on.
std::vector<std::u16string> Keyboard(Child& c) {
    const std::string tree = c.Ask("tree \"Canvas/Panel Game/Keyboard/Keyboard 30\"");
    std::vector<std::u16string> keys;
    std::regex key("Key ([0-9]+)[^\\n]*\\n\\s*Text \"([^\"]*)\"");
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), key);
         it != std::sregex_iterator(); ++it)
        keys.push_back(ToUtf16((*it)[2].str()));
    return keys;
}

// The server's word lists by caption.
std::map<std::string, std::vector<std::u16string>> WordLists(const fs::path& data) {
    std::ifstream in(data / "matches.json");
    const auto j = nlohmann::json::parse(in);
    std::map<std::string, std::vector<std::u16string>> lists;
    // Each category names its own word file, one word a line. Captions are the map's keys because
    // a caption is all that the screen tells about a field's category.
    for (const auto& c : j["categories"]) {
        std::ifstream words(data / "words" / c["file"].get<std::string>());
        std::string w;
        while (std::getline(words, w))
            if (!w.empty()) lists[c["caption"].get<std::string>()].push_back(ToUtf16(w));
    }
    return lists;
}

// Types a listed word into field f when one fits; true when its letters were typed.
bool Solve(Child& c, int f, const std::vector<std::u16string>& keys,
           const std::map<std::string, std::vector<std::u16string>>& lists) {
    const Field field = ReadField(c, f);
    auto list = lists.find(field.caption);
    if (list == lists.end() || field.cells.empty()) return false;
    for (const auto& w : list->second) {
        // The number of cells gives the word's length in UTF-16 units, so a shorter or longer word
        // can never fill the field.
        if (w.size() != field.cells.size()) continue;
        bool fits = true;
        for (std::size_t i = 0; i < w.size() && fits; ++i)
            if (field.cells[i].second) fits = field.cells[i].first == std::u16string(1, w[i]);
        std::vector<int> taps;
        // Keys already taken by this word. A key serves one letter only, so a repeated letter
        // needs a second key with the same label. For ABCB with A and C locked and the keys B, D,
        // B, the taps are 0 and 2; with a single B the word is passed over.
        std::set<int> used;
        // Starts at cell 1: the first letter is never tapped, only compared above when cell 0 is
        // locked.
        for (std::size_t i = 1; i < w.size() && fits; ++i) {
            if (field.cells[i].second) continue;
            int k = -1;
            for (int j = 0; j < static_cast<int>(keys.size()) && k < 0; ++j)
                if (!used.count(j) && keys[j] == std::u16string(1, w[i])) k = j;
            // A missing letter ends the scan. The -1 still goes into both containers, but the word
            // is skipped below before any tap is sent.
            if (k < 0) fits = false;
            used.insert(k);
            taps.push_back(k);
        }
        if (!fits) continue;
        // The field's first cell is tapped before the letters. The driver answers a successful tap
        // with an empty line, so any other answer clears the flag; the remaining taps are still
        // sent.
        bool landed =
            c.Ask("tap \"Canvas/Panel Game/Answers/Input " + std::to_string(f) + "/Cells/Cell 0\"")
                .empty();
        for (int k : taps)
            landed &= c.Ask("tap \"Canvas/Panel Game/Keyboard/Keyboard 30/Key " +
                            std::to_string(k) + "\"")
                          .empty();
        EXPECT_TRUE(landed) << "every tap of field " << f << " reached its key";
        return landed;
    }
    return false;
}

struct Game {
    fs::path data, dir, shots;
    std::unique_ptr<Devserver> server;
    std::unique_ptr<Child> client;

    // `prefs`: the client's preferences file before it starts, when given.
    explicit Game(int seed, const std::string& prefs = {}) {
        const fs::path src = fs::path(SOURCE_ROOT) / "devserver" / "data";
        dir = fs::temp_directory_path() /
              ("speed_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(seed));
        data = dir / "data";
        fs::create_directories(dir);
        fs::copy(src, data, fs::copy_options::recursive);
        // Short timers, but a round long enough for a driver to type five words.
        std::ifstream in(data / "matches.json");
        auto j = nlohmann::json::parse(in);
        in.close();
        j["fastTiming"]["roundSeconds"] = 15;
        // The client's own gate is what the mode-B test crosses: the server's wants five
        // mode-A wins of today in its records, which a fresh guest has not.
        j["modeB"]["winsToOpen"] = 0;
        std::ofstream(data / "matches.json") << j.dump(1);
        server = std::make_unique<Devserver>(std::vector<std::string>{
            "--db", ":memory:", "--fast", "--seed", std::to_string(seed), "--data", data.string()});
        if (!prefs.empty()) {
            fs::create_directories(dir / "client");
            std::ofstream(dir / "client" / "prefs.json") << prefs;
        }
        const char* s = std::getenv("E2E_SHOTS");
        const bool window = s && std::getenv("DISPLAY");
        if (window) {
            shots = s;
            fs::create_directories(shots);
        }
        client =
            std::make_unique<Child>(ClientArgv(server->Address(), dir / "client", "-", {}, !window),
                                    Child::Options{.input = true});
    }
    ~Game() {
        if (client) client->Ask("quit", 5);
        client.reset();
        server.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void Shot(const std::string& name) {
        if (!shots.empty()) client->Ask("shot " + (shots / (name + ".png")).string());
    }
    std::string Cmd(const std::string& line) {
        std::string a = client->Ask(line);
        EXPECT_FALSE(a.starts_with("error:")) << line << ": " << a << "\n" << client->text;
        return a;
    }
    int MenuCoins() {
        Cmd("until \"Canvas/Tabs/Panel Home/Mode Speed/Play\" 30");
        Cmd("wait 3.5");  // the menu redraws its counters every 3 s
        return Digits(Cmd("text \"Canvas/Header/Coins/Value\""));
    }
    // Solves every field it can; the number of fields typed.
    int PlayRound(const std::string& shot) {
        Cmd("until \"Canvas/Panel Game/Answers/Input 0/Cells/Cell 0\" 30");
        const auto keys = Keyboard(*client);
        const auto lists = WordLists(data);
        int typed = 0;
        // At a person's pace (the fast server's: 0.1 s to the first word, 20 ms between
        // words); the server scores no quicker answers.
        Cmd("wait 0.3");
        for (int f = 0; f < 5; ++f) {
            if (f > 0) Cmd("wait 0.05");
            typed += Solve(*client, f, keys, lists);
            if (f == 2) Shot(shot);
        }
        return typed;
    }
};

TEST(SpeedMatchEndToEnd, WholeSpeedMatchFromMenuBackToMenu) {
    Game g(21);
    const int before = g.MenuCoins();
    g.Cmd("tap \"Canvas/Tabs/Panel Home/Mode Speed/Play\"");
    g.Cmd("until \"Canvas/Panel Find\" 15");
    EXPECT_EQ(g.Cmd("scene"), "SpeedMode 5");
    EXPECT_EQ(g.PlayRound("speed_answers"), 5);
    g.Cmd("until \"Canvas/Panel Scores\" 40");
    g.Shot("speed_scores");
    const int total = Digits(g.Cmd("text \"Canvas/Panel Scores/Card/Rows/Row 5/Cell 1\""));
    EXPECT_EQ(total, 50) << "ten points for each of the five rows the server accepted";
    g.Cmd("tap \"Canvas/Panel Scores/Card/Show Result\"");
    g.Cmd("until \"Canvas/Panel End Level\" 10");
    g.Cmd("wait 0.5");
    g.Shot("speed_end");
    const std::string rank = g.Cmd("text \"Canvas/Panel End Level/Card/Rank\"");
    EXPECT_TRUE(rank == "دمت گرررم، ترکوندی" || rank == "دفعه بعدی حتما میبری") << rank;
    EXPECT_EQ(g.Cmd("text \"Canvas/Panel End Level/Card/Score Box/Value\""), "+50");
    // Read before Back leaves the panel. Any of three prizes is accepted, and the one shown must
    // then appear in the menu: 300 coins before and a prize of 10 must give 310.
    const int won = Digits(g.Cmd("text \"Canvas/Panel End Level/Card/Coin Box/Value\""));
    EXPECT_TRUE(won == 20 || won == 10 || won == 5) << won;
    g.Cmd("tap \"Canvas/Panel End Level/Card/Back\"");
    const int after = g.MenuCoins();
    EXPECT_EQ(g.Cmd("scene"), "Menu 2");
    EXPECT_EQ(after, before + won) << "the server's coins reach the menu";
}

TEST(SpeedMatchEndToEnd, WholeModeBMatchFromMenuBackToMenu) {
    // Mode B opens from the league sheet after five mode-A wins today.
    Game g(22, R"({"modeA":5})");
    const int before = g.MenuCoins();
    g.Cmd("tap \"Canvas/Tabs/Panel Home/League Entry/League\"");
    g.Cmd("until \"League/Sheet/Card/Mode B/Play\" 5");
    g.Cmd("tap \"League/Sheet/Card/Mode B/Play\"");
    g.Cmd("until \"Canvas/Panel Game/Header/Clock\" 15");
    EXPECT_EQ(g.Cmd("scene"), "BMode 6");
    // All five fields must be typed here, since the rank, score and coins checked below are those
    // of a full sheet.
    EXPECT_EQ(g.PlayRound("b_answers"), 5);
    g.Cmd("until \"Canvas/Panel End Level\" 40");
    g.Cmd("wait 0.5");
    g.Shot("b_end");
    const std::string page = "Canvas/Panel End Level/Card/";
    EXPECT_EQ(g.Cmd("text \"" + page + "Score Page/Rank\""), "ایول، همش رو جواب دادی");
    EXPECT_EQ(g.Cmd("text \"" + page + "Score Page/Score Box/Value\""), "+75");
    EXPECT_EQ(g.Cmd("text \"" + page + "Score Page/Coin Box/Value\""), "+30");
    g.Cmd("tap \"" + page + "Score Page/Right Words\"");
    g.Cmd("wait 1");
    g.Shot("b_right_words");
    EXPECT_FALSE(g.Cmd("text \"" + page + "Answers Page/Row 0/Word\"").empty());
    // The word Solve picks depends on the round, so the two pages are compared with each other
    // instead of with a fixed word.
    EXPECT_EQ(g.Cmd("text \"" + page + "Answers Page/Row 0/Yours\""),
              g.Cmd("text \"" + page + "Score Page/Row 0/Cell 2\""));
    g.Cmd("tap \"" + page + "Answers Page/Back To Score\"");
    g.Cmd("wait 1");
    g.Cmd("tap \"" + page + "Score Page/Back\"");
    const int after = g.MenuCoins();
    EXPECT_EQ(g.Cmd("scene"), "Menu 2");
    EXPECT_EQ(after, before + 30) << "a full sheet: 4 coins a row and 10 more";
}

}  // namespace

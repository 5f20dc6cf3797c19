// The league and the word puzzle end to end: the client, headless and driven by the
// automation driver, against the reference server (--fast --seed) on a free port.
#include <nlohmann/json.hpp>

#include "Support.h"

namespace {

using namespace e2e;

struct Session {
    fs::path data;
    std::unique_ptr<Devserver> server;
    std::string port;

    explicit Session(const std::string& name, int seed) {
        data =
            fs::temp_directory_path() / ("league_e2e_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        server = std::make_unique<Devserver>(std::vector<std::string>{
            "--db", (data / "server.db").string(), "--fast", "--seed", std::to_string(seed)});
        port = std::to_string(server->port);
    }
    ~Session() {
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    // Runs the client on `script` to its end; its answers, one per command.
    std::vector<std::string> Client(const std::string& script, std::string* out = nullptr) {
        const fs::path file = data / "drive.txt";
        std::ofstream(file) << script;
        Child client(ClientArgv("127.0.0.1:" + port, data / "client", file.string()));
        EXPECT_EQ(client.Finish(120), 0) << client.text;
        if (out) *out = client.text;
        auto a = Answers(client.text);
        for (auto& x : a) EXPECT_FALSE(x.starts_with("error:")) << x << "\n" << client.text;
        return a;
    }
};

const std::string kEntry = "\"Canvas/Tabs/Panel Home/League Entry/League\"";
const std::string kJadid = "\"Canvas/Tabs/Panel Home/League Entry/Jadid\"";
const std::string kCoins = "text \"Canvas/Header/Coins/Value\"\n";

// From the menu to the league sheet; the entry opens once the remote values came.
std::string ToLeague() {
    return "until " + kEntry + " 30\nwait 3.5\n" + kCoins + "tap " + kEntry +
           "\nuntil \"League/Sheet/Card/Mode B/Play\" 5\n";
}

TEST(LeagueEndToEnd, AWholeModeAMatchFromTheLeagueBackToTheMenu) {
    Session run("modea", 21);
    std::string s = ToLeague();
    s += "tap \"League/Sheet/Card/Mode A/Play\"\n";
    s += "until \"Canvas/Panel Find\" 15\nscene\n";
    // A few picks while the two-second round of the fast server runs.
    s += "wait 0.3\n";
    for (int k : {0, 1, 2, 3})
        s += "tap \"Canvas/Panel Game/Keyboard/Keyboard 30/Key " + std::to_string(k) + "\"\n";
    s += "until \"Canvas/Panel End Level\" 30\n";
    s += "text \"Canvas/Panel End Level/Card/Score Page/Rank\"\n";
    s += "text \"Canvas/Panel End Level/Card/Score Page/Score Box/Value\"\n";
    s += "text \"Canvas/Panel End Level/Card/Score Page/Coin Box/Value\"\n";
    s += "wait 0.6\n";  // the panel pops in; a press and release on a moving button is no tap
    s += "tap \"Canvas/Panel End Level/Card/Score Page/Back\"\n";
    s += "until " + kEntry + " 30\nwait 3.5\nscene\n" + kCoins + "quit\n";
    const auto a = run.Client(s);
    // until, wait, coins, tap, until, tap, until, scene, wait, 4 taps, until, 3 texts,
    // wait, tap, until, wait, scene, coins, quit.
    ASSERT_EQ(a.size(), 24u);
    const int before = Digits(a[2]);
    EXPECT_EQ(a[7], "AMode 7");
    const std::string rank = a[14];
    EXPECT_TRUE(rank == "دمت گرررم، خوب بود" || rank == "دفعه بعدی حتما میبری") << rank;
    ASSERT_TRUE(a[15].starts_with("+")) << a[15];
    ASSERT_TRUE(a[16].starts_with("+")) << a[16];
    const int won = Digits(a[16]);
    EXPECT_TRUE(won == 20 || won == 10 || won == 5) << won;
    EXPECT_EQ(a[21], "Menu 2");
    EXPECT_EQ(Digits(a[22]), before + won) << "the server's coins for the match, once";
}

TEST(LeagueEndToEnd, FiveWinsInTheStoreOpenModeB) {
    Session run("gate", 22);
    const std::string look = ToLeague() + "tree \"League/Sheet/Card/Mode B\"\n";
    // Four wins: the lock lies over mode B.
    const fs::path prefs = run.data / "client" / "prefs.json";
    fs::create_directories(prefs.parent_path());
    std::ofstream(prefs) << R"({"modeA":4})";
    auto a = run.Client(look + "quit\n");
    ASSERT_EQ(a.size(), 7u);
    EXPECT_NE(a[5].find("Lock"), std::string::npos) << a[5];
    EXPECT_NE(a[5].find("Play [button] [disabled]"), std::string::npos) << a[5];
    // A fifth win in the device store (the client's own preferences file) opens it.
    nlohmann::json stored;
    std::ifstream(prefs) >> stored;
    EXPECT_EQ(stored["modeA"], 4);
    stored["modeA"] = 5;
    std::ofstream(prefs) << stored.dump();
    std::string out;
    a = run.Client(look + "tap \"League/Sheet/Card/Mode B/Play\"\nwait 1\nscene\nquit\n", &out);
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a[5].find("Lock"), std::string::npos) << a[5];
    EXPECT_NE(a[5].find("Play [button] [interactable]"), std::string::npos) << a[5];
    // The entry asks for mode B's scene: there it is, or the loader says it has none.
    EXPECT_TRUE(a[8] == "BMode 6" || out.find("no scene named BMode") != std::string::npos)
        << a[8] << "\n"
        << out;
}

TEST(LeagueEndToEnd, AWholeWordPuzzleTableIsSolvedAndPaidOnce) {
    Session run("jadid", 23);
    // Table 1 is the same for every player: a connection of the test's own reads its words.
    Peer peer(std::stoi(run.port));
    peer.Send(
        "SignIn",
        R"({"I":"e2e-reader","O":"os","T":"","P":"","G":true,"H":"2.6c","F":false,"GV":"2.6c"})");
    ASSERT_TRUE(peer.Await("SignIn", 10));
    peer.Send("JoinJadid");
    const auto round = peer.Await("RoundData", 10);
    ASSERT_TRUE(round);
    const auto j = nlohmann::json::parse(*round);
    ASSERT_EQ(j["I"], 1);
    auto points = [](const std::string& utf8) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < utf8.size();) {
            std::size_t n = (utf8[i] & 0x80) == 0 ? 1 : (utf8[i] & 0xE0) == 0xC0 ? 2 : 3;
            out.push_back(utf8.substr(i, n));
            i += n;
        }
        return out;
    };
    const auto pool = points(j["K"].get<std::string>());
    std::string s = "until " + kJadid + " 30\nwait 3.5\n" + kCoins + "tap " + kJadid + "\n";
    s += "until \"Canvas/Panel Game/Keyboard/Key 0\" 15\nscene\n";
    s += "text \"Canvas/Panel Game/Header/Level\"\n";
    // At a person's pace (the fast server's: 0.1 s to the first row, 20 ms between rows);
    // a table solved quicker pays nothing.
    s += "wait 0.3\n";
    int taps = 0, waits = 1;
    for (const auto& row : j["R"]) {
        if (taps > 0) {
            s += "wait 0.05\n";
            ++waits;
        }
        for (const auto& letter : points(row["W"][0].get<std::string>())) {
            const auto at = std::find(pool.begin(), pool.end(), letter);
            ASSERT_NE(at, pool.end()) << letter;
            s += "tap \"Canvas/Panel Game/Keyboard/Key " + std::to_string(at - pool.begin()) +
                 "\"\n";
            ++taps;
        }
    }
    s += "until \"Canvas/Panel End Level\" 15\n";
    s += "text \"Canvas/Panel End Level/Card/Rank\"\n";
    s += "text \"Canvas/Panel End Level/Card/Coin Box/Value\"\n";
    s += "wait 0.6\ntap \"Canvas/Panel End Level/Card/Next\"\n";
    s += "until \"Canvas/Panel Game/Keyboard/Key 0\" 15\n";
    s += "text \"Canvas/Panel Game/Header/Level\"\n";
    s += "tap \"Canvas/Panel Game/Header/Leave\"\n";
    s += "until " + kJadid + " 30\nwait 3.5\n" + kCoins + "quit\n";
    const auto a = run.Client(s);
    ASSERT_EQ(a.size(), 7u + waits + taps + 12);
    const int before = Digits(a[2]);
    EXPECT_EQ(a[5], "JadidMode 8");
    EXPECT_EQ(a[6], "جدول 1");
    const std::size_t e = 7 + waits + taps;
    EXPECT_EQ(a[e + 1], "آفرین! جدول رو کامل حل کردی");
    EXPECT_EQ(a[e + 2], "+15");
    EXPECT_EQ(a[e + 6], "جدول 2") << "a paid table is not served again";
    EXPECT_EQ(Digits(a[e + 10]), before + 15);
}

}  // namespace

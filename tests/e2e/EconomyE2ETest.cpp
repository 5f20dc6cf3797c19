// The shop and the fortune wheel end to end: the client, headless on the real clock
// and driven line by line, against the reference server on a free loopback port.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Support.h"

namespace {

using namespace e2e;

const std::string kAvatars = "Canvas/Tabs/Panel Shop/Shop Content/Items/Section Avatars/Slots/";
const std::string kKeyboards = "Canvas/Tabs/Panel Shop/Shop Content/Items/Section Keyboards/Slots/";

struct EconomyE2E : ::testing::Test {
    std::unique_ptr<Devserver> server;
    std::unique_ptr<Child> client;
    fs::path dataDir;

    void SetUp() override {
        dataDir = fs::temp_directory_path() /
                  ("e2e-economy-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
        server = std::make_unique<Devserver>(std::vector<std::string>{
            "--db", ":memory:", "--fast", "--seed", "5", "--data", SOURCE_ROOT "/devserver/data"});
        // The real clock: the server's match and wheel timers run in real time.
        client = std::make_unique<Child>(ClientArgv(server->Address(), dataDir, "-"),
                                         Child::Options{.input = true, .errors = false});
        ASSERT_EQ(Ask("until Canvas/Tabs 30"), "");
        Ask("wait 1");
    }
    void TearDown() override {
        client.reset();
        server.reset();
        fs::remove_all(dataDir);
    }
    std::string Ask(const std::string& line) { return client->Ask(line, 90); }
    int Number(const std::string& path) {
        const std::string t = Ask("text \"" + path + "\"");
        try {
            return std::stoi(t);
        } catch (const std::exception&) {
            ADD_FAILURE() << path << " is not a number: " << t;
            return -1;
        }
    }
    std::string Log() {
        std::ifstream in(dataDir / "client.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(EconomyE2E, BoughtAvatarAndKeyboardAreInUseInTheMenuAndTheNextClassicMatch) {
    EXPECT_EQ(Number("Canvas/Header/Coins/Value"), 300);
    EXPECT_NE(Ask("tree \"Canvas/Header/Avatar\"").find("[image:0]"), std::string::npos);
    EXPECT_EQ(Ask("tap \"Canvas/Tab Bar/Tab 1\""), "");
    Ask("wait 1");
    EXPECT_EQ(Ask("call \"Canvas/Tabs/Panel Shop\" OpenShopAvatar"), "");
    Ask("wait 0.5");
    // Slot 1 is avatar 1 (100 coins): the avatar in use leads the section.
    EXPECT_NE(Ask("tree \"" + kAvatars + "Avatar 1\"").find("[image:1]"), std::string::npos);
    EXPECT_EQ(Ask("tap \"" + kAvatars + "Avatar 1/Buy\""), "");
    Ask("wait 1.5");
    EXPECT_EQ(Number("Canvas/Header/Coins/Value"), 200);
    const std::string first = Ask("tree \"" + kAvatars + "Avatar 0\"");
    EXPECT_NE(first.find("[image:1]"), std::string::npos) << first;
    EXPECT_NE(first.find("Selected"), std::string::npos) << first;
    EXPECT_EQ(first.find("Buy"), std::string::npos) << first;
    Ask("wait 2.5");  // the header's avatar re-reads the owned items every two seconds
    EXPECT_NE(Ask("tree \"Canvas/Header/Avatar\"").find("[image:1]"), std::string::npos);
    // Back to the old avatar (now in slot 1) and again to the new one, by selecting.
    EXPECT_EQ(Ask("tap \"" + kAvatars + "Avatar 1/Select\""), "");
    Ask("wait 2.5");
    EXPECT_NE(Ask("tree \"Canvas/Header/Avatar\"").find("[image:0]"), std::string::npos);
    EXPECT_NE(Ask("tree \"" + kAvatars + "Avatar 0\"").find("[image:0]"), std::string::npos);
    EXPECT_EQ(Ask("tap \"" + kAvatars + "Avatar 1/Select\""), "");
    Ask("wait 2.5");
    EXPECT_NE(Ask("tree \"Canvas/Header/Avatar\"").find("[image:1]"), std::string::npos);
    EXPECT_EQ(Number("Canvas/Header/Coins/Value"), 200);  // selecting is free

    EXPECT_EQ(Ask("call \"" + kKeyboards + "Keyboard 1\" Purchase"), "");  // keyboard 31
    Ask("wait 1.5");
    EXPECT_EQ(Number("Canvas/Header/Coins/Value"), 0);
    EXPECT_NE(Ask("tree \"" + kKeyboards + "Keyboard 0\"").find("[image:31]"), std::string::npos);

    EXPECT_EQ(Ask("tap \"Canvas/Tab Bar/Tab 2\""), "");
    Ask("wait 1.5");
    EXPECT_EQ(Ask("tap \"Canvas/Tabs/Panel Home/Mode Classic/Play\""), "");
    EXPECT_EQ(Ask("until \"Canvas/Panel Find\" 15"), "");
    EXPECT_EQ(Ask("until \"Canvas/Panel Select Letter\" 40"), "");
    Ask("call @NostalojiModeManager SpecifyLetter 0");
    EXPECT_EQ(Ask("until \"Canvas/Panel Game/Keyboard/Keyboard 31\" 40"), "");
    // The default skin is not on screen.
    EXPECT_NE(Ask("tree \"Canvas/Panel Game/Keyboard/Keyboard 30\"").find("not active"),
              std::string::npos);
    Ask("quit");
}

TEST_F(EconomyE2E, PensFromTheShortcutAndTheWheelsPrizeComeInTheServersBalance) {
    EXPECT_EQ(Number("Canvas/Header/Coins/Value"), 300);
    EXPECT_EQ(Number("Canvas/Header/Pens/Value"), 6);
    EXPECT_EQ(Ask("tap \"Canvas/Tab Bar/Tab 1\""), "");
    Ask("wait 1");
    EXPECT_EQ(Ask("tap \"Canvas/Tabs/Panel Shop/Shop Content/Items/Section Pens/Shortcut/Buttons/"
                  "Three Pen\""),
              "");
    Ask("wait 1.5");
    EXPECT_EQ(Number("Canvas/Header/Coins/Value"), 220);
    EXPECT_EQ(Number("Canvas/Header/Pens/Value"), 9);

    EXPECT_EQ(Ask("tap \"Canvas/Tab Bar/Tab 2\""), "");
    Ask("wait 1.5");
    EXPECT_EQ(Ask("tap \"Canvas/Tabs/Panel Home/Wheel\""), "");
    EXPECT_EQ(Ask("until \"Fortune Wheel/Panel\" 5"), "");
    EXPECT_EQ(Ask("tap \"Fortune Wheel/Panel/Turn\""), "");
    Ask("wait 16");  // the spin, the server's reply and the coins flying in
    std::smatch m;
    const std::string log = Log();
    ASSERT_TRUE(std::regex_search(log, m, std::regex("wheel rests on sector ([0-7])"))) << log;
    const int sector = std::stoi(m[1]);
    std::ifstream in(SOURCE_ROOT "/devserver/data/settings.json");
    const auto prize = nlohmann::json::parse(in)["rules"]["wheel"][sector];
    EXPECT_EQ(Number("Canvas/Header/Coins/Value"), 220 + prize.value("coins", 0)) << sector;
    EXPECT_EQ(Number("Canvas/Header/Pens/Value"), 9 + prize.value("pens", 0)) << sector;
    // The free spin is used: the button counts down to the next one.
    EXPECT_NE(Ask("text \"Canvas/Tabs/Panel Home/Wheel/Time\"").find(':'), std::string::npos);
    Ask("quit");
}

}  // namespace

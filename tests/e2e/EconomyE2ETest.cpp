// The shop and the fortune wheel end to end: the client, headless on the real clock
// and driven line by line, against the reference server on a free loopback port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../net/ScriptedPeer.h"

namespace fs = std::filesystem;

namespace {

fs::path BuildDir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

pid_t Spawn(const std::vector<std::string>& args, int* toChild, int* fromChild) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (toChild && ::pipe(in) != 0) return -1;
    if (fromChild && ::pipe(out) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (toChild) ::dup2(in[0], 0);
        if (fromChild) ::dup2(out[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        if (!fromChild) ::dup2(null, 1);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (toChild) {
        ::close(in[0]);
        *toChild = in[1];
    }
    if (fromChild) {
        ::close(out[1]);
        *fromChild = out[0];
    }
    return pid;
}

const std::string kAvatars = "Canvas/Tabs/Panel Shop/Shop Content/Items/Section Avatars/Slots/";
const std::string kKeyboards = "Canvas/Tabs/Panel Shop/Shop Content/Items/Section Keyboards/Slots/";

struct EconomyE2E : ::testing::Test {
    int port = testing_support::ClosedPort();
    pid_t server = -1, client = -1;
    int toClient = -1, fromClient = -1;
    std::string output;
    fs::path dataDir;

    void SetUp() override {
        dataDir = fs::temp_directory_path() /
                  ("e2e-economy-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
        server = Spawn({(BuildDir() / "devserver" / "devserver").string(), "--listen",
                        "127.0.0.1:" + std::to_string(port), "--db", ":memory:", "--fast", "--seed",
                        "5", "--data", SOURCE_ROOT "/devserver/data"},
                       nullptr, nullptr);
        ASSERT_GT(server, 0);
        ASSERT_TRUE(testing_support::WaitUntil(
            [&] {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                a.sin_port = htons(static_cast<uint16_t>(port));
                const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
                ::close(fd);
                return up;
            },
            std::chrono::milliseconds(5000)));
        // The real clock: the server's match and wheel timers run in real time.
        client = Spawn(
            {(BuildDir() / "client").string(), "--headless", "--server",
             "127.0.0.1:" + std::to_string(port), "--data-dir", dataDir.string(), "--drive", "-"},
            &toClient, &fromClient);
        ASSERT_GT(client, 0);
        ASSERT_EQ(Ask("until Canvas/Tabs 30"), "");
        Ask("wait 1");
    }
    void TearDown() override {
        for (pid_t* p : {&client, &server})
            if (*p > 0) {
                ::kill(*p, SIGKILL);
                ::waitpid(*p, nullptr, 0);
            }
        if (toClient >= 0) ::close(toClient);
        if (fromClient >= 0) ::close(fromClient);
        fs::remove_all(dataDir);
    }
    // Sends one driver line and returns what it answered (the lines before "ok"/"error").
    std::string Ask(const std::string& line, int timeoutMs = 90000) {
        const std::string l = line + "\n";
        EXPECT_EQ(::write(toClient, l.data(), l.size()), static_cast<ssize_t>(l.size()));
        std::string answer;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            const auto nl = output.find('\n');
            if (nl != std::string::npos) {
                std::string got = output.substr(0, nl);
                output.erase(0, nl + 1);
                if (got == "ok") return answer;
                if (got.rfind("error:", 0) == 0) return answer + got;
                answer += (answer.empty() ? "" : "\n") + got;
                continue;
            }
            pollfd p{fromClient, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::read(fromClient, buf, sizeof buf);
            if (n <= 0) break;
            output.append(buf, static_cast<size_t>(n));
        }
        return answer + "error: no answer";
    }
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

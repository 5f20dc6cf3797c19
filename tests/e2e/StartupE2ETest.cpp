// The client binary, headless and driven line by line, against the reference
// server on a free loopback port: start to the menu with the profile the server
// sent, and the restart after the server went away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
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

struct StartupE2E : ::testing::Test {
    int port = testing_support::ClosedPort();
    pid_t server = -1, client = -1;
    int toClient = -1, fromClient = -1;
    std::string output;
    fs::path dataDir;

    void SetUp() override {
        dataDir = fs::temp_directory_path() / ("e2e-startup-" + std::to_string(::getpid()));
        fs::remove_all(dataDir);
        StartServer();
    }
    void TearDown() override {
        if (client > 0) {
            ::kill(client, SIGKILL);
            ::waitpid(client, nullptr, 0);
        }
        StopServer();
        if (toClient >= 0) ::close(toClient);
        if (fromClient >= 0) ::close(fromClient);
        fs::remove_all(dataDir);
    }
    void StartServer() {
        server = Spawn({(BuildDir() / "devserver" / "devserver").string(), "--listen",
                        "127.0.0.1:" + std::to_string(port), "--db", ":memory:", "--fast", "--seed",
                        "7", "--data", SOURCE_ROOT "/devserver/data"},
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
    }
    void StopServer() {
        if (server <= 0) return;
        ::kill(server, SIGKILL);
        ::waitpid(server, nullptr, 0);
        server = -1;
    }
    void StartClient() {
        client = Spawn(
            {(BuildDir() / "client").string(), "--headless", "--fast", "--server",
             "127.0.0.1:" + std::to_string(port), "--data-dir", dataDir.string(), "--drive", "-"},
            &toClient, &fromClient);
        ASSERT_GT(client, 0);
    }
    // Sends one driver line and returns what it answered (the lines before "ok"/"error").
    std::string Ask(const std::string& line, int timeoutMs = 60000) {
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

TEST_F(StartupE2E, ServerGoingAwayShowsTheDisconnectedPanelAndRestartSignsInAgain) {
    StartClient();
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

}  // namespace

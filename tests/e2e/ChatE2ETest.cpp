// Two clients, headless on the real clock and driven line by line, chat through the
// reference server; one reports a message, and a moderator made on the server's admin
// console warns and bans while a plain player's warning is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// A child with pipes to its standard input and from its standard output (and error
// when `withErrors`).
struct Proc {
    pid_t pid = -1;
    int in = -1, out = -1;
    std::string text;  // everything read and not yet consumed

    Proc(const std::vector<std::string>& argv, bool withErrors) {
        int a[2], b[2];
        if (::pipe(a) != 0 || ::pipe(b) != 0) throw std::runtime_error("pipe");
        pid = ::fork();
        if (pid == 0) {
            ::dup2(a[0], 0);
            ::dup2(b[1], 1);
            if (withErrors) {
                ::dup2(b[1], 2);
            } else {
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, 2);
            }
            ::close(a[1]);
            ::close(b[0]);
            std::vector<char*> args;
            for (auto& s : argv) args.push_back(const_cast<char*>(s.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(a[0]);
        ::close(b[1]);
        in = a[1];
        out = b[0];
    }
    ~Proc() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ::close(in);
        ::close(out);
    }
    void Write(const std::string& line) {
        const std::string l = line + "\n";
        EXPECT_EQ(::write(in, l.data(), l.size()), static_cast<ssize_t>(l.size()));
    }
    // Reads more output for at most `ms`; false at end of stream.
    bool Read(int ms) {
        pollfd p{out, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return true;
        char buf[4096];
        const ssize_t n = ::read(out, buf, sizeof buf);
        if (n <= 0) return false;
        text.append(buf, static_cast<size_t>(n));
        return true;
    }
    bool WaitFor(const std::regex& re, std::smatch& m, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!std::regex_search(text, m, re)) {
            if (std::chrono::steady_clock::now() > end || !Read(50)) return false;
        }
        return true;
    }
    bool WaitFor(const std::string& needle, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (text.find(needle) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end || !Read(50)) return false;
        }
        return true;
    }
};

// A client driven by the automation driver on its standard input.
struct Player : Proc {
    Player(int port, const std::string& device, const fs::path& dir)
        : Proc({(BuildDir() / "client").string(), "--headless", "--server",
                "127.0.0.1:" + std::to_string(port), "--data-dir", dir.string(), "--device-id",
                device, "--drive", "-"},
               false) {}
    // One driver command; its answer (the lines before "ok"), or the error line.
    std::string Ask(const std::string& line, double seconds = 30) {
        Write(line);
        std::string answer;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            const auto nl = text.find('\n');
            if (nl == std::string::npos) {
                if (!Read(50)) break;
                continue;
            }
            std::string got = text.substr(0, nl);
            text.erase(0, nl + 1);
            if (got.starts_with("[")) continue;  // a log line
            if (got == "ok") return answer;
            if (got.starts_with("error:")) return answer + got;
            answer += (answer.empty() ? "" : "\n") + got;
        }
        return answer + "error: no answer";
    }
};

const std::string kList = "Canvas/Tabs/Panel Chat/Chat Content/Viewport/Messages";
std::string Box(int i) {
    return "\"" + kList + "/Chat Box " + std::to_string(i) + "\"";
}
std::string Bubble(int i) {
    return "\"" + kList + "/Chat Box " + std::to_string(i) + "/Bubble\"";
}

struct ChatE2E : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("e2e-chat-" + std::to_string(::getpid()));
    std::unique_ptr<Proc> server;
    int port = 0;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        server = std::make_unique<Proc>(
            std::vector<std::string>{(BuildDir() / "devserver" / "devserver").string(), "--listen",
                                     "127.0.0.1:0", "--db", ":memory:", "--fast", "--seed", "5",
                                     "--admin", "--data", SOURCE_ROOT "/devserver/data"},
            true);
        std::smatch m;
        ASSERT_TRUE(server->WaitFor(std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"), m, 15))
            << server->text;
        port = std::stoi(m[1].str());
    }
    void TearDown() override {
        server.reset();
        fs::remove_all(dir);
    }
    // Signs a player in and opens the chat tab; returns its user id.
    std::string Join(Player& p) {
        EXPECT_EQ(p.Ask("until Canvas/Tabs 30"), "");
        EXPECT_EQ(p.Ask("wait 0.5"), "");
        const std::string id = p.Ask("text \"Canvas/Tabs/Panel Home/User Id/Text\"");
        EXPECT_EQ(p.Ask("tap \"Canvas/Tab Bar/Tab 3\""), "");
        EXPECT_EQ(p.Ask("wait 5"), "");  // the slide and the loading notice
        return id;
    }
    void Say(Player& p, const std::string& text) {
        EXPECT_EQ(p.Ask("type \"Canvas/Tabs/Panel Chat/Input\" " + text), "");
        EXPECT_EQ(p.Ask("tap \"Canvas/Tabs/Panel Chat/Send\""), "");
    }
    std::string Shown(Player& p, int i) {
        return p.Ask("text \"" + kList + "/Chat Box " + std::to_string(i) + "/Bubble/Message\"");
    }
};

TEST_F(ChatE2E, TwoPlayersChatReportAndOnlyAModeratorsWarnAndBanAreObeyed) {
    Player a(port, "device-a", dir / "a");
    const std::string idA = Join(a);
    Player b(port, "device-b", dir / "b");
    const std::string idB = Join(b);
    ASSERT_NE(idA, idB);

    // Both ways, each message once on both screens.
    const std::string hello = "سلام از الف! hello 123";
    Say(a, hello);
    EXPECT_EQ(b.Ask("until " + Box(0) + " 10"), "");
    EXPECT_EQ(a.Ask("until " + Box(0) + " 10"), "");
    EXPECT_EQ(Shown(a, 0), hello);
    EXPECT_EQ(Shown(b, 0), hello);
    const std::string reply = "درود بر تو، این پاسخ بِ است.";
    Say(b, reply);
    EXPECT_EQ(a.Ask("until " + Box(1) + " 10"), "");
    EXPECT_EQ(b.Ask("until " + Box(1) + " 10"), "");
    EXPECT_EQ(Shown(a, 1), reply);
    EXPECT_EQ(Shown(b, 1), reply);
    EXPECT_EQ(a.Ask("wait 1"), "");
    EXPECT_NE(a.Ask("until " + Box(2) + " 0.5").find("error"), std::string::npos) << "once only";
    EXPECT_NE(b.Ask("until " + Box(2) + " 0.5").find("error"), std::string::npos) << "once only";

    // B reports A's message: the report view, and the server stores it.
    EXPECT_EQ(b.Ask("tap " + Bubble(0)), "");
    EXPECT_EQ(b.Ask("until \"Chat Admin/Panel/Card/Report\" 5"), "");
    EXPECT_NE(b.Ask("until \"Chat Admin/Panel/Card/Warning\" 0.2").find("error"),
              std::string::npos);
    EXPECT_EQ(b.Ask("tap \"Chat Admin/Panel/Card/Report\""), "");
    EXPECT_TRUE(server->WaitFor("report stored", 10)) << server->text;

    // A plain player's warning (forced through the panel's operation) is refused.
    EXPECT_EQ(b.Ask("tap " + Bubble(0)), "");
    EXPECT_EQ(b.Ask("call \"Chat Admin\" Warning"), "");
    EXPECT_TRUE(server->WaitFor("WarningAdminFromGame refused: sender is not a moderator", 10))
        << server->text;

    // B becomes a moderator on the console; A's next message reaches B flagged.
    server->Write("mod " + idB);
    std::smatch m;
    ASSERT_TRUE(server->WaitFor(std::regex("admin: mod user " + idB), m, 10)) << server->text;
    Say(a, "پیام سوم");
    EXPECT_EQ(b.Ask("until " + Box(2) + " 10"), "");
    EXPECT_EQ(b.Ask("tap " + Bubble(2)), "");
    EXPECT_EQ(b.Ask("until \"Chat Admin/Panel/Card/Warning\" 5"), "");
    EXPECT_EQ(b.Ask("text \"Chat Admin/Panel/Card/Id\""), idA);
    EXPECT_NE(b.Ask("until \"Chat Admin/Panel/Card/Report\" 0.2").find("error"), std::string::npos);
    EXPECT_EQ(b.Ask("tap \"Chat Admin/Panel/Card/Warning\""), "");
    EXPECT_TRUE(server->WaitFor("WarningAdminFromGame applied to user " + idA, 10)) << server->text;
    // The warned player hears it from the server; the moderator sees the server's answer.
    EXPECT_EQ(a.Ask("until \"Message Box/Box\" 10"), "");
    EXPECT_EQ(a.Ask("text \"Message Box/Box/Card/Message\""),
              "اخطار: لطفا قوانین گفتگو را رعایت کن.");
    EXPECT_EQ(b.Ask("until \"Popup Message Box/Toast\" 10"), "");
    EXPECT_EQ(b.Ask("text \"Popup Message Box/Toast/Message\""), "انجام شد.");

    // The ban: A's next message is refused by the server and reaches nobody.
    EXPECT_EQ(b.Ask("wait 4.5"), "");
    EXPECT_EQ(b.Ask("tap " + Bubble(2)), "");
    EXPECT_EQ(b.Ask("tap \"Chat Admin/Panel/Card/Ban\""), "");
    EXPECT_TRUE(server->WaitFor("BanAdminFromGame applied to user " + idA, 10)) << server->text;
    // The warning is closed; the ban's notice comes next in the box.
    EXPECT_EQ(a.Ask("tap \"Message Box/Box/Card/Close\""), "");
    EXPECT_EQ(a.Ask("wait 2"), "");
    EXPECT_EQ(a.Ask("text \"Message Box/Box/Card/Message\""),
              "به دلیل رعایت نکردن قوانین از گفتگو محروم شدی.");
    EXPECT_EQ(a.Ask("tap \"Message Box/Box/Card/Close\""), "");
    EXPECT_EQ(a.Ask("wait 2"), "");
    Say(a, "باز هم من");
    EXPECT_TRUE(server->WaitFor("Chat from a banned sender refused", 10)) << server->text;
    EXPECT_EQ(a.Ask("until \"Popup Message Box/Toast\" 10"), "");
    EXPECT_EQ(a.Ask("text \"Popup Message Box/Toast/Message\""),
              "شما از گفتگو محروم شده‌اید.");
    EXPECT_NE(b.Ask("until " + Box(3) + " 1").find("error"), std::string::npos);
    a.Ask("quit");
    b.Ask("quit");
}

}  // namespace

// Phone sign-up against the reference server: a guest binds a phone number with the
// code from the server's development line, renames itself, and a second device signs
// in with that number and comes back from its restart as the same player, in the
// menu and in a match.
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

namespace fs = std::filesystem;

namespace {

fs::path BuildDir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// A child process; its standard output and error are read through one pipe, and
// with `interactive` its standard input is a pipe too.
struct Child {
    pid_t pid = -1;
    int out = -1, in = -1;
    std::string text;

    Child(const std::vector<std::string>& argv, bool interactive) {
        int o[2], i[2] = {-1, -1};
        if (::pipe(o) != 0 || (interactive && ::pipe(i) != 0)) throw std::runtime_error("pipe");
        pid = ::fork();
        if (pid == 0) {
            ::dup2(o[1], 1);
            ::dup2(o[1], 2);
            if (interactive) ::dup2(i[0], 0);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(o[1]);
        out = o[0];
        if (interactive) {
            ::close(i[0]);
            in = i[1];
        }
    }
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0) ::close(out);
        if (in >= 0) ::close(in);
    }
    // Reads until `re` matches from `from` on, or the time is up.
    bool ReadUntil(const std::regex& re, std::smatch& m, double seconds, std::size_t from = 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            if (from <= text.size()) {
                static std::string tail;
                tail = text.substr(from);
                if (std::regex_search(tail, m, re)) return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd pf{out, POLLIN, 0};
            if (::poll(&pf, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::read(out, buf, sizeof buf);
            if (n <= 0) return false;
            text.append(buf, static_cast<size_t>(n));
        }
    }
};

// A client driven one line at a time.
struct Client : Child {
    std::size_t read = 0;  // how much of the output the answers have used
    using Child::Child;
    // Sends one driver line; the lines it answered before "ok", or "error: …".
    std::string Ask(const std::string& line, double seconds = 60) {
        const std::string l = line + "\n";
        if (::write(in, l.data(), l.size()) != static_cast<ssize_t>(l.size()))
            return "error: write";
        std::smatch m;
        if (!ReadUntil(std::regex("(^|\\n)(ok|error:[^\\n]*)\\n"), m, seconds, read))
            return "error: no answer to " + line;
        const std::string chunk = text.substr(read, m.position(0) + m.length(0));
        read += m.position(0) + m.length(0);
        // Log lines start with "[".
        std::string answer, cur;
        for (char c : chunk) {
            if (c != '\n') {
                cur += c;
                continue;
            }
            if (!cur.empty() && cur[0] != '[' && cur != "ok")
                answer += (answer.empty() ? "" : "\n") + cur;
            cur.clear();
        }
        return answer;
    }
};

struct SignUpE2E : ::testing::Test {
    fs::path root = fs::temp_directory_path() / ("e2e-signup-" + std::to_string(::getpid()));
    std::unique_ptr<Child> server;
    std::string address;

    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root);
        server = std::make_unique<Child>(
            std::vector<std::string>{(BuildDir() / "devserver" / "devserver").string(), "--listen",
                                     "127.0.0.1:0", "--db", ":memory:", "--fast", "--seed", "5",
                                     "--data", SOURCE_ROOT "/devserver/data"},
            false);
        std::smatch port;
        ASSERT_TRUE(
            server->ReadUntil(std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"), port, 15))
            << server->text;
        address = "127.0.0.1:" + port[1].str();
    }
    void TearDown() override {
        server.reset();
        fs::remove_all(root);
    }
    std::unique_ptr<Client> StartClient(const std::string& name) {
        return std::make_unique<Client>(
            // The real clock: waits give the server time to answer.
            std::vector<std::string>{(BuildDir() / "client").string(), "--headless", "--server",
                                     address, "--data-dir", (root / name).string(), "--device-id",
                                     "device-" + name, "--drive", "-"},
            true);
    }
    // The code of the server's development line for this purpose, after `from`.
    std::string Code(const std::string& purpose, std::size_t from) {
        std::smatch m;
        if (!server->ReadUntil(std::regex("DEV-SMS \\(no gateway, development only\\) " + purpose +
                                          " code for 09123456789: ([0-9]+)"),
                               m, 15, from))
            return "";
        return m[1].str();
    }
};

TEST_F(SignUpE2E, ABoundPhoneSignsInOnASecondDeviceAsTheSamePlayerWithTheNewNickname) {
    const std::string sheet = "Profile/Sheet/Card/";
    const std::string panel = "\"Sign Up/panelSignUp/Card/";
    auto a = StartClient("a");
    ASSERT_EQ(a->Ask("until Canvas/Tabs 30"), "");
    ASSERT_EQ(a->Ask("tap Canvas/Header/Avatar"), "");
    a->Ask("wait 0.5");
    ASSERT_EQ(a->Ask("tap \"" + sheet + "Connect Account\""), "");
    a->Ask("wait 0.5");
    ASSERT_EQ(a->Ask("type " + panel + "Phone Step/Nickname/Input\" سارا"), "");
    ASSERT_EQ(a->Ask("type " + panel + "Phone Step/Phone/Input\" ۰۹۱۲ ۳۴۵ ۶۷۸۹"), "");
    const std::size_t mark = server->text.size();
    ASSERT_EQ(a->Ask("tap " + panel + "Phone Step/Send Code\""), "");
    a->Ask("wait 0.5");
    const std::string code = Code("sign-up", mark);
    ASSERT_FALSE(code.empty()) << server->text;
    // A wrong code first: the server says so and the step stays for another try.
    ASSERT_EQ(
        a->Ask("type " + panel + "Code Step/Code/Input\" " + (code == "11111" ? "22222" : "11111")),
        "");
    ASSERT_EQ(a->Ask("tap " + panel + "Code Step/Confirm\""), "");
    EXPECT_EQ(a->Ask("until \"Message Box/Box\" 10"), "");
    EXPECT_EQ(a->Ask("text \"Message Box/Box/Card/Message\""),
              "کد وارد شده درست نیست، دوباره تلاش کن.");
    a->Ask("tap \"Message Box/Box/Card/Close\"");
    a->Ask("wait 1.5");
    ASSERT_EQ(a->Ask("type " + panel + "Code Step/Code/Input\" " + code), "");
    ASSERT_EQ(a->Ask("tap " + panel + "Code Step/Confirm\""), "");
    a->Ask("wait 1.5");
    EXPECT_EQ(a->Ask("text \"Message Box/Box/Card/Message\""), "ثبت نام انجام شد");
    EXPECT_EQ(a->Ask("text \"" + sheet + "Connect Account/Text\""), "اکانت متصل است");
    EXPECT_EQ(a->Ask("text Canvas/Header/NickName"), "سارا");
    a->Ask("tap \"Message Box/Box/Card/Close\"");
    a->Ask("wait 1.5");
    // Two renames: the first is free on the reference server, the second costs coins.
    for (const char* name : {"نگار", "نگارین"}) {
        ASSERT_EQ(a->Ask("tap Canvas/Header/Avatar"), "");
        a->Ask("wait 0.5");
        ASSERT_EQ(a->Ask("tap \"" + sheet + "Edit Nickname\""), "") << name;
        ASSERT_EQ(a->Ask(std::string("type \"Sign Up/Change Name/Card/New Name/Input\" ") + name),
                  "");
        ASSERT_EQ(a->Ask("tap \"Sign Up/Change Name/Card/Save\""), "");
        a->Ask("wait 1");
        EXPECT_EQ(a->Ask("text \"Message Box/Box/Card/Message\""), "نام با موفقیت تغییر یافت");
        a->Ask("tap \"Message Box/Box/Card/Close\"");
        a->Ask("wait 1.5");
        a->Ask("tap \"" + sheet + "Close\"");
        a->Ask("wait 0.5");
    }
    a->Ask("wait 3.5");  // the menu redraws its counters every 3 s
    EXPECT_EQ(a->Ask("text Canvas/Header/NickName"), "نگارین");
    const std::string coinsA = a->Ask("text Canvas/Header/Coins/Value");
    a->Ask("quit");

    // The second device: a guest of its own until it signs in with the number.
    auto b = StartClient("b");
    ASSERT_EQ(b->Ask("until Canvas/Tabs 30"), "");
    b->Ask("wait 3.5");
    EXPECT_EQ(b->Ask("text Canvas/Header/NickName").rfind("مهمان", 0), 0u);
    EXPECT_NE(b->Ask("text Canvas/Header/Coins/Value"), coinsA)
        << "the paid rename makes them differ";
    ASSERT_EQ(b->Ask("tap Canvas/Header/Avatar"), "");
    b->Ask("wait 0.5");
    ASSERT_EQ(b->Ask("tap \"" + sheet + "Connect Account\""), "");
    b->Ask("wait 0.5");
    ASSERT_EQ(b->Ask("tap " + panel + "Phone Step/Open Sign In\""), "");
    const std::string page = "\"Sign Up/Sign In Page/Card/";
    ASSERT_EQ(b->Ask("type " + page + "Phone Step/Phone/Input\" +98 912 345 6789"), "");
    const std::size_t mark2 = server->text.size();
    ASSERT_EQ(b->Ask("tap " + page + "Phone Step/Send Code\""), "");
    b->Ask("wait 0.5");
    const std::string code2 = Code("sign-in", mark2);
    ASSERT_FALSE(code2.empty()) << server->text;
    ASSERT_EQ(b->Ask("type " + page + "Code Step/Code/Input\" " + code2), "");
    ASSERT_EQ(b->Ask("tap " + page + "Code Step/Confirm\""), "");
    EXPECT_EQ(b->Ask("until \"Message Box/Box\" 10"), "");
    b->Ask("wait 1.5");
    EXPECT_EQ(b->Ask("text \"Message Box/Box/Card/Close/Text\""), "شروع مجدد");
    ASSERT_EQ(b->Ask("tap \"Message Box/Box/Card/Close\""), "");
    ASSERT_EQ(b->Ask("until \"Canvas/Load Bar\" 30"), "");
    ASSERT_EQ(b->Ask("until Canvas/Tabs 30"), "");
    b->Ask("wait 3.5");
    EXPECT_EQ(b->Ask("text Canvas/Header/NickName"), "نگارین");
    EXPECT_EQ(b->Ask("text Canvas/Header/Coins/Value"), coinsA);
    EXPECT_EQ(b->Ask("text \"" + sheet + "Connect Account/Text\""), "اکانت متصل است");
    // In a match the player's seat carries the new name.
    ASSERT_EQ(b->Ask("tap \"Canvas/Tabs/Panel Home/Mode Classic/Play\""), "");
    ASSERT_EQ(b->Ask("until \"Canvas/Panel Select Letter\" 30"), "");
    EXPECT_EQ(b->Ask("text \"Canvas/Panel Game/Header/Seat 1/Name\""), "نگارین");
    b->Ask("quit");

    // The code went to the server's log only.
    for (const std::string& c : {code, code2}) {
        EXPECT_EQ(a->text.find(c), std::string::npos);
        EXPECT_EQ(b->text.find(c), std::string::npos);
    }
    EXPECT_EQ(b->text.find("09123456789"), std::string::npos);
}

}  // namespace

// The devserver program as a child process: kill at any moment, graceful stop, the
// admin console on standard input and on the loopback admin port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "ProjectVersion.h"
#include "Store.h"
#include "Support.h"

namespace devserver {
namespace {

using test::TempDir;
using test::TestClient;

// Runs the devserver binary as a child and gives a test hold of its three standard streams. The
// constructor forks, starts a thread that gathers standard error into log_, and returns once the
// log names the listening port, so a test can connect at once. Signal() and Wait() drive the end
// of the child; whatever is still running when the object goes away is killed and reaped by the
// destructor.
class ChildServer {
  public:
    // `maxFiles` above 0 caps the child's descriptors (RLIMIT_NOFILE).
    explicit ChildServer(std::vector<std::string> extra, rlim_t maxFiles = 0) {
        // The pipes are made before the fork so that both processes hold them. In each pair, [0]
        // is the end to read and [1] the end to write.
        int err[2], in[2], out[2];
        EXPECT_EQ(pipe(err), 0);
        EXPECT_EQ(pipe(in), 0);
        EXPECT_EQ(pipe(out), 0);
        std::vector<std::string> args = {DEVSERVER_BIN, "--listen", "127.0.0.1:0",
                                         "--fast",      "--data",   test::DataDir()};
        // Port 0 above lets the kernel pick a free port, so servers running side by side do not
        // collide; the log then tells which one it was.
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = fork();
        if (pid_ == 0) {
            // Set after the fork, so the cap binds the child alone and the test process keeps its
            // own limit. The limit survives exec.
            if (maxFiles > 0) {
                rlimit lim{maxFiles, maxFiles};
                setrlimit(RLIMIT_NOFILE, &lim);
            }
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            // Without this the child would hold the write end of its own standard input and never
            // see end of file there, and the spare copies would count against maxFiles.
            for (int fd : {err[0], err[1], in[0], in[1], out[0], out[1]}) close(fd);
            test::Exec(args);
        }
        // The parent must drop its copies of the child's ends. With err[1] still open here, the
        // reader's read() would not return 0 after the child's death and the join in the
        // destructor would hang.
        close(err[1]);
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        // Draining standard error all the time keeps the child from blocking on a full pipe. The
        // thread owns this descriptor and closes it itself. It starts in the constructor's body,
        // when mutex_ and log_, declared after reader_, are already built.
        reader_ = std::thread([this, fd = err[0]] {
            char buf[4096];
            std::string pending;
            ssize_t n;
            while ((n = read(fd, buf, sizeof buf)) > 0) {
                // Taken after read() returns, so Log() and WaitForPort() are not held up while the
                // thread waits for output.
                std::lock_guard lock(mutex_);
                log_.append(buf, size_t(n));
            }
            close(fd);
        });
        port_ = WaitForPort("listening on 127\\.0\\.0\\.1:([0-9]+)");
    }
    ~ChildServer() {
        // A reaped pid may be given to another process, hence the check of exited_; a failed fork
        // leaves -1, which kill() would take as "every process". The kill comes before the join
        // because the reader ends only when the child's standard error closes.
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            Wait();
        }
        close(stdin_);
        close(stdout_);
        if (reader_.joinable()) reader_.join();
    }
    uint16_t Port() const { return port_; }
    // Searches the whole log from its start on each try, so a line written before the call is
    // found too. The first group of `pattern` must be the port. After 300 tries 10 ms apart, about
    // 3 s, it records a failure and returns 0.
    uint16_t WaitForPort(const std::string& pattern) {
        std::regex re(pattern);
        for (int i = 0; i < 300; ++i) {
            {
                // The lock ends with this inner block, before the sleep, or the reader could not
                // append the line being waited for.
                std::lock_guard lock(mutex_);
                std::smatch m;
                if (std::regex_search(log_, m, re)) return uint16_t(std::stoi(m[1]));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "no port in the log: " << Log();
        return 0;
    }
    // Returns a copy, since the reader thread may append to log_ at any moment.
    std::string Log() {
        std::lock_guard lock(mutex_);
        return log_;
    }
    // Only sends the signal; Wait() collects the result. Not to be used after Wait() has reaped
    // the child, when the pid is no longer ours.
    void Signal(int sig) { kill(pid_, sig); }
    // User and system CPU time of the child so far, in seconds.
    double CpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string all((std::istreambuf_iterator<char>(in)), {});
        // The program name in parentheses may itself hold spaces or a ')', so the split starts two
        // characters after the last ')'. That makes f[0] the third field of the line.
        std::istringstream rest(all.substr(all.rfind(')') + 2));
        std::vector<std::string> f;
        for (std::string w; rest >> w;) f.push_back(w);
        // With f[0] as field 3, f[11] and f[12] are fields 14 and 15, user and system time in
        // clock ticks. At 100 ticks a second, 20 + 10 ticks give 0.3.
        return f.size() > 12 ? (std::stod(f[11]) + std::stod(f[12])) / double(sysconf(_SC_CLK_TCK))
                             : -1;
    }
    // The exit status, or -1 when the child did not end in time.
    int Wait(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // WNOHANG keeps the deadline in force; a plain waitpid() would block for as long as
            // the child runs. Success reaps the child, and exited_ tells the destructor so.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                // Death by a signal is told apart from an exit code the way shells do it: SIGKILL,
                // 9, gives 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // exited_ stays false here, so the destructor still kills the child.
        return -1;
    }
    // Nothing is added to the text: a console command must bring its own newline.
    void Stdin(const std::string& text) {
        EXPECT_EQ(write(stdin_, text.data(), text.size()), ssize_t(text.size()));
    }
    std::string StdoutLine() {
        std::string line;
        char c;
        // Reads one byte at a time so that nothing past the newline is taken from the pipe; the
        // next call finds it there. After 3 s of silence or at end of file, the result is what has
        // come so far.
        pollfd p{stdout_, POLLIN, 0};
        while (poll(&p, 1, 3000) > 0 && read(stdout_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

  private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int stdin_ = -1, stdout_ = -1;
    uint16_t port_ = 0;
    std::thread reader_;
    std::mutex mutex_;
    std::string log_;
};

std::string ReadAll(const std::string& path);

// Buys pens, kills the server in the middle, and compares what a second server finds in the same
// database with the replies the client saw.
TEST(Process, AKillAtAnyMomentLosesNothingAcknowledged) {
    TempDir dir;
    std::string db = dir.File("kill.db");
    int acknowledged = 0;
    {
        ChildServer server({"--db", db});
        TestClient c(server.Port());
        c.Guest("killed");
        c.SignInReplies();
        // All ten orders go out without waiting for replies, so the kill can land while some are
        // still being handled.
        for (int i = 0; i < 10; ++i) c.Send("BuyPen", "100");  // 30 coins for one pen, ten times
        while (acknowledged < 4) {
            auto m = c.Next();
            ASSERT_TRUE(m);
            if (m->name == "BuyPen" && m->payload == "Ok") ++acknowledged;
        }
        server.Signal(SIGKILL);
        EXPECT_EQ(server.Wait(), 128 + SIGKILL);
        // Replies already on their way when the server died still count: the client was told, so
        // the purchase must be on disk.
        while (auto m = c.Next(std::chrono::milliseconds(200)))
            if (m->name == "BuyPen" && m->payload == "Ok") ++acknowledged;
    }
    ChildServer server({"--db", db});
    TestClient c(server.Port());
    c.Guest("killed");
    auto user = c.Expect("SignIn").Json();
    // A new account has 300 coins and 6 pens. Five purchases leave 150 coins, so spent is 150,
    // bought is 5 and the pens must be 11. A remainder would mean coins were taken at some other
    // price.
    int64_t spent = 300 - user["coin"].get<int64_t>();
    ASSERT_EQ(spent % 30, 0) << "coins and pens change together or not at all";
    int64_t bought = spent / 30;
    // More may be stored than was acknowledged, as the kill can fall between the commit and the
    // reply; fewer would be a lost purchase. Ten were ordered, which is the upper bound.
    EXPECT_GE(bought, acknowledged);
    EXPECT_LE(bought, 10);
    EXPECT_EQ(user["pen"].get<int64_t>(), 6 + bought);
    // The server is stopped before the test opens the same database file itself.
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0);
    Rules rules;
    Store store(db, rules, 0, 30);
    // The ledger must agree with the balance: one "buypen" entry for each pen paid for by account
    // 1, the only account in this database.
    EXPECT_EQ(store.LedgerCount(1, "buypen"), bought);
}

TEST(Process, SigtermClosesConnectionsAndExitsCleanly) {
    TempDir dir;
    ChildServer server({"--db", dir.File("term.db")});
    TestClient c(server.Port());
    c.Guest("term");
    c.SignInReplies();
    server.Signal(SIGTERM);
    // Seen from the client while the child is still unreaped: the connection is closed by the
    // server, with no request from the client.
    EXPECT_TRUE(c.ClosedByServer());
    EXPECT_EQ(server.Wait(), 0);
    std::string log = server.Log();
    EXPECT_NE(log.find("shutting down"), std::string::npos);
    EXPECT_NE(log.find("stopped"), std::string::npos);
}

// What the admin port answers to `lines`, read until `until` or the port closes.
std::string AdminPortReply(uint16_t port, const std::string& lines, const std::string& until) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        ADD_FAILURE() << "admin port refused the connection";
        return {};
    }
    EXPECT_EQ(write(fd, lines.data(), lines.size()), ssize_t(lines.size()));
    std::string reply;
    char buf[1024];
    pollfd p{fd, POLLIN, 0};
    // Ends at the first of: `until` seen, 3 s without data, or the port closed by the server. The
    // search covers the whole reply, so an `until` split over two reads is still found.
    while (reply.find(until) == std::string::npos && poll(&p, 1, 3000) > 0) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        reply.append(buf, size_t(n));
    }
    close(fd);
    return reply;
}

// Gives commands by both routes, first on standard input, which asks for no token, then on the
// port, which does, and checks the effect at a signed-in player.
TEST(Process, AdminConsoleOnStandardInputAndTheLoopbackPort) {
    TempDir dir;
    const std::string tokenFile = dir.File("admin-token");
    ChildServer server(
        {"--db", ":memory:", "--admin", "--admin-port", "0", "--admin-token-file", tokenFile});
    // The admin port is also chosen by the kernel and so is read from the log, by a pattern that
    // differs from that of the game port.
    uint16_t adminPort = server.WaitForPort("admin console on 127\\.0\\.0\\.1:([0-9]+)");
    TestClient c(server.Port());
    c.Guest("admin");
    c.SignInReplies();
    server.Stdin("send all Message پیام مدیر\n");
    EXPECT_EQ(c.Expect("Message").payload, "پیام مدیر");
    EXPECT_EQ(server.StdoutLine(), "ok sent to 1");

    // The token file is the host's alone, and the port serves only a client that sends it.
    struct stat st {};
    ASSERT_EQ(stat(tokenFile.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string token = ReadAll(tokenFile);
    // 64 characters and a newline. The newline is put to use below, where `token` followed by a
    // command already makes two lines.
    ASSERT_EQ(token.size(), 65u) << token;
    EXPECT_NE(server.Log().find(tokenFile), std::string::npos);
    // Without its newline, so that the token would be found in the log whatever followed it there.
    EXPECT_EQ(server.Log().find(token.substr(0, 64)), std::string::npos) << "token in the log";

    // A command stands where the token should be. The expected answer holds no empty line, so
    // reading goes on until the port closes or falls silent, and an answer to either command would
    // break the exact comparison.
    std::string refused = AdminPortReply(adminPort, "send all PinChat x\nlist\n", "\n\n");
    EXPECT_EQ(refused, "error: the first line must be the token\n");
    EXPECT_TRUE(c.Quiet("PinChat"));

    std::string reply =
        AdminPortReply(adminPort, token + "send all PinChat سنجاق\nlist\n", "connections");
    EXPECT_EQ(c.Expect("PinChat").payload, "سنجاق");
    // rfind() with position 0 looks only at the start of the reply: the "ok" for the send must
    // come before the list.
    EXPECT_EQ(reply.rfind("ok\n", 0), 0u) << reply;
    EXPECT_NE(reply.find("conn 1 user 1"), std::string::npos) << reply;
    EXPECT_NE(reply.find("ok 1 connections"), std::string::npos) << reply;
}

TEST(Process, OutOfDescriptorsTheServerBacksOffWithoutSpinningAndAcceptsAgain) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' own checks open descriptors (UBSan's vptr check reads memory through a
    // pipe) and report false errors once none is left; the plain build runs this test.
    GTEST_SKIP() << "needs a build without sanitizers";
#endif
    // 40 descriptors: the connections below use them all up; idle ones are closed at the
    // sign-in deadline, which frees descriptors for the ones still queued.
    ChildServer server({"--db", ":memory:", "--limit", "connectionsPerAddress=0", "--limit",
                        "signInDeadlineMs=1500"},
                       40);
    {
        // The clients are kept in this block and all disconnect at its end, before the next part
        // looks for service.
        std::vector<std::unique_ptr<TestClient>> flood;
        // 60 connections against 40 descriptors. The kernel completes the handshake for queued
        // ones, so a client can be connected although the server has not accepted it.
        for (int i = 0; i < 60; ++i) flood.push_back(std::make_unique<TestClient>(server.Port()));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The sample runs from about 300 to 1300 ms, before the 1500 ms sign-in deadline starts to
        // free descriptors. A loop retrying accept without pause would use close to 1 s of CPU in
        // that second; 0.3 leaves room for normal work.
        double cpu0 = server.CpuSeconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_LT(server.CpuSeconds() - cpu0, 0.3) << "busy while out of descriptors";
        std::regex backingOff("accept failed: .*; backing off");
        auto log = server.Log();
        EXPECT_TRUE(std::regex_search(log, backingOff)) << log;
        if (::testing::Test::HasFailure()) return;
    }
    // The flood is gone: a player is served again, and one line says so.
    bool served = false;
    // Each try is a new connection, as recovery takes a moment. Any reply counts as service; 40
    // tries of 500 ms bound the wait at about 20 s.
    for (int i = 0; i < 40 && !served; ++i) {
        TestClient player(server.Port());
        player.Guest("after-the-flood");
        served = player.Next(std::chrono::milliseconds(500)).has_value();
    }
    auto log = server.Log();
    EXPECT_TRUE(served) << log;
    EXPECT_NE(log.find("accepting again"), std::string::npos);
    // One line per spell of failures, not one per failed accept.
    size_t lines = 0;
    for (size_t at = log.find("backing off"); at != std::string::npos;
         at = log.find("backing off", at + 1))
        ++lines;
    // A few spells are normal, since descriptors freed at the deadline are taken again by queued
    // connections. A line per failed accept would go far past 5.
    EXPECT_LE(lines, 5u);
}

// Runs the program with `env` added and its output to `errFile`; its exit code.
int RunToEnd(std::vector<std::string> args, const std::vector<std::string>& env = {},
             const std::string& errFile = "/dev/null") {
    pid_t pid = fork();
    if (pid == 0) {
        // Both output streams go to this file, emptied on each run, so a test can compare
        // everything the program printed.
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        dup2(err, 1);
        // putenv() keeps the pointer and does not copy; the strings in `env` stay alive in the
        // child until exec replaces it.
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        test::Exec(args);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A crash by signal gives -1, which cannot be mistaken for the exit code 2 of a reported
    // error.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as empty, which lets a caller poll for a log that does not
// exist yet.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Process, ABadCommandLineOrDataDirectoryIsReportedNotCrashed) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "empty");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{DEVSERVER_BIN, "--frob"}, "unknown option"},
        {{DEVSERVER_BIN, "--data", "/nonexistent", "--db", ":memory:"}, "/nonexistent"},
        {{DEVSERVER_BIN, "--data", dir.File("empty"), "--db", ":memory:"}, "--data DIR"},
        {{DEVSERVER_BIN, "--data", test::DataDir(), "--db", ":memory:", "--log",
          "/nonexistent/x.log"},
         "/nonexistent/x.log"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(RunToEnd(c.args, {}, dir.File("err")), 2) << c.args[1];
        std::string err = ReadAll(dir.File("err"));
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        // One line of explanation per error, and a second one for the unknown option. More would
        // mean that a single mistake is reported several times.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.args[1] == "--frob" ? 2 : 1) << err;
    }
    EXPECT_EQ(RunToEnd({DEVSERVER_BIN, "--version"}, {}, dir.File("err")), 0);
    EXPECT_EQ(ReadAll(dir.File("err")), "esmfamil-server " PROJECT_VERSION "\n");
}

// Every option of the README's table is explained by --help and the manual page, and every
// option --help shows is one the parser takes, with a value of the form shown.
TEST(Process, TheHelpExplainsEveryOptionAndShowsOnlyRealOnes) {
    TempDir dir;
    ASSERT_EQ(RunToEnd({DEVSERVER_BIN, "--help"}, {}, dir.File("out")), 0);
    const std::string help = ReadAll(dir.File("out"));
    std::ifstream readme(std::string(SOURCE_ROOT) + "/devserver/README.md");
    const std::string man = ReadAll(std::string(SOURCE_ROOT) + "/packaging/man/esmfamil-server.6");
    ASSERT_FALSE(man.empty());
    int documented = 0;
    const std::regex row(R"(^\| `(--[a-z-]+))");
    for (std::string line; std::getline(readme, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, row)) continue;
        ++documented;
        const std::string name = m[1];
        // The space or '=' after the name keeps --admin from being satisfied by --admin-port.
        // Three small letters in a row on the same line stand for an explanation, since the
        // placeholders are in capitals.
        EXPECT_TRUE(std::regex_search(help, std::regex("\n  " + name + "[ =][^\n]*[a-z]{3}")))
            << name << " is not explained by --help";
        std::string roff = name;
        // The manual page writes each hyphen as "\-". For "--log" the first insert gives "\--log";
        // stepping by 2 passes the new backslash and its hyphen, and the second gives "\-\-log". A
        // smaller step would find the same hyphen again without end.
        for (size_t at = 0; (at = roff.find('-', at)) != std::string::npos; at += 2)
            roff.insert(at, "\\");
        EXPECT_NE(man.find(roff), std::string::npos) << name << " is not in the manual page";
    }
    // Guards against passing for nothing: if the table changed its form, the loop above would
    // match no row and check nothing.
    EXPECT_GE(documented, 10) << "the README's options table was not found";

    // A value of each form the help shows.
    const std::map<std::string, std::string> values = {
        {"HOST:PORT", "127.0.0.1:0"},          {"FILE", "x.db"}, {"DIR", "data"}, {"PORT", "0"},
        {"NAME=N", "connectionsPerAddress=3"}, {"N", "7"}};
    const std::regex shown(R"(\n  (--[a-z-]+)(?: ([A-Z:=]+))?)");
    int options = 0;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), shown);
         it != std::sregex_iterator(); ++it) {
        ++options;
        std::vector<std::string> args = {"esmfamil-server", (*it)[1]};
        if ((*it)[2].matched) {
            // A placeholder that is new in the help fails here until `values` has an example for
            // it.
            ASSERT_TRUE(values.count((*it)[2])) << (*it)[2];
            args.push_back(values.at((*it)[2]));
        }
        std::vector<const char*> argv;
        // argv points into the strings of `args`, which must not change from here on.
        for (auto& a : args) argv.push_back(a.c_str());
        EXPECT_NO_THROW(ParseOptions(int(argv.size()), argv.data(), "data")) << (*it)[1];
    }
    EXPECT_GE(options, documented);
}

// A copy laid out as a package installs it, away from the source tree: it finds its data
// beside itself, keeps the database under the state directory, logs to --log, and a
// SIGTERM leaves the database closed (no write-ahead log behind).
TEST(Process, AnInstalledCopyRunsWithoutTheSourceTree) {
    namespace fs = std::filesystem;
    TempDir dir;
    fs::create_directories(dir.path / "usr/games");
    fs::create_directories(dir.path / "usr/share/esmfamil-server");
    fs::copy_file(DEVSERVER_BIN, dir.path / "usr/games/esmfamil-server");
    fs::copy(test::DataDir(), dir.path / "usr/share/esmfamil-server/data",
             fs::copy_options::recursive);
    // The data directory of the source tree may hold a database from a local run; the copy must
    // start without one. Removing a missing file is no error.
    fs::remove(dir.path / "usr/share/esmfamil-server/data/devserver.db");
    const std::string log = dir.File("server.log");
    std::vector<std::string> args = {(dir.path / "usr/games/esmfamil-server").string(),
                                     "--listen",
                                     "127.0.0.1:0",
                                     "--fast",
                                     "--log",
                                     log};
    std::string state = "XDG_STATE_HOME=" + dir.File("state");
    pid_t pid = fork();
    if (pid == 0) {
        putenv(state.data());
        test::Exec(args);
    }
    std::smatch m;
    std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
    std::string text;
    // The log does not exist at first and reads as empty. 100 rounds of 50 ms allow about 5 s.
    for (int i = 0; i < 100 && !std::regex_search(text, m, listening); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        text = ReadAll(log);
    }
    // Searches again because the last round reads without searching. `m` refers into `text`, so
    // the port is taken from it before `text` is read anew below.
    ASSERT_TRUE(std::regex_search(text, m, listening)) << text;
    {
        TestClient c(uint16_t(std::stoi(m[1])));
        c.Guest("installed");
        c.SignInReplies();
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const fs::path db = dir.path / "state/esmfamil-server/devserver.db";
    EXPECT_TRUE(fs::exists(db));
    // SQLite removes the -wal file when the last connection closes properly, so one left behind
    // shows that the database was not closed.
    EXPECT_FALSE(fs::exists(db.string() + "-wal"));
    text = ReadAll(log);
    EXPECT_TRUE(std::regex_search(text, std::regex("^\\d{4}-\\d\\d-\\d\\dT[0-9:.]+ "))) << text;
    EXPECT_NE(text.find("stopped"), std::string::npos) << text;
    Rules rules;
    Store store(db.string(), rules, 0, 30);
    EXPECT_EQ(store.LedgerCount(1, "buypen"), 0);
}

}  // namespace
}  // namespace devserver

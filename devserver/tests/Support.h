// Test helpers: the shipped data, an in-memory peer, an in-process server on an
// ephemeral loopback port, a small blocking client, a log capture, and the server
// program run as a child process.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Catalog.h"
#include "Framing.h"
#include "Game.h"
#include "Log.h"
#include "Server.h"
#include "Settings.h"

namespace devserver::test {

inline std::string DataDir() {
    return std::string(SOURCE_ROOT) + "/devserver/data";
}
inline Settings ShippedSettings() {
    return Settings::Load(DataDir() + "/settings.json");
}
// The shipped settings without the per-address caps: every test connects from 127.0.0.1
// or from in-memory peers that share one empty address. Tests of the caps set them.
inline Settings LoopbackSettings() {
    Settings s = ShippedSettings();
    s.limits.connectionsPerAddress = 0;
    s.limits.guestsPerAddressPerMinute = 0;
    s.limits.submissionsPerAddressPerMinute = 0;
    s.limits.storedEventsPerAddressPerMinute = 0;
    s.limits.codeRequestsPerAddressPerHour = 0;
    s.limits.signedInPerAddress = 0;
    s.limits.logLinesPerAddressPerMinute = 0;
    return s;
}
// The loopback settings with the limits `f` sets.
inline Settings WithLimits(const std::function<void(Limits&)>& f) {
    Settings s = LoopbackSettings();
    f(s.limits);
    return s;
}
inline Catalog ShippedCatalog() {
    return Catalog::Load(DataDir() + "/catalog.json");
}

struct Msg {
    std::string name, payload;
    // Throws on a payload that isn't JSON, an empty one included. The ordered type keeps keys as
    // they were sent, so tests can check their order.
    nlohmann::ordered_json Json() const { return nlohmann::ordered_json::parse(payload); }
};

// Keeps every log line while it lives.
class LogCapture {
  public:
    LogCapture() {
        SetLogSink([this](std::string_view line) {
            // The server logs on its own thread while a test reads, so both sides take the lock.
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    // The sink holds `this`, so it is taken away before the lines and the mutex are destroyed.
    ~LogCapture() { SetLogSink(nullptr); }
    // Gives a copy, so callers can loop over it without the lock while more lines arrive.
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Counts lines that contain the text, not occurrences: a line holding it twice adds one.
    size_t Count(const std::string& part) {
        size_t n = 0;
        for (const auto& l : Lines()) n += l.find(part) != std::string::npos;
        return n;
    }
    // The code of the last dev SMS line for `phone`, or -1.
    int LastCode(const std::string& phone) {
        int code = -1;
        // The phone goes into the pattern as it is, so it should be digits only; a plus sign would
        // act as an operator. Later matches overwrite earlier ones, and a code logged as 0427
        // comes back as 427.
        std::regex re("DEV-SMS .* code for " + phone + ": ([0-9]+)");
        for (const auto& l : Lines()) {
            std::smatch m;
            if (std::regex_search(l, m, re)) code = std::stoi(m[1]);
        }
        return code;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class FakePeer : public Peer {
  public:
    explicit FakePeer(uint64_t i = 1) {
        id = i;
        remote = "fake";
    }
    void Send(std::string_view name, std::string_view payload) override {
        sent.push_back({std::string(name), std::string(payload)});
    }
    void Close() override { closed = closing = true; }
    // Messages of one name, in order.
    std::vector<Msg> Named(const std::string& name) const {
        std::vector<Msg> out;
        for (const auto& m : sent)
            if (m.name == name) out.push_back(m);
        return out;
    }
    Msg Last(const std::string& name) const {
        auto all = Named(name);
        EXPECT_FALSE(all.empty()) << "no " << name;
        return all.empty() ? Msg{} : all.back();
    }
    std::vector<Msg> sent;
    bool closed = false;
};

// The game with a manual clock, no sockets.
struct TestGame {
    explicit TestGame(Settings s = LoopbackSettings(), std::string db = ":memory:")
        : game(
              std::move(s), ShippedCatalog(), db, [this] { return now + wallStep; }, 7,
              [this] { return now; }) {}
    void Send(Peer& p, const std::string& name, const std::string& payload = "") {
        game.GetHub().Dispatch(p, name + ":" + payload);
    }
    void Guest(FakePeer& p, const std::string& device) {
        game.GetHub().Attach(p);
        Send(p, "SignIn",
             R"({"I":")" + device +
                 R"(","O":"os","T":"","P":"","G":true,"H":"2.6c","F":false,"GV":"2.6c"})");
        ASSERT_NE(p.userId, 0);
    }
    Account Acc(const Peer& p) {
        auto a = game.GetStore().Load(p.userId);
        EXPECT_TRUE(a.has_value());
        return a.value_or(Account{});
    }
    // `now` moves both clocks; `wallStep` moves only the wall clock, as a host's clock
    // being set back or forward does.
    int64_t now = 1'800'000'000'000;  // a fixed Unix time in ms
    int64_t wallStep = 0;
    Game game;
};

// Three signed-in guests "a", "b" and "c": a and b behind one address, c behind another.
struct TwoAddresses {
    explicit TwoAddresses(TestGame& g) {
        a.address = b.address = "10.0.0.1";
        c.address = "10.0.0.2";
        g.Guest(a, "a");
        g.Guest(b, "b");
        g.Guest(c, "c");
    }
    FakePeer a{1}, b{2}, c{3};
};

// The real server on an ephemeral loopback port, run on its own thread.
class TestServer {
  public:
    explicit TestServer(std::string db = ":memory:", Settings s = LoopbackSettings()) {
        s.MakeFast();
        // The clock is the system's plus an offset, so a test can jump ahead without waiting.
        game = std::make_unique<Game>(
            std::move(s), ShippedCatalog(), db, [this] { return SystemNowMs() + offsetMs.load(); },
            11);
        // Port 0 lets the system choose a free port, which Port() then reports. Start runs before
        // the thread does, so nothing else touches the server yet.
        server = std::make_unique<Server>(io, *game, "127.0.0.1", 0, std::nullopt);
        server->Start();
        thread = std::thread([this] { io.run(); });
    }
    ~TestServer() {
        // Stop has to run on the server's thread, so it is posted there. The join then waits for
        // io.run() to return, and only after that are the members destroyed.
        asio::post(io, [this] { server->Stop(); });
        thread.join();
    }
    uint16_t Port() const { return server->Port(); }
    // Runs f on the server's thread and gives its result.
    template <class F>
    auto Run(F f) {
        // The caller blocks until f has run, and an exception from f is thrown again here. Calling
        // this on the server's own thread would wait for ever.
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto fut = task.get_future();
        asio::post(io, [&task] { task(); });
        return fut.get();
    }
    // Atomic because the test's thread sets it while the server's thread reads the clock.
    std::atomic<int64_t> offsetMs{0};
    // The order of these members matters: they are destroyed from the bottom up, so the server
    // goes before the game and the io_context it uses.
    asio::io_context io{1};
    std::unique_ptr<Game> game;
    std::unique_ptr<Server> server;
    std::thread thread;
};

// A blocking loopback client with timeouts.
class TestClient {
  public:
    explicit TestClient(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ADD_FAILURE() << "connect failed";
        }
        int one = 1;
        // Sends small messages at once instead of holding them back to be joined.
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~TestClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    void Raw(std::string_view bytes) {
        while (!bytes.empty()) {
            // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write
            // to a closed connection into an error, where SIGPIPE would end the whole test
            // process.
            ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            bytes.remove_prefix(size_t(n));
        }
    }
    void Send(const std::string& name, const std::string& payload = "") {
        Raw(Frame(name, payload));
    }
    // Only sends; the replies are left for the caller to read. Both identifiers come from the
    // device, so two devices differ in both.
    void Guest(const std::string& device) {
        Send("SignIn", R"({"I":")" + device + R"(","O":"os-)" + device +
                           R"(","T":"","P":"","G":true,"H":"2.6c","F":false,"GV":"2.6c"})");
    }
    void WithToken(const std::string& token) {
        Send("SignIn", R"({"I":"","O":"","T":")" + token +
                           R"(","P":"","G":false,"H":"2.6c","F":false,"GV":"2.6c"})");
    }
    // The next message, or nullopt after the timeout or when the server closed.
    std::optional<Msg> Next(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        // Queued messages go out first, so those that came before a close are still delivered. One
        // read may hold part of a message or several, so the loop goes on until at least one is
        // complete.
        while (queue_.empty()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || closed_) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0) return std::nullopt;
            char buf[16384];
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closed_ = true;
                return std::nullopt;
            }
            std::vector<std::string> out;
            // The reader is a member, so a message cut off at the end of this buffer can be
            // finished by the next read.
            reader_.Feed(std::string_view(buf, size_t(n)), out);
            for (auto& m : out) {
                Message split = SplitMessage(m);
                queue_.push_back({std::string(split.name), std::string(split.payload)});
            }
        }
        Msg m = queue_.front();
        queue_.erase(queue_.begin());
        return m;
    }
    // Skips messages until one named `name`; fails the test when none comes.
    Msg Expect(const std::string& name,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // At least 1 ms is passed on even after the deadline, so messages that have already
            // arrived are looked at before giving up.
            auto m = Next(std::max(left, std::chrono::milliseconds(1)));
            if (!m) {
                ADD_FAILURE() << "no " << name << " arrived";
                return {};
            }
            if (m->name == name) return *m;
            // Kept, so a test can still examine what came before the awaited message.
            skipped.push_back(*m);
        }
    }
    // True when nothing named `name` arrives within the time.
    bool Quiet(const std::string& name,
               std::chrono::milliseconds time = std::chrono::milliseconds(300)) {
        auto deadline = std::chrono::steady_clock::now() + time;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return true;
            auto m = Next(left);
            // A closed connection counts as quiet too. Messages read here are dropped, not added
            // to `skipped`.
            if (!m) return true;
            if (m->name == name) return false;
        }
    }
    // Sign-in replies up to "LeaderBoardReward", in order.
    std::vector<Msg> SignInReplies() {
        std::vector<Msg> out;
        for (;;) {
            auto m = Next();
            if (!m) {
                ADD_FAILURE() << "sign-in replies stopped after " << out.size();
                return out;
            }
            out.push_back(*m);
            // The closing message is part of the result. A refused sign-in ends the list as well,
            // so the caller doesn't sit out the timeout.
            if (m->name == "LeaderBoardReward" || m->payload == "SignInError") return out;
        }
    }
    // Ping round trip: true when the connection still answers.
    bool Alive() {
        Send("Ping");
        for (;;) {
            // Other messages are dropped on the way to the Pong, and each one starts a new
            // timeout.
            auto m = Next();
            if (!m) return false;
            if (m->name == "Pong") return true;
        }
    }
    bool ClosedByServer(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        // The close shows only when a read fails or returns nothing, so this keeps reading in 50
        // ms slices and drops whatever still arrives.
        while (!closed_ && std::chrono::steady_clock::now() < deadline)
            Next(std::chrono::milliseconds(50));
        return closed_;
    }
    std::vector<Msg> skipped;

  private:
    int fd_ = -1;
    bool closed_ = false;
    FrameReader reader_;
    std::vector<Msg> queue_;
};

// A fresh folder under the system's temporary one, removed with all in it.
struct TempDir {
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("devserver-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
    static inline int counter = 0;
};

// In a forked child: becomes the program `args` names; exits 127 when it cannot.
[[noreturn]] inline void Exec(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

#ifdef DEVSERVER_BIN  // the server's own tests know where its program is
// Runs the server program on :memory: with the shipped data and `extra` arguments until it
// exits or 3 s pass; its exit code (-1 when it was still running and got killed) and its
// log. `env` sets (or, with nullptr, removes) variables of the child's environment.
inline std::pair<int, std::string> RunServer(
    std::vector<std::string> extra,
    const std::vector<std::pair<std::string, const char*>>& env = {}) {
    int err[2];
    EXPECT_EQ(pipe(err), 0);
    std::vector<std::string> args = {DEVSERVER_BIN, "--listen", "127.0.0.1:0", "--db",
                                     ":memory:",    "--data",   DataDir()};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
        for (const auto& [name, value] : env) {
            if (value)
                setenv(name.c_str(), value, 1);
            else
                unsetenv(name.c_str());
        }
        Exec(args);
    }
    close(err[1]);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    std::string log;
    int status = 0, code = -1;
    for (int i = 0; i < 300; ++i) {
        char buf[4096];
        ssize_t n;
        while ((n = read(err[0], buf, sizeof buf)) > 0) log.append(buf, size_t(n));
        if (log.find("listening on") != std::string::npos) break;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            break;
        }
        usleep(10'000);
    }
    if (code == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(err[0]);
    return {code, log};
}
#endif

}  // namespace devserver::test

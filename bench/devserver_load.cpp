// Load tool for the reference server, loopback only. Phase 1 holds N signed-in
// connections that each send "Ping" every few seconds and reports the Ping-to-Pong
// times with the server's CPU and memory; phase 2 raises the rate of new guest
// sign-ins step by step until the p99 of the "SignIn" reply passes 50 ms.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <asio.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// The default paths are relative, so they resolve against the directory the tool is started from.
struct Args {
    std::string server = "build/devserver/devserver";
    std::string data = "devserver/data";
    std::string cpus;  // taskset list for the server, e.g. "0,1"
    int connections = 1000;
    int pingSeconds = 40;
    int interval = 5;       // seconds between one connection's pings; 0: the next at each Pong
    int clientThreads = 1;  // threads of the load tool, each with its share of connections
    int stepSeconds = 3;
    int firstRate = 100;
    double limitMs = 50;
    bool pingOnly = false;  // --ping-only 1: skip the sign-in phase
};

struct Child : bench::ServerProcess {
    std::string db;
};

// The tag and the process id keep the files of the two phases, and of runs side by side, apart.
Child StartServer(const Args& a, const std::string& tag) {
    Child c;
    const std::string base = "/tmp/devserver_load_" + tag + "_" + std::to_string(getpid());
    // A real database file: sign-ins write accounts through SQLite's WAL as in use.
    c.db = base + ".db";
    std::vector<std::string> args;
    // taskset sets the affinity and then execs the rest of the list, so no wrapper process stays
    // in front of the server.
    if (!a.cpus.empty()) args = {"/usr/bin/taskset", "-c", a.cpus};
    // Every simulated player comes from 127.0.0.1: the per-address caps are off here.
    for (std::string s :
         {a.server, std::string("--listen"), std::string("127.0.0.1:0"), std::string("--db"),
          std::string(":memory:"), std::string("--dev"), std::string("--data"), a.data})
        args.push_back(s);
    for (const auto& s : bench::LoopbackLimitArgs(a.server)) args.push_back(s);
    // Only the base part is assigned, which leaves the db path set above in place.
    static_cast<bench::ServerProcess&>(c) = bench::StartServerProcess(args, base + ".log", 5);
    return c;
}

// waitpid blocks until the server has exited and reaps it. Its /proc entry is gone after that, so
// the callers take their last CPU and memory readings before this call.
void StopServer(Child& c) {
    kill(c.pid, SIGTERM);
    int status;
    waitpid(c.pid, &status, 0);
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((c.db + suffix).c_str());
}

// utime + stime of the process in seconds, and its resident and peak memory in KiB.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // The process name stands in parentheses and may itself hold spaces or brackets, so the split
    // begins two characters after the last ')'.
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string field;
    // f[0] is field 3, so field n sits at f[n - 3]: utime at f[11] and stime at f[12]. Both count
    // clock ticks; 250 ticks at 100 per second make 2.5 s.
    std::vector<std::string> f;
    while (rest >> field) f.push_back(field);
    // Fields after the name start at "state" (field 3); utime is field 14, stime 15.
    return (std::stod(f[11]) + std::stod(f[12])) / double(sysconf(_SC_CLK_TCK));
}
// The key includes its colon, as in "VmRSS:". stol skips the blanks before the number and stops at
// the unit behind it. The result is -1 if no line starts with the key.
long MemoryKiB(pid_t pid, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key) + 1));
    return -1;
}

// Takes a copy because it sorts. With 150 values, p 99 gives index 148; p 100 would give 150 and
// is held at 149, the maximum. An empty list gives 0, which a caller can't tell from a very fast
// result.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, size_t(p / 100.0 * double(v.size())));
    return v[i];
}

// Reads until a message named `name` has arrived; false on error.
asio::awaitable<bool> ReadUntil(tcp::socket& s, std::string& buf, std::string_view name) {
    // The colon makes the whole name count: "SignIn:" does not match a longer name that merely
    // begins with SignIn.
    std::string key = std::string(name) + ":";
    for (;;) {
        size_t end;
        while ((end = buf.find("<eof>")) != std::string::npos) {
            bool hit = buf.compare(0, key.size(), key) == 0;
            // Each complete message is removed with its five-character end mark, whether it
            // matched or not. Messages behind the match stay in buf, so the caller must pass the
            // same buffer to its next call on this socket.
            buf.erase(0, end + 5);
            if (hit) co_return true;
        }
        char tmp[16384];
        asio::error_code ec;
        size_t n = co_await s.async_read_some(asio::buffer(tmp),
                                              asio::redirect_error(asio::use_awaitable, ec));
        if (ec) co_return false;
        buf.append(tmp, n);
    }
}

// The device name goes into the JSON unescaped, so it must hold no quotes or backslashes. The
// callers build it from letters, digits and hyphens.
std::string SignIn(const std::string& device) {
    return "SignIn:{\"I\":\"" + device +
           "\",\"O\":\"load\",\"T\":\"\",\"P\":\"\",\"G\":true,\"H\":\"2.6c\",\"F\":false,"
           "\"GV\":\"2.6c\"}<eof>";
}

// There is one state per client thread, touched only by the connections on that thread, so the
// counters need no lock. PingPhase adds the states up after the threads have ended.
struct PingState {
    int signedIn = 0, failed = 0;
    std::vector<double> ms;
    Clock::time_point start, end;
};

// The coroutine keeps references to a and st, so both must outlive the run of its io_context. A
// failed sign-in or ping ends the connection for good and counts once in failed.
asio::awaitable<void> PingClient(tcp::endpoint ep, int index, const Args& a, PingState& st) {
    auto ex = co_await asio::this_coro::executor;
    tcp::socket s(ex);
    asio::error_code ec;
    co_await s.async_connect(ep, asio::redirect_error(asio::use_awaitable, ec));
    std::string buf;
    // Index and process id give each connection a device name of its own, also against those of
    // another run.
    std::string hello = SignIn("ping-" + std::to_string(index) + "-" + std::to_string(getpid()));
    if (!ec)
        co_await asio::async_write(s, asio::buffer(hello),
                                   asio::redirect_error(asio::use_awaitable, ec));
    if (ec || !co_await ReadUntil(s, buf, "LeaderBoardReward")) {
        ++st.failed;
        co_return;
    }
    ++st.signedIn;
    // With 1000 connections and an interval of 5 s, connection 1 starts 5 ms after connection 0
    // and connection 999 at 4.995 s. That product passes the range of a 32-bit int, hence the
    // int64_t.
    asio::steady_timer timer(ex);
    // Start times spread evenly over one interval, so the pings arrive at a steady rate.
    auto next =
        st.start + std::chrono::microseconds(int64_t(index) * a.interval * 1000000 / a.connections);
    static const std::string ping = "Ping:<eof>";
    // Without an interval the next Ping follows each Pong: the rate is what the server takes.
    while (a.interval > 0 ? next < st.end : Clock::now() < st.end) {
        // The expiry is an absolute time, so slow replies do not shift the later pings. If next
        // has already passed, the wait ends at once; with interval 0 that holds for each ping
        // after the start.
        timer.expires_at(next);
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        // The clock starts after the wait, so a ping sent late because the previous Pong was slow
        // does not have that delay in its figure.
        auto t0 = Clock::now();
        co_await asio::async_write(s, asio::buffer(ping),
                                   asio::redirect_error(asio::use_awaitable, ec));
        if (ec || !co_await ReadUntil(s, buf, "Pong")) {
            ++st.failed;
            co_return;
        }
        st.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // next must stay below st.end, so with 5 s and 40 s connection 0 pings at 0, 5, up to 35
        // s, eight times.
        next += std::chrono::seconds(a.interval);
    }
}

void PingPhase(const Args& a) {
    Child server = StartServer(a, "ping");
    tcp::endpoint ep(asio::ip::address_v4::loopback(), server.port);
    int threads = std::max(1, a.clientThreads);
    // An io_context can't be moved, so the vector gets its final size here and must not grow.
    std::vector<asio::io_context> ios(static_cast<size_t>(threads));
    std::vector<PingState> states(static_cast<size_t>(threads));
    // Everyone signs in first (connections are opened over the first seconds), then pings.
    auto start = Clock::now() + std::chrono::seconds(3 + a.connections / 500);
    // With 1000 connections start lies 3 + 1000 / 500 = 5 s ahead, and all the connections have
    // that time to sign in.
    auto end = start + std::chrono::seconds(a.pingSeconds);
    for (auto& st : states) {
        st.start = start;
        st.end = end;
    }
    // Connections are dealt out in turn, and context and state use the same index. This is what
    // keeps each state on a single thread.
    for (int i = 0; i < a.connections; ++i)
        asio::co_spawn(ios[size_t(i % threads)], PingClient(ep, i, a, states[size_t(i % threads)]),
                       asio::detached);
    double cpu0 = 0;
    long rssBefore = 0;
    // The first reading is taken when the pings begin, which keeps the cost of the sign-ins out of
    // the CPU figure.
    asio::steady_timer mark(ios[0], start);
    mark.async_wait([&](auto) {
        cpu0 = CpuSeconds(server.pid);
        rssBefore = MemoryKiB(server.pid, "VmRSS:");
    });
    double cpu1 = 0;
    long rss = 0, hwm = 0;
    // The second reading is due exactly pingSeconds after the first, so the CPU share can be
    // divided by that time even if the last Pongs arrive later.
    asio::steady_timer endMark(ios[0], end);
    endMark.async_wait([&](auto) {
        cpu1 = CpuSeconds(server.pid);
        rss = MemoryKiB(server.pid, "VmRSS:");
        hwm = MemoryKiB(server.pid, "VmHWM:");
    });
    std::vector<std::thread> running;
    // The main thread runs context 0 itself. Each run() returns once the coroutines and timers of
    // its context are finished, so the joins below need no stop signal.
    for (int t = 1; t < threads; ++t) running.emplace_back([&ios, t] { ios[size_t(t)].run(); });
    ios[0].run();
    for (auto& t : running) t.join();
    StopServer(server);
    // The raw samples are merged before the percentiles are taken, since percentiles of single
    // threads can't be combined into one.
    PingState st;
    for (auto& s : states) {
        st.signedIn += s.signedIn;
        st.failed += s.failed;
        st.ms.insert(st.ms.end(), s.ms.begin(), s.ms.end());
    }
    double seconds = double(a.pingSeconds);
    if (a.interval > 0)
        std::printf("ping phase: %d connections signed in (%d failed), ping every %d s for %d s\n",
                    st.signedIn, st.failed, a.interval, a.pingSeconds);
    else
        std::printf(
            "ping phase: %d connections signed in (%d failed), each pinging again at its Pong "
            "for %d s\n",
            st.signedIn, st.failed, a.pingSeconds);
    std::printf("  pings answered: %zu  p50 %.3f ms  p90 %.3f ms  p99 %.3f ms  max %.3f ms\n",
                st.ms.size(), Percentile(st.ms, 50), Percentile(st.ms, 90), Percentile(st.ms, 99),
                Percentile(st.ms, 100));
    std::printf("  throughput: %.0f pongs per second\n", double(st.ms.size()) / seconds);
    std::printf(
        "  server CPU during pings: %.2f%% of one core; RSS %ld KiB (at start of pings %ld KiB, "
        "peak %ld KiB)\n",
        100.0 * (cpu1 - cpu0) / seconds, rss, rssBefore, hwm);
}

// Each rate gets a new state, so the samples of one step never enter the p99 of another.
struct StepState {
    std::vector<double> ms;
    int failed = 0;
    int open = 0;
};

// Each client starts at its own set time, whether or not earlier ones have been answered, so a
// server that falls behind builds up a queue that shows in the p99. device is taken by value
// because the caller passes a temporary.
asio::awaitable<void> SignInClient(tcp::endpoint ep, std::string device, Clock::time_point at,
                                   StepState& st) {
    auto ex = co_await asio::this_coro::executor;
    asio::steady_timer timer(ex, at);
    asio::error_code ec;
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    tcp::socket s(ex);
    ++st.open;
    co_await s.async_connect(ep, asio::redirect_error(asio::use_awaitable, ec));
    std::string buf, hello = SignIn(device);
    // Taken after the connect, so the figure covers the request and its reply but not the
    // connection setup.
    auto t0 = Clock::now();
    if (!ec)
        co_await asio::async_write(s, asio::buffer(hello),
                                   asio::redirect_error(asio::use_awaitable, ec));
    if (ec || !co_await ReadUntil(s, buf, "SignIn")) {
        ++st.failed;
        --st.open;
        co_return;
    }
    st.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    // Reads the rest of the sign-in replies outside the timing, so the socket isn't closed while
    // the server is still sending them.
    co_await ReadUntil(s, buf, "LeaderBoardReward");
    --st.open;
}

void SignInPhase(const Args& a) {
    Child server = StartServer(a, "signin");
    tcp::endpoint ep(asio::ip::address_v4::loopback(), server.port);
    std::printf("sign-in phase: new guest accounts at a rising rate, %d s per step\n",
                a.stepSeconds);
    int lastGood = 0;
    // Counts on across the steps, so each sign-in brings a device the server has not seen and
    // creates a new account.
    int serial = 0;
    // Doubling first, then steps of a quarter, so the figure is not only a power of two.
    for (int rate = a.firstRate; rate <= 100000; rate = rate < 800 ? rate * 2 : rate + rate / 4) {
        // From the default first rate the steps are 100, 200, 400, 800, 1000, 1250, 1562; the
        // quarter is rounded down.
        asio::io_context io(1);
        StepState st;
        // The lead of 100 ms leaves time to spawn the clients before the first one is due.
        auto t0 = Clock::now() + std::chrono::milliseconds(100);
        int total = rate * a.stepSeconds;
        for (int i = 0; i < total; ++i) {
            auto at = t0 + std::chrono::microseconds(int64_t(i) * 1000000 / rate);
            asio::co_spawn(io, SignInClient(ep, "rate-" + std::to_string(serial++), at, st),
                           asio::detached);
        }
        // The spawned clients don't run before io.run(), so this reading comes ahead of the step's
        // load.
        double cpu0 = CpuSeconds(server.pid);
        auto w0 = Clock::now();
        io.run();
        double wall = std::chrono::duration<double>(Clock::now() - w0).count();
        double cpu = CpuSeconds(server.pid) - cpu0;
        double p99 = Percentile(st.ms, 99);
        std::printf(
            "  %6d/s: %zu answered, %d failed, p50 %.2f ms, p99 %.2f ms, server CPU %.0f%% of one "
            "core\n",
            rate, st.ms.size(), st.failed, Percentile(st.ms, 50), p99, 100.0 * cpu / wall);
        // The failures need their own test: a step in which nothing was answered has a p99 of 0
        // and would pass the limit.
        if (p99 > a.limitMs || st.failed > 0) break;
        lastGood = rate;
    }
    std::printf("  highest step with p99 <= %.0f ms: %d sign-ins per second\n", a.limitMs,
                lastGood);
    std::printf("  server peak RSS %ld KiB\n", MemoryKiB(server.pid, "VmHWM:"));
    StopServer(server);
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i], v = argv[i + 1];
        if (k == "--server")
            a.server = v;
        else if (k == "--data")
            a.data = v;
        else if (k == "--cpus")
            a.cpus = v;
        else if (k == "--connections")
            a.connections = std::stoi(v);
        else if (k == "--ping-seconds")
            a.pingSeconds = std::stoi(v);
        else if (k == "--interval")
            a.interval = std::stoi(v);
        else if (k == "--step-seconds")
            a.stepSeconds = std::stoi(v);
        else if (k == "--first-rate")
            a.firstRate = std::stoi(v);
        else if (k == "--client-threads")
            a.clientThreads = std::stoi(v);
        else if (k == "--ping-only")
            a.pingOnly = v == "1";
        else {
            std::fprintf(stderr, "unknown option %s\n", k.c_str());
            return 2;
        }
    }
    // With the signal ignored, writing to a connection the server has closed gives an error that
    // is counted, and does not end the tool.
    signal(SIGPIPE, SIG_IGN);
    PingPhase(a);
    if (!a.pingOnly) SignInPhase(a);
    return 0;
}

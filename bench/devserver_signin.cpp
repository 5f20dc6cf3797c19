// Sign-in time of the reference server against the size of its database, loopback only.
// Databases of growing size are filled through the store's own code (guests, then this
// week's results spread over them: ten results a player), one server runs on each, all
// pinned to the same core, and sign-ins are timed from the request to the last of their
// replies ("LeaderBoardReward"), the servers taken in turn each round. The empty database
// is the baseline: every figure is also given as a ratio against it from the same run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"
#include "Settings.h"
#include "Social.h"
#include "Store.h"

using Clock = std::chrono::steady_clock;

namespace {

struct Args {
    std::string server = "build/devserver/devserver";
    std::string data = "devserver/data";
    std::string cpu = "0";  // taskset list for every server
    std::vector<int64_t> sizes = {0, 10000, 100000, 1000000};
    int rounds = 11;
    int perRound = 10;  // sign-ins of each kind per server and round
    bool reuse = false;
};

std::string DbPath(int64_t results) {
    return "/tmp/bench_devserver_signin_" + std::to_string(results) + ".db";
}
std::string Device(int64_t player) {
    return "fill-" + std::to_string(player);
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Players and results written by the store itself, as the server would have written them.
void Fill(const Args& a, int64_t results) {
    std::string path = DbPath(results);
    if (a.reuse && std::filesystem::exists(path)) return;
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path + s);
    devserver::Settings settings = devserver::Settings::Load(a.data + "/settings.json");
    devserver::Store store(path, settings.rules, 0, 30);
    // Filling only: a crash here loses nothing anyone needs.
    store.Database().ExecScript("PRAGMA synchronous=OFF");
    int64_t now = NowMs();
    int64_t week = devserver::Social::WeekStart(now);
    int64_t players = results / 10;
    auto t0 = Clock::now();
    std::vector<int64_t> ids;
    for (int64_t p = 0; p < players; ++p)
        ids.push_back(store.CreateGuest(Device(p), "bench", "guest", now));
    std::mt19937_64 rng(42);
    for (int64_t r = 0; r < results; ++r) {
        int64_t user = ids[size_t(rng() % ids.size())];
        int mode = int(rng() % 5);
        int score = int(rng() % 61);
        int64_t at = week + int64_t(rng() % uint64_t(std::max<int64_t>(1, now - week)));
        store.RecordResult(user, mode, score, int(rng() % 3), 30000, at);
    }
    std::fprintf(stderr, "filled %s: %lld players, %lld results in %.1f s\n", path.c_str(),
                 (long long)players, (long long)results,
                 std::chrono::duration<double>(Clock::now() - t0).count());
}

using Child = bench::ServerProcess;

Child Start(const Args& a, int64_t results) {
    // Every sign-in comes from 127.0.0.1.
    std::vector<std::string> args = {"/usr/bin/taskset", "-c",          a.cpu,  a.server,
                                     "--listen",         "127.0.0.1:0", "--db", DbPath(results),
                                     "--data",           a.data,        "--dev"};
    for (const auto& s : bench::LoopbackLimitArgs(a.server)) args.push_back(s);
    return bench::StartServerProcess(args,
                                     "/tmp/bench_devserver_signin_" + std::to_string(results) +
                                         "_" + std::to_string(getpid()) + ".log",
                                     60);
}

// One sign-in on a fresh connection, in ms until its last reply; negative on failure.
double SignIn(uint16_t port, const std::string& device) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    std::string hello = "SignIn:{\"I\":\"" + device +
                        "\",\"O\":\"bench\",\"T\":\"\",\"P\":\"\",\"G\":true,\"H\":\"2.6c\","
                        "\"F\":false,\"GV\":\"2.6c\"}<eof>";
    auto t0 = Clock::now();
    if (write(fd, hello.data(), hello.size()) != ssize_t(hello.size())) {
        close(fd);
        return -1;
    }
    std::string buf;
    char tmp[65536];
    const std::string last = "LeaderBoardReward:";
    for (;;) {
        // The last reply is complete once its end mark follows its name.
        auto at = buf.find(last);
        if (at != std::string::npos && buf.find("<eof>", at) != std::string::npos) break;
        ssize_t n = read(fd, tmp, sizeof tmp);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        buf.append(tmp, size_t(n));
    }
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    close(fd);
    return ms;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        std::string k = argv[i];
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (k == "--server")
            a.server = next();
        else if (k == "--data")
            a.data = next();
        else if (k == "--cpu")
            a.cpu = next();
        else if (k == "--rounds")
            a.rounds = std::stoi(next());
        else if (k == "--per-round")
            a.perRound = std::stoi(next());
        else if (k == "--reuse")
            a.reuse = true;
        else if (k == "--sizes") {
            a.sizes.clear();
            std::string list = next();
            for (size_t p = 0; p < list.size();) {
                size_t q = list.find(',', p);
                a.sizes.push_back(std::stoll(list.substr(p, q - p)));
                p = q == std::string::npos ? list.size() : q + 1;
            }
        } else {
            std::fprintf(stderr, "unknown option %s\n", k.c_str());
            return 2;
        }
    }
    signal(SIGPIPE, SIG_IGN);
    if (a.sizes.empty() || a.sizes[0] != 0) a.sizes.insert(a.sizes.begin(), 0);  // the baseline
    std::vector<Child> servers;
    for (int64_t n : a.sizes) {
        Fill(a, n);
        auto t0 = Clock::now();
        servers.push_back(Start(a, n));
        std::fprintf(stderr, "server on %lld results listening after %.2f s\n", (long long)n,
                     std::chrono::duration<double>(Clock::now() - t0).count());
    }
    // Per server: round medians of new guests and of existing accounts.
    std::vector<std::vector<double>> fresh(servers.size()), known(servers.size());
    int serial = 0, failed = 0;
    for (int round = -1; round < a.rounds; ++round) {  // round -1 warms up and is not counted
        for (size_t s = 0; s < servers.size(); ++s) {
            std::vector<double> f, k;
            int64_t players = a.sizes[s] / 10;
            for (int i = 0; i < a.perRound; ++i) {
                double ms = SignIn(servers[s].port, "new-" + std::to_string(getpid()) + "-" +
                                                        std::to_string(serial++));
                if (ms < 0) ++failed;
                f.push_back(ms);
                // An existing account: a filled player, or on the empty database one made
                // by an earlier sign-in of this run.
                std::string device = players > 0 ? Device((serial * 7919) % players)
                                                 : "new-" + std::to_string(getpid()) + "-0";
                ms = SignIn(servers[s].port, device);
                if (ms < 0) ++failed;
                k.push_back(ms);
            }
            if (round >= 0) {
                fresh[s].push_back(Median(f));
                known[s].push_back(Median(k));
            }
        }
    }
    std::printf(
        "sign-in until its last reply, server pinned to cpu %s, median of %d rounds "
        "(each the median of %d sign-ins), servers taken in turn\n",
        a.cpu.c_str(), a.rounds, a.perRound);
    std::printf("%10s %10s %14s %8s %14s %8s %10s\n", "results", "players", "new guest ms", "ratio",
                "existing ms", "ratio", "RSS KiB");
    double base0 = Median(fresh[0]), base1 = Median(known[0]);
    for (size_t s = 0; s < servers.size(); ++s) {
        long rss = 0;
        std::ifstream in("/proc/" + std::to_string(servers[s].pid) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("VmRSS:", 0) == 0) rss = std::stol(line.substr(6));
        double f = Median(fresh[s]), k = Median(known[s]);
        std::printf("%10lld %10lld %14.3f %8.2f %14.3f %8.2f %10ld\n", (long long)a.sizes[s],
                    (long long)(a.sizes[s] / 10), f, f / base0, k, k / base1, rss);
    }
    if (failed) std::printf("%d sign-ins failed\n", failed);
    for (auto& c : servers) {
        kill(c.pid, SIGTERM);
        int status;
        waitpid(c.pid, &status, 0);
        std::remove(c.log.c_str());
    }
    return failed ? 1 : 0;
}

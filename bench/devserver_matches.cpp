// Load tool for the devserver's matches: starts the server (--fast, pinned to two cores,
// loopback only) and plays N classic matches at once, one scripted person and three bots
// each. Reports the delay from a round's end to its "Scoreboard", the server's CPU time
// and memory. Usage: bench_devserver_matches --server PATH [--matches 250] [--cores 0,1]
//                   [--deadline-s 120] [--db memory|file] [--db-from FILLED.db]
//                   [--spread-ms 7]
// "file" is a database file as `./run` uses; --db-from starts it as a copy of a filled one.
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Framing.h"
#include "ServerProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;
using Json = nlohmann::json;

// Shared by all players without a lock, because one thread runs their io_context. rounds counts a
// round once for each scripted person who sees its Scoreboard.
struct Figures {
    std::vector<double> stopMs, timeoutMs;  // round end → "Scoreboard"
    int done = 0, failed = 0, active = 0, maxActive = 0, rounds = 0;
    int botStops = 0;  // clock rounds a bot ended first by filling its sheet
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts its own copy. With 250 values, p 99 gives 247.5, cut to index 247; p 100 is held at the
// last index, 249, the maximum. No values give 0.
double Pct(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, size_t(p / 100.0 * double(v.size())));
    return v[i];
}

// The rules as shipped, with the waiting for other people cut to nothing so that each
// scripted person gets a room of its own (people joining together would share one).
std::string PrepareData(const std::string& shipped) {
    // The server gets a private copy named after this process, so the rules can be changed without
    // touching the shipped ones. main removes it at the end.
    std::string dir =
        std::filesystem::temp_directory_path() / ("devserver_matches_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::copy(shipped, dir, std::filesystem::copy_options::recursive);
    std::filesystem::remove(dir + "/devserver.db");
    Json rules = Json::parse(std::ifstream(dir + "/matches.json"));
    // Only these two values change, and the server is started with --fast.
    rules["fastTiming"]["humanWaitMs"] = 0;
    rules["fastTiming"]["botArrivalMs"] = 0;
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the server starts.
    std::ofstream(dir + "/matches.json") << rules.dump(1);
    return dir;
}

// Plays one match by reacting to the server's messages: sign in, join, answer each round, leave at
// GameComplete. Any other way out after connecting falls through to the end and counts as failed.
asio::awaitable<void> Play(tcp::endpoint ep, int index, Clock::time_point joinAt, Figures& f,
                           Clock::time_point deadline) {
    auto ex = co_await asio::this_coro::executor;
    tcp::socket s(ex);
    asio::error_code ec;
    co_await s.async_connect(ep, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
        ++f.failed;
        co_return;
    }
    // Without this, small frames such as RequestStop could be held back waiting for an
    // acknowledgement, and that delay would land in the figures.
    s.set_option(tcp::no_delay(true));
    // A write error is dropped here and left for the next read to notice. frame lives in the
    // coroutine until the write is done, as asio only refers to the buffer.
    auto send = [&](const std::string& name, const std::string& payload) -> asio::awaitable<void> {
        std::string frame = devserver::Frame(name, payload);
        asio::error_code wec;
        co_await asio::async_write(s, asio::buffer(frame),
                                   asio::redirect_error(asio::use_awaitable, wec));
    };
    co_await send("SignIn",
                  R"({"I":"load-)" + std::to_string(index) +
                      R"(","O":"os","T":"","P":"","G":true,"H":"2.6c","F":false,"GV":"2.6c"})");
    // Lives outside the loop because a read can end in the middle of a message; the reader has to
    // keep the beginning until the rest arrives.
    devserver::FrameReader reader;
    std::vector<std::string> msgs;
    char buf[16384];
    std::vector<std::string> words;
    Clock::time_point timerAt{}, stopAt{};
    bool stopped = false, playing = false;
    int round = 0;
    asio::steady_timer wait(ex);
    for (;;) {
        if (Clock::now() > deadline) break;
        size_t n = co_await s.async_read_some(asio::buffer(buf),
                                              asio::redirect_error(asio::use_awaitable, ec));
        if (ec) break;
        // Taken once, before any message is parsed, so the tool's own JSON work on this batch does
        // not lengthen the measured delays.
        Clock::time_point now = Clock::now();
        msgs.clear();
        reader.Feed(std::string_view(buf, n), msgs);
        for (const auto& m : msgs) {
            auto split = devserver::SplitMessage(m);
            std::string name(split.name), payload(split.payload);
            if (name == "LeaderBoardReward") {
                // Joins are spread a little so the server seats one person per room.
                wait.expires_at(joinAt);
                co_await wait.async_wait(asio::redirect_error(asio::use_awaitable, ec));
                co_await send("JoinNostaloji", "");
            } else if (name == "StartGame") {
                playing = true;
                // active is raised first and then compared, so maxActive includes this match.
                f.maxActive = std::max(f.maxActive, ++f.active);
            } else if (name == "ChosenUser") {
                if (Json::parse(payload)["M"].get<bool>())
                    co_await send("UserChooseALetter", std::to_string(index % 4));
            } else if (name == "GameData") {
                // Kept until StartTimer, which sends these words back as the answers.
                words = Json::parse(payload)["W"].get<std::vector<std::string>>();
            } else if (name == "StartTimer") {
                timerAt = now;
                // The sends are awaited one by one, so the answers leave in row order and all of
                // them are written before a RequestStop.
                for (size_t r = 0; r < words.size(); ++r) {
                    Json a;
                    a["R"] = r;
                    a["A"] = words[r];
                    co_await send("UpdateAnswer", a.dump());
                }
                // Every other round is stopped by the person, the rest end on the clock.
                stopped = round % 2 == 0;
                if (stopped) {
                    // round starts at 0, so the person stops the first, third and fifth rounds.
                    // The time is taken before the send, so the figure includes the request's way
                    // to the server.
                    stopAt = Clock::now();
                    co_await send("RequestStop", "");
                }
            } else if (name == "Scoreboard") {
                // Raised only here, so the next StartTimer sees the other parity and the kind of
                // ending alternates.
                ++round;
                ++f.rounds;
                // In a round the person did not stop, a Scoreboard 1.4 s after StartTimer can't
                // come from the 2 s clock and counts as a bot's stop. One after 2.003 s gives a
                // delay of 3 ms.
                if (stopped) {
                    f.stopMs.push_back(Ms(now - stopAt));
                } else if (now < timerAt + std::chrono::seconds(2)) {
                    ++f.botStops;  // not a round end on the clock
                } else {
                    // The fast round lasts 2 s and has no grace time.
                    f.timeoutMs.push_back(Ms(now - (timerAt + std::chrono::seconds(2))));
                }
            } else if (name == "GameComplete") {
                ++f.done;
                --f.active;
                playing = false;
                s.close(ec);
                // Returns from inside the loop, past the failure count below.
                co_return;
            }
        }
    }
    // Still true only if the match had started and was cut off; otherwise active was never raised
    // for it.
    if (playing) --f.active;
    ++f.failed;
}

struct ProcStats {
    double cpuSeconds = 0;
    long rssKb = 0, hwmKb = 0;
};

// Values that can't be found stay 0. CPU time is user plus system time since the process began, so
// a caller needs two readings and their difference.
ProcStats Read(pid_t pid) {
    ProcStats p;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The process name may hold spaces or ')', so the fields are counted from the last bracket.
    // fields[0] is field 3 of the line, which puts utime at 11 and stime at 12.
    auto close = line.rfind(')');
    std::istringstream rest(line.substr(close + 2));
    std::vector<std::string> fields;
    std::string x;
    while (rest >> x) fields.push_back(x);
    if (fields.size() > 12)
        p.cpuSeconds =
            double(std::stoll(fields[11]) + std::stoll(fields[12])) / double(sysconf(_SC_CLK_TCK));
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) p.rssKb = std::stol(line.substr(6));
        if (line.rfind("VmHWM:", 0) == 0) p.hwmKb = std::stol(line.substr(6));
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    std::string server, cores = "0,1";
    int matches = 250, deadlineS = 120;
    std::string dbKind = "memory", dbFrom;
    double spreadMs = 7;  // between two joins
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--server") server = argv[i + 1];
        if (a == "--matches") matches = std::stoi(argv[i + 1]);
        if (a == "--cores") cores = argv[i + 1];
        if (a == "--deadline-s") deadlineS = std::stoi(argv[i + 1]);
        if (a == "--db") dbKind = argv[i + 1];
        if (a == "--spread-ms") spreadMs = std::stod(argv[i + 1]);
        if (a == "--db-from") dbFrom = argv[i + 1];
    }
    std::string db = ":memory:";
    // --db-from means a database file even if --db says memory.
    if (dbKind == "file" || !dbFrom.empty()) {
        db = (std::filesystem::temp_directory_path() /
              ("devserver_matches_" + std::to_string(getpid()) + ".db"))
                 .string();
        // Leftover -wal and -shm files must go too, since SQLite would take them as belonging to
        // the new database.
        for (const char* x : {"", "-wal", "-shm"}) std::filesystem::remove(db + x);
        // The server works on the copy, so the filled database stays as it was and can serve for
        // further runs.
        if (!dbFrom.empty()) std::filesystem::copy_file(dbFrom, db);
    }
    if (server.empty()) {
        std::fprintf(stderr,
                     "usage: %s --server PATH [--matches N] [--cores 0,1] [--deadline-s S]\n",
                     argv[0]);
        return 2;
    }
    std::string data = PrepareData(DEVSERVER_DATA_DIR);
    int port = 0;  // the server picks a free one and logs it
    int logPipe[2];
    if (pipe(logPipe) != 0) return 1;
    const std::vector<std::string> limits = bench::LoopbackLimitArgs(server);
    pid_t pid = fork();
    if (pid == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        std::stringstream cs(cores);
        std::string c;
        while (std::getline(cs, c, ',')) CPU_SET(std::stoi(c), &set);
        // The affinity survives execv and passes to the threads the server creates, so setting it
        // here pins the whole server.
        sched_setaffinity(0, sizeof set, &set);
        // The server's stderr now goes into the pipe, where the parent looks for the port and the
        // room lines.
        dup2(logPipe[1], 2);
        close(logPipe[0]);
        std::string listen = "127.0.0.1:" + std::to_string(port);
        // Every simulated player comes from 127.0.0.1: the per-address caps are off here.
        std::vector<std::string> args = {server, "--fast", "--seed", "1",        "--db",
                                         db,     "--data", data,     "--listen", listen};
        for (const auto& s : limits) args.push_back(s);
        // The pointers refer to the strings in args, so args must not change from here on. execv
        // needs the closing null pointer.
        std::vector<char*> argv;
        for (auto& s : args) argv.push_back(s.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        std::perror("exec");
        // Leaves without running the exit handlers or flushing the stdio buffers copied from the
        // parent.
        _exit(127);
    }
    // While the parent held this end open, fgets would never see the end of the log, and the wait
    // for the port and the drain thread would hang after the server exits.
    close(logPipe[1]);
    // Waits for the server's "listening" line; the rest of its log is drained to count lines.
    FILE* log = fdopen(logPipe[0], "r");
    char line[4096];
    bool up = false;
    while (fgets(line, sizeof line, log))
        if (auto at = std::string(line).find("listening on 127.0.0.1:"); at != std::string::npos) {
            // The text searched for is 23 characters long, so this points at the first digit of
            // the port.
            port = std::atoi(line + at + 23);
            up = port > 0;
            break;
        }
    if (!up) {
        std::fprintf(stderr, "server did not start: %s\n", line);
        return 1;
    }
    // Counts the rooms by the number of people they started with.
    std::map<int, int> roomsByPeople;
    // The log must be read for the whole run: a full pipe would block the server in its next log
    // write. The thread ends when the server exits, and the map is read only after the join.
    std::thread drain([log, &roomsByPeople] {
        char l[4096];
        while (fgets(l, sizeof l, log)) {
            const char* at = std::strstr(l, "starts with ");
            if (at) ++roomsByPeople[std::atoi(at + 12)];
        }
    });
    // The load runs off the server's cores.
    cpu_set_t mine;
    CPU_ZERO(&mine);
    // Starts at core 2, which fits the default --cores 0,1. With two cores or fewer the set stays
    // empty, the call fails and the affinity stays as it was.
    for (int c = 2; c < int(std::thread::hardware_concurrency()); ++c) CPU_SET(c, &mine);
    sched_setaffinity(0, sizeof mine, &mine);

    // Read once the server is listening, so its startup is not part of the CPU figure.
    ProcStats before = Read(pid);
    asio::io_context io(1);
    Figures f;
    tcp::endpoint ep(asio::ip::address_v4::loopback(), uint16_t(port));
    auto start = Clock::now();
    auto deadline = start + std::chrono::seconds(deadlineS);
    // Joins begin 200 ms after start and follow at spreadMs: with 7 ms, player 249 joins at 1.943
    // s.
    for (int i = 0; i < matches; ++i)
        asio::co_spawn(
            io,
            Play(ep, i, start + std::chrono::microseconds(200000 + int64_t(spreadMs * 1000 * i)), f,
                 deadline),
            asio::detached);
    // Samples the server's memory while the matches run.
    long peakRss = 0;
    asio::steady_timer sampler(io);
    // Each sample arms the timer for the next. It has to stop once all matches are accounted for,
    // as a pending timer would keep io.run() from returning.
    std::function<void()> sample = [&] {
        peakRss = std::max(peakRss, Read(pid).rssKb);
        if (f.done + f.failed >= matches || Clock::now() > deadline) return;
        sampler.expires_after(std::chrono::milliseconds(100));
        sampler.async_wait([&](const asio::error_code&) { sample(); });
    };
    sample();
    io.run();
    double wall = Ms(Clock::now() - start) / 1000.0;
    // Must come before the kill and waitpid, after which /proc has no entry for the server.
    ProcStats after = Read(pid);
    kill(pid, SIGTERM);
    int st = 0;
    waitpid(pid, &st, 0);
    // Comes after waitpid, since the exit of the server closes the pipe and lets the thread
    // finish.
    drain.join();
    std::filesystem::remove_all(data);
    if (db != ":memory:")
        for (const char* x : {"", "-wal", "-shm"}) std::filesystem::remove(db + x);

    // Holds the person's stops and the clock endings; rounds stopped by a bot have no known end
    // time and are left out.
    std::vector<double> all = f.stopMs;
    all.insert(all.end(), f.timeoutMs.begin(), f.timeoutMs.end());
    std::printf("database: %s%s\n", db == ":memory:" ? "in memory" : "file",
                dbFrom.empty() ? "" : (" copied from " + dbFrom).c_str());
    std::printf("matches: %d finished, %d failed, at most %d running at once, %d rounds, %.1f s\n",
                f.done, f.failed, f.maxActive, f.rounds, wall);
    std::printf(
        "round end -> Scoreboard, stop requests (%zu): p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
        f.stopMs.size(), Pct(f.stopMs, 50), Pct(f.stopMs, 99), Pct(f.stopMs, 100));
    std::printf("round end -> Scoreboard, clock (%zu): p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                f.timeoutMs.size(), Pct(f.timeoutMs, 50), Pct(f.timeoutMs, 99),
                Pct(f.timeoutMs, 100));
    std::printf("clock rounds a bot stopped first (not counted above): %d\n", f.botStops);
    std::printf("all rounds: p99 %.2f ms\n", Pct(all, 99));
    for (auto [people, rooms] : roomsByPeople)
        std::printf("rooms started with %d person(s) and %d bot(s): %d\n", people, 4 - people,
                    rooms);
    std::printf(
        "server on cores %s: CPU %.2f s over %.1f s (%.0f%% of one core), RSS peak %ld KiB "
        "(VmHWM %ld KiB)\n",
        cores.c_str(), after.cpuSeconds - before.cpuSeconds, wall,
        100.0 * (after.cpuSeconds - before.cpuSeconds) / wall, peakRss, after.hwmKb);
    // A single failed match makes the exit status 1, so a script can tell an incomplete run.
    return f.failed == 0 ? 0 : 1;
}

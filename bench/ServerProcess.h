#pragma once
// A reference server started by a benchmark: its command line run with stderr to a log
// file, and the port it reports once it listens.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace bench {

struct ServerProcess {
    pid_t pid = -1;
    uint16_t port = 0;
    std::string log;
};

// Runs `args` (args[0] a path) and waits up to `seconds` for its "listening on" line;
// a server that never says it exits the benchmark with the log's name.
inline ServerProcess StartServerProcess(std::vector<std::string> args, const std::string& log,
                                        double seconds) {
    ServerProcess c;
    c.log = log;
    c.pid = fork();
    if (c.pid == 0) {
        FILE* f = std::fopen(c.log.c_str(), "w");
        if (f) dup2(fileno(f), 2);
        std::vector<char*> argv;
        for (auto& s : args) argv.push_back(s.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    const int tries = static_cast<int>(seconds * 100);
    for (int i = 0; i < tries && c.port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(c.log);
        std::string line;
        while (std::getline(in, line)) {
            auto at = line.find("listening on 127.0.0.1:");
            if (at != std::string::npos) c.port = uint16_t(std::stoi(line.substr(at + 23)));
        }
    }
    if (c.port == 0) {
        std::fprintf(stderr, "server did not start; see %s\n", c.log.c_str());
        std::exit(1);
    }
    return c;
}

// `--limit NAME=0` for each per-address cap the server knows: the tools' players all come
// from 127.0.0.1. A server older than a cap refuses its name, so each is asked first.
inline std::vector<std::string> LoopbackLimitArgs(const std::string& server) {
    std::vector<std::string> out;
    for (const char* name : {"connectionsPerAddress", "guestsPerAddressPerMinute",
                             "signedInPerAddress", "logLinesPerAddressPerMinute"}) {
        const std::string limit = std::string(name) + "=0";
        pid_t pid = fork();
        if (pid == 0) {
            FILE* null = std::fopen("/dev/null", "w");
            if (null) {
                dup2(fileno(null), 1);
                dup2(fileno(null), 2);
            }
            execl(server.c_str(), server.c_str(), "--limit", limit.c_str(), "--version",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
            WEXITSTATUS(status) == 0) {
            out.push_back("--limit");
            out.push_back(limit);
        }
    }
    return out;
}

}  // namespace bench

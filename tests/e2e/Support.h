#pragma once
// What end-to-end tests share: child processes with their output, the driver's answers,
// and a small blocking client for the reference server.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace e2e {

namespace fs = std::filesystem;

inline fs::path BuildDir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// A child process with its standard output (and error) read through a pipe; with
// `input` its standard input is a pipe too, for the driver's "-" script.
struct ChildOptions {
    bool input = false;
    bool errors = true;  // false: standard error goes to /dev/null
};

struct Child {
    using Options = ChildOptions;
    pid_t pid = -1;
    int out = -1, in = -1;
    std::string text;          // everything read so far
    std::size_t consumed = 0;  // how much of it the driver's answers have used

    explicit Child(const std::vector<std::string>& argv, Options options = {}) {
        int o[2], i[2] = {-1, -1};
        if (::pipe(o) != 0 || (options.input && ::pipe(i) != 0)) throw std::runtime_error("pipe");
        pid = ::fork();
        if (pid == 0) {
            ::dup2(o[1], 1);
            if (options.errors) {
                ::dup2(o[1], 2);
            } else {
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, 2);
            }
            ::close(o[0]);
            if (options.input) {
                ::dup2(i[0], 0);
                ::close(i[1]);
            }
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(o[1]);
        out = o[0];
        if (options.input) {
            ::close(i[0]);
            in = i[1];
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (in >= 0) ::close(in);
        Stop(SIGTERM);
        if (out >= 0) ::close(out);
    }
    // Ends the process now (SIGKILL: a server that goes away without a word).
    void Stop(int signal = SIGKILL) {
        if (pid <= 0) return;
        ::kill(pid, signal);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    // Reads what is there within `ms`; false at the end of the output.
    bool ReadMore(int ms) {
        pollfd pf{out, POLLIN, 0};
        if (::poll(&pf, 1, ms) <= 0) return true;
        char buf[8192];
        const ssize_t n = ::read(out, buf, sizeof buf);
        if (n <= 0) return false;
        text.append(buf, static_cast<size_t>(n));
        return true;
    }
    // Reads until the text from `from` on matches or the time is up; `m` points into
    // `text` until the next read.
    bool ReadUntil(const std::regex& re, std::smatch& m, double seconds, std::size_t from = 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        const auto found = [&] {
            return from <= text.size() &&
                   std::regex_search(text.cbegin() + static_cast<std::ptrdiff_t>(from), text.cend(),
                                     m, re);
        };
        while (!found()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            if (!ReadMore(static_cast<int>(std::min<long long>(left.count(), 100)))) return found();
        }
        return true;
    }
    // Reads until `needle` has been printed or the time is up.
    bool ReadUntil(const std::string& needle, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (text.find(needle) == std::string::npos)
            if (std::chrono::steady_clock::now() > end || !ReadMore(50)) return false;
        return true;
    }
    // Sends one line to the standard input.
    bool Write(const std::string& line) {
        const std::string l = line + "\n";
        return ::write(in, l.data(), l.size()) == static_cast<ssize_t>(l.size());
    }
    // One driver command: the lines it answered before "ok" without the log lines, or
    // ending in its "error: …" line.
    std::string Ask(const std::string& line, double seconds = 60) {
        if (!Write(line)) return "error: write";
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string body;
        while (std::chrono::steady_clock::now() < end) {
            for (std::size_t nl; (nl = text.find('\n', consumed)) != std::string::npos;) {
                const std::string got = text.substr(consumed, nl - consumed);
                consumed = nl + 1;
                if (got.starts_with("[")) continue;  // a log line
                if (got == "ok") return body;
                if (got.starts_with("error:")) return body.empty() ? got : body + "\n" + got;
                body += (body.empty() ? "" : "\n") + got;
            }
            if (!ReadMore(100)) break;
        }
        return body + (body.empty() ? "" : "\n") + "error: no answer to " + line;
    }
    // Waits for the exit, reading everything; the exit status or -1 on time-out.
    int Finish(double seconds) {
        std::smatch m;
        ReadUntil(std::regex("\\x01never"), m, seconds);
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(5);
        while (std::chrono::steady_clock::now() < end) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(20000);
        }
        return -1;
    }
};

// The reference server with its arguments after --listen (`port` 0: a free one), up
// once it says where it listens; throws when it does not.
struct Devserver : Child {
    int port = 0;

    explicit Devserver(const std::vector<std::string>& args, int listenPort = 0,
                       Options options = {})
        : Child(Argv(args, listenPort), options) {
        std::smatch m;
        if (!ReadUntil(std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"), m, 15))
            throw std::runtime_error("no server: " + text);
        port = std::stoi(m[1].str());
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }

  private:
    static std::vector<std::string> Argv(const std::vector<std::string>& args, int port) {
        std::vector<std::string> argv{(BuildDir() / "devserver" / "devserver").string(), "--listen",
                                      "127.0.0.1:" + std::to_string(port)};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
};

// The client's command line: headless unless told, against `server`, with its data in
// `dataDir` and the driver reading `drive` ("-": the standard input).
inline std::vector<std::string> ClientArgv(const std::string& server, const fs::path& dataDir,
                                           const std::string& drive,
                                           const std::vector<std::string>& extra = {},
                                           bool headless = true) {
    std::vector<std::string> argv{(BuildDir() / "client").string()};
    if (headless) argv.push_back("--headless");
    for (const std::string& a :
         {std::string("--server"), server, std::string("--data-dir"), dataDir.string()})
        argv.push_back(a);
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("--drive");
    argv.push_back(drive);
    return argv;
}

// The answers the driver printed, one per command, without the log lines.
inline std::vector<std::string> Answers(const std::string& out) {
    std::vector<std::string> lines, answers;
    std::string cur;
    for (char c : out) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    std::string body;
    for (auto& l : lines) {
        if (l.starts_with("[")) continue;  // log lines
        if (l == "ok" || l.starts_with("error:")) {
            answers.push_back(l == "ok" ? body : l);
            body.clear();
        } else {
            body += (body.empty() ? "" : "\n") + l;
        }
    }
    return answers;
}

inline int Digits(const std::string& s) {
    return std::atoi(std::regex_replace(s, std::regex("[^0-9-]"), "").c_str());
}

// A signed-in connection of its own to the reference server.
struct Peer {
    int fd = -1;
    std::string buffer;

    explicit Peer(int port) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("connect");
    }
    ~Peer() {
        if (fd >= 0) ::close(fd);
    }
    void Send(const std::string& name, const std::string& payload = {}) {
        const std::string m = name + ":" + payload + "<eof>";
        if (::write(fd, m.data(), m.size()) != static_cast<ssize_t>(m.size()))
            throw std::runtime_error("write");
    }
    // The payload of the next message of that name, or nothing on time-out.
    std::optional<std::string> Await(const std::string& name, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            for (std::size_t at; (at = buffer.find("<eof>")) != std::string::npos;) {
                const std::string m = buffer.substr(0, at);
                buffer.erase(0, at + 5);
                if (m.starts_with(name + ":")) return m.substr(name.size() + 1);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd pf{fd, POLLIN, 0};
            if (::poll(&pf, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) return std::nullopt;
            buffer.append(buf, static_cast<size_t>(n));
        }
    }
};

}  // namespace e2e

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

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace e2e {

namespace fs = std::filesystem;

inline fs::path BuildDir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// A child process with its standard output (and error) read through a pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string text;

    Child(const std::vector<std::string>& argv, const std::string& stdinFile = {}) {
        int p[2];
        if (::pipe(p) != 0) throw std::runtime_error("pipe");
        pid = ::fork();
        if (pid == 0) {
            ::dup2(p[1], 1);
            ::dup2(p[1], 2);
            ::close(p[0]);
            if (!stdinFile.empty()) {
                int in = ::open(stdinFile.c_str(), O_RDONLY);
                ::dup2(in, 0);
            }
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(p[1]);
        out = p[0];
    }
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0) ::close(out);
    }
    // Reads until the text matches or the time is up.
    bool ReadUntil(const std::regex& re, std::smatch& m, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!std::regex_search(text, m, re)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd pf{out, POLLIN, 0};
            if (::poll(&pf, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::read(out, buf, sizeof buf);
            if (n <= 0) return std::regex_search(text, m, re);
            text.append(buf, static_cast<size_t>(n));
        }
        return true;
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

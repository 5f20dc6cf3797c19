// The baseline for the server's network figures: a minimal single-threaded epoll server
// speaking the same framing ("Name:payload<eof>"). It answers "Ping" with "Pong" and
// "SignIn" with the one message the load tool waits for ("LeaderBoardReward"); anything
// else comes back as it was sent. It takes the server's command line and prints the same
// "listening on" line, so bench_devserver_load drives it unchanged.
// Usage: bench_echo_server --listen 127.0.0.1:0 [any other server options, ignored]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::string_view kEof = "<eof>";

struct Conn {
    std::string in, out;
    bool watchingOut = false;  // registered for EPOLLOUT while output waits
};

volatile sig_atomic_t gStop = 0;

void Answer(std::string_view message, std::string& out) {
    size_t colon = message.find(':');
    std::string_view name = message.substr(0, colon);
    if (name == "Ping")
        out += "Pong:";
    else if (name == "SignIn")
        out += "LeaderBoardReward:{}";
    else
        out += message;
    out += kEof;
}

// Writes what it can; false when the peer is gone.
bool Flush(int fd, Conn& c) {
    while (!c.out.empty()) {
        ssize_t n = write(fd, c.out.data(), c.out.size());
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
        c.out.erase(0, size_t(n));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    int port = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string_view(argv[i]) == "--listen") {
            std::string v = argv[i + 1];
            size_t colon = v.rfind(':');
            host = v.substr(0, colon);
            port = std::stoi(v.substr(colon + 1));
        }
    signal(SIGPIPE, SIG_IGN);
    signal(SIGTERM, [](int) { gStop = 1; });
    int lfd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int one = 1;
    setsockopt(lfd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
    if (bind(lfd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(lfd, SOMAXCONN) != 0) {
        std::perror("echo server: bind/listen");
        return 1;
    }
    socklen_t len = sizeof addr;
    getsockname(lfd, reinterpret_cast<sockaddr*>(&addr), &len);
    std::fprintf(stderr, "listening on %s:%d\n", host.c_str(), ntohs(addr.sin_port));
    std::fflush(stderr);

    int ep = epoll_create1(0);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = lfd;
    epoll_ctl(ep, EPOLL_CTL_ADD, lfd, &ev);
    std::unordered_map<int, Conn> conns;
    epoll_event events[256];
    char buf[8192];
    auto drop = [&](int fd) {
        epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
        close(fd);
        conns.erase(fd);
    };
    std::vector<int> ready;  // connections with answers to write after this batch
    while (!gStop) {
        int n = epoll_wait(ep, events, 256, 200);
        // All reads of a batch first, then all writes, as the server under test does: the
        // answers then reach the peers together.
        ready.clear();
        for (int i = 0; i < n; ++i) {
            int fd = events[i].data.fd;
            if (fd == lfd) {
                for (;;) {
                    int c = accept4(lfd, nullptr, nullptr, SOCK_NONBLOCK);
                    if (c < 0) break;
                    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    epoll_event cev{};
                    cev.events = EPOLLIN;
                    cev.data.fd = c;
                    epoll_ctl(ep, EPOLL_CTL_ADD, c, &cev);
                    conns[c];
                }
                continue;
            }
            auto it = conns.find(fd);
            if (it == conns.end()) continue;
            Conn& c = it->second;
            if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
                ssize_t r = read(fd, buf, sizeof buf);
                if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    drop(fd);
                    continue;
                }
                if (r > 0) c.in.append(buf, size_t(r));
                size_t start = 0, at;
                while ((at = c.in.find(kEof, start)) != std::string::npos) {
                    if (at > start) Answer(std::string_view(c.in).substr(start, at - start), c.out);
                    start = at + kEof.size();
                }
                c.in.erase(0, start);
            }
            if (!c.out.empty()) ready.push_back(fd);
        }
        for (int fd : ready) {
            auto it = conns.find(fd);
            if (it == conns.end()) continue;
            Conn& c = it->second;
            if (!Flush(fd, c)) {
                drop(fd);
                continue;
            }
            // Only a change of interest costs a call: a full socket is rare here.
            if (c.watchingOut != !c.out.empty()) {
                c.watchingOut = !c.out.empty();
                epoll_event mod{};
                mod.events = EPOLLIN | (c.watchingOut ? uint32_t(EPOLLOUT) : 0u);
                mod.data.fd = fd;
                epoll_ctl(ep, EPOLL_CTL_MOD, fd, &mod);
            }
        }
    }
    for (auto& [fd, c] : conns) close(fd);
    close(lfd);
    close(ep);
    return 0;
}

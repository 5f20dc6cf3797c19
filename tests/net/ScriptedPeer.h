#pragma once
// A scripted server on 127.0.0.1 and an ephemeral port: accepts connections,
// sends exactly the bytes a test gives and records what the client wrote.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace testing_support {

// Polls `pred` every millisecond for up to `limit`; true once it holds.
inline bool WaitUntil(const std::function<bool()>& pred,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}

class ScriptedPeer {
  public:
    ScriptedPeer() {
        if (!Listen(0)) throw std::runtime_error("peer: cannot listen");
    }
    ~ScriptedPeer() {
        CloseClient();
        if (listenFd >= 0) ::close(listenFd);
    }

    // The server goes away: the connection is closed and nothing listens on the port, so
    // a client's connect is refused at once.
    void StopListening() {
        CloseClient();
        if (listenFd >= 0) ::close(listenFd);
        listenFd = -1;
    }
    // The server is back on the same port.
    bool ListenAgain() { return listenFd < 0 && Listen(port); }

    int Port() const { return port; }

    // Waits for the next connection; false when none came in time.
    bool Accept(int timeoutMs = 3000) {
        pollfd p{listenFd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        CloseClient();
        clientFd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        ++accepted;
        return clientFd >= 0;
    }
    // Whether another connection is waiting to be accepted.
    bool HasPendingConnection(int timeoutMs) {
        pollfd p{listenFd, POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) > 0;
    }
    int Accepted() const { return accepted; }

    void Send(std::string_view bytes) {
        std::size_t off = 0;
        while (off < bytes.size()) {
            const ssize_t n =
                ::send(clientFd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0) throw std::runtime_error("peer: send failed");
            off += static_cast<std::size_t>(n);
        }
    }

    // Sends `bytes` `times` times over; false once the client takes no more for half a
    // second (it closed, or stopped reading).
    bool SendRepeated(std::string_view bytes, std::size_t times) {
        for (std::size_t i = 0; i < times; ++i)
            for (std::size_t off = 0; off < bytes.size();) {
                pollfd p{clientFd, POLLOUT, 0};
                if (::poll(&p, 1, 500) <= 0) return false;
                const ssize_t n = ::send(clientFd, bytes.data() + off, bytes.size() - off,
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
                if (n <= 0) return false;
                off += static_cast<std::size_t>(n);
            }
        return true;
    }

    // Reads until `received` holds `needle` or the time is up.
    bool ReadUntil(std::string_view needle, int timeoutMs = 3000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (received.find(needle) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) return false;
            pollfd p{clientFd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
            char buf[4096];
            const ssize_t n = ::recv(clientFd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            received.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }
    // True when the client closed its side (read gives end of stream).
    bool SeesClose(int timeoutMs = 3000) {
        pollfd p{clientFd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char buf[256];
        return ::recv(clientFd, buf, sizeof buf, 0) == 0;
    }

    void CloseClient() {
        if (clientFd >= 0) ::close(clientFd);
        clientFd = -1;
    }

    std::string received;

  private:
    bool Listen(int onPort) {
        listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(onPort));
        if (::bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listenFd, 8) != 0)
            return false;
        socklen_t len = sizeof a;
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        return true;
    }

    int listenFd = -1;
    int clientFd = -1;
    int port = 0;
    int accepted = 0;
};

// A loopback port with nothing listening on it.
inline int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace testing_support

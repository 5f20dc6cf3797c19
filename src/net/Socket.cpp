/*
 * Runs one TCP connection whose waits another thread can break off. WaitFor polls the socket
 * together with an eventfd, and Connect and Read wait through it. Close sets the closed flag,
 * shuts the socket down and signals the eventfd. The flag is never cleared, so an object that has
 * been closed cannot connect again. The write lock covers sending, closing and the change of
 * descriptor during Connect.
 */
#include "net/Socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace TcpClientKit {
namespace {

std::string ErrnoText(int e) {
    return std::string(std::strerror(e)) + " (" + std::to_string(e) + ")";
}

}  // namespace

Socket::Socket() {
    wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

Socket::~Socket() {
    if (fd >= 0) ::close(fd);
    if (wakeFd >= 0) ::close(wakeFd);
}

bool Socket::WaitFor(short events, std::string& error) {
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        // There is no time limit: only socket activity, the wake descriptor or an error ends the
        // wait.
        const int n = ::poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText(errno);
            return false;
        }
        // The wake counter is never read back, so it stays readable and later waits end at once
        // too. The error text is left alone here; callers check the closed flag to tell a cancel
        // from a failure.
        if (closed.load() || (fds[1].revents & POLLIN)) return false;
        // Error and hang-up events count as ready as well; the caller's next socket call yields
        // the reason.
        if (fds[0].revents) return true;
    }
}

bool Socket::Connect(const std::string& host, int port, std::string& error) {
    if (port < 0 || port > 65535) {
        error = "invalid port " + std::to_string(port);
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (rc != 0) {
        error = "cannot resolve " + host + ": " + ::gai_strerror(rc);
        return false;
    }
    error = "no address for " + host;
    for (addrinfo* a = list; a != nullptr && !closed.load(); a = a->ai_next) {
        // A non-blocking socket makes connect return at once, so the waiting happens in WaitFor,
        // where Close can interrupt it.
        const int s =
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (s < 0) {
            error = ErrnoText(errno);
            continue;
        }
        {
            // Close uses the descriptor under the same lock, so it cannot meet one that is just
            // being replaced. The descriptor of the previous failed address is released here.
            std::lock_guard lock(writeLock);
            if (fd >= 0) ::close(fd);
            fd = s;
        }
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            error = ErrnoText(errno);
            continue;
        }
        std::string waitError;
        if (!WaitFor(POLLOUT, waitError)) {
            error = closed.load() ? "connection attempt cancelled" : waitError;
            break;
        }
        // Being writable only means the attempt has finished; SO_ERROR tells whether it succeeded,
        // with 0 for success.
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        if (soError != 0) {
            error = ErrnoText(soError);
            continue;
        }
        // Reads and writes block from here on; the waits still go through poll.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // TCP_NODELAY sends small messages at once instead of holding them back to be merged.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::freeaddrinfo(list);
        if (closed.load()) {
            error = "connection attempt cancelled";
            return false;
        }
        connected.store(true);
        return true;
    }
    ::freeaddrinfo(list);
    return false;
}

Socket::ReadResult Socket::Read(char* buffer, std::size_t capacity, std::size_t& got,
                                std::string& error) {
    got = 0;
    if (!WaitFor(POLLIN, error)) return closed.load() ? ReadResult::Cancelled : ReadResult::Error;
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, capacity, 0);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return ReadResult::Data;
        }
        // recv also returns 0 after our own shutdown, so the flag separates a cancel from the peer
        // closing.
        if (n == 0) return closed.load() ? ReadResult::Cancelled : ReadResult::Closed;
        if (errno == EINTR) continue;
        if (closed.load()) return ReadResult::Cancelled;
        error = ErrnoText(errno);
        return ReadResult::Error;
    }
}

bool Socket::Write(std::string_view bytes, std::string& error) {
    // Held for the whole loop, so messages from two threads cannot mix when send takes only part
    // of the bytes.
    std::lock_guard lock(writeLock);
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // MSG_NOSIGNAL turns a write to a broken connection into an error code instead of a
        // SIGPIPE that could end the process.
        const ssize_t n = ::send(fd, p, left, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText(errno);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void Socket::Close() {
    std::lock_guard lock(writeLock);
    connected.store(false);
    if (closed.exchange(true)) return;
    // Shutdown releases a thread blocked in recv while the descriptor number stays reserved.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    const std::uint64_t one = 1;
    if (wakeFd >= 0 && ::write(wakeFd, &one, sizeof one) < 0) {
        // The wake counter cannot overflow from one write; nothing to do.
    }
}

}  // namespace TcpClientKit

#pragma once
// A blocking TCP client socket whose connect and reads can be released from
// another thread (the receive thread blocks in them; a new attempt wakes it).
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace TcpClientKit {

class Socket {
  public:
    enum class ReadResult { Data, Closed, Error, Cancelled };

    Socket();
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Resolves and connects, blocking until done or Cancel. On failure returns
    // false with the reason in `error`.
    bool Connect(const std::string& host, int port, std::string& error);
    // Blocks until bytes arrive, the peer closes, an error occurs or Cancel.
    ReadResult Read(char* buffer, std::size_t capacity, std::size_t& got, std::string& error);
    // Writes all bytes in one call; false with the reason on a socket error.
    bool Write(std::string_view bytes, std::string& error);
    bool Connected() const { return connected.load(); }
    // Marks the socket closed and wakes a blocked Connect or Read. The
    // descriptor itself is released by the destructor, so a thread still
    // inside Read never sees it reused.
    void Close();

  private:
    bool WaitFor(short events, std::string& error);

    std::mutex writeLock;
    int fd = -1;
    int wakeFd = -1;
    std::atomic<bool> connected{false};
    std::atomic<bool> closed{false};
};

}  // namespace TcpClientKit

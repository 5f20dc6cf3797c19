// The network side: one io_context, one coroutine per connection reading frames into
// the game's handler map, a writer per connection, and the loopback admin port.
#pragma once

#include <asio.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Game.h"

namespace devserver {

class Connection;

class Server {
  public:
    // Binds at once (port 0 picks a free one); serving starts with Start(). A client of the
    // admin port is served once its first line is `adminToken` (an empty one admits nobody).
    Server(asio::io_context& io, Game& game, const std::string& host, uint16_t port,
           std::optional<uint16_t> adminPort, std::string adminToken = {});
    ~Server();
    uint16_t Port() const { return port_; }
    std::optional<uint16_t> AdminPort() const { return adminPort_; }
    void Start();
    // Stops accepting and closes every connection; io_context::run then returns.
    void Stop();

  private:
    asio::awaitable<void> Accept();
    asio::awaitable<void> Session(std::shared_ptr<Connection> conn);
    // Closes the connection when it has not signed in after `ms`.
    asio::awaitable<void> SignInDeadline(std::shared_ptr<Connection> conn, int64_t ms);
    asio::awaitable<void> AcceptAdmin();
    asio::awaitable<void> AdminSession(asio::ip::tcp::socket socket);
    // Matches: runs the match timers when they fall due.
    asio::awaitable<void> MatchClock();
    // Closes signed-in connections silent for the idle limit; tells dropped log lines.
    asio::awaitable<void> Sweep();

    asio::io_context& io_;
    Game& game_;
    asio::ip::tcp::acceptor acceptor_;
    std::optional<asio::ip::tcp::acceptor> adminAcceptor_;
    uint16_t port_ = 0;
    std::optional<uint16_t> adminPort_;
    std::string adminToken_;
    uint64_t nextId_ = 1;
    std::set<std::shared_ptr<Connection>> connections_;
    std::map<std::string, int> perAddress_;  // open connections by remote address
    std::chrono::steady_clock::time_point lastRefusalLog_{};
    uint64_t refusedSinceLog_ = 0;
    std::set<std::shared_ptr<asio::ip::tcp::socket>> adminSockets_;
    bool stopped_ = false;
    asio::steady_timer matchClock_;
    asio::steady_timer sweepTimer_;
};

}  // namespace devserver

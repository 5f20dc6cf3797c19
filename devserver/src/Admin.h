// The admin console: one command per line, from standard input or the loopback admin
// port. It sends server-initiated events, manages moderators and lists connections.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Game.h"

namespace devserver {

class Admin {
  public:
    explicit Admin(Context& ctx) : ctx_(ctx) {}
    // Runs one command line; the reply is one or more lines, the last "ok" or "error: ...".
    std::string Execute(std::string_view line);
    std::function<void()> onShutdown;
    // The desktop ad inventory's "ads" command (its zones' fill and failure switch).
    std::function<std::string(std::string_view)> adsCommand;
    // The desktop store's "paid ORDER": the host's word that an order was paid.
    std::function<std::string(std::string_view)> paidCommand;
    std::function<std::string()> ordersCommand;

  private:
    Context& ctx_;
};

}  // namespace devserver

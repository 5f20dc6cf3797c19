// The admin console: one command per line, from standard input or the loopback admin
// port. It sends server-initiated events, manages moderators and lists connections.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Game.h"

namespace devserver {

// A fresh token for the admin port written to `path`, readable by this user only: a new
// file renamed over the old one, so a copy opened earlier with wider rights is not reused.
// Throws std::runtime_error naming the file.
std::string WriteAdminToken(const std::string& path);
// Equal texts, compared without stopping at the first difference.
bool SameSecret(std::string_view a, std::string_view b);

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

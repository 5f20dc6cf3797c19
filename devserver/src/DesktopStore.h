// The desktop store sandbox: it creates an order for a signed-in account, takes the
// player's confirmation or cancellation, and keeps each order's state, so that the game
// credits only orders this store created for that account and saw paid. Order ids carry
// an HMAC under a key that never leaves the server.
#pragma once

#include <string>
#include <string_view>

#include "Game.h"

namespace devserver {

// "DESK-<nonce>-<first 32 hex digits of HMAC-SHA256(key, user ":" nonce ":" productId)>",
// nonce of 8 to 64 letters and digits.
std::string MakeDesktopOrderId(std::string_view key, int64_t user, std::string_view nonce,
                               std::string_view productId);
bool VerifyDesktopReceipt(std::string_view key, int64_t user, std::string_view orderId,
                          std::string_view productId);

class DesktopStore {
  public:
    // The example key shipped in data/settings.json: anyone has it, so a server using it
    // runs only in development mode.
    static constexpr std::string_view kExampleKey = "devserver-desktop-store";
    // Open (unconfirmed) orders an account holds at once; a new one replaces the oldest.
    static constexpr int kMaxOpenOrders = 10;

    explicit DesktopStore(Context& ctx);
    void Register(Hub& hub);
    // True when `orderId` is this account's order for `productId` and was paid.
    bool IsPaid(int64_t user, const std::string& orderId, const std::string& productId);
    static void CreateTables(Db& db);

  private:
    void Order(Peer& p, std::string_view payload);
    void Confirm(Peer& p, std::string_view payload);
    void Consume(Peer& p, std::string_view payload);
    void Pending(Peer& p);
    std::string Token(const std::string& orderId) const;
    // Storage of a just cancelled order: within the quotas, and the newest few only.
    void KeepCancelled(Peer& p, const std::string& order);
    Context& ctx_;
};

}  // namespace devserver

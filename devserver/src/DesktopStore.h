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

// The payment side's word that an order was paid: the 64 lower-case hex digits of
// HMAC-SHA256(paymentReceiptKey, "esmfamil-receipt-v1|" order "|" product "|" user "|" amount),
// amount being the order's price in rials as the order's answer gave it.
std::string PaymentReceiptMessage(std::string_view orderId, std::string_view productId,
                                  int64_t user, int64_t amount);
std::string MakePaymentReceipt(std::string_view key, std::string_view orderId,
                               std::string_view productId, int64_t user, int64_t amount);
bool VerifyPaymentReceipt(std::string_view key, std::string_view receipt, std::string_view orderId,
                          std::string_view productId, int64_t user, int64_t amount);
// Why these settings cannot take payments safely, or empty. A receipt key must be long
// enough not to be guessed and must not be the store's own key, whose signatures the
// client sees.
std::string PaymentSettingsProblem(const Settings& s);

class DesktopStore {
  public:
    // The example key shipped in data/settings.json: anyone has it, so a server using it
    // runs only in development mode.
    static constexpr std::string_view kExampleKey = kExampleStoreKey;
    // Open (unconfirmed) orders an account holds at once; a new one replaces the oldest.
    static constexpr int kMaxOpenOrders = 10;

    // The shortest receipt key accepted (`openssl rand -hex 32` gives 64 characters).
    static constexpr size_t kMinPaymentKey = 32;

    explicit DesktopStore(Context& ctx);
    void Register(Hub& hub);
    // True when `orderId` is this account's order for `productId` and was paid.
    bool IsPaid(int64_t user, const std::string& orderId, const std::string& productId);
    // The console's `paid ORDER`: the host's word that an open order was paid.
    std::string AdminPaid(std::string_view rest);
    // The console's `orders`: open orders, newest first, for the host who confirms by hand.
    std::string AdminOrders();
    // Whether orders can be paid at all here, and whether the dialog's own word pays them.
    bool Available() const;
    bool SelfConfirms() const { return ctx_.settings.Development(); }

  private:
    void Order(Peer& p, std::string_view payload);
    void Confirm(Peer& p, std::string_view payload);
    void Consume(Peer& p, std::string_view payload);
    void Pending(Peer& p);
    std::string Token(const std::string& orderId) const;
    // Marks an open order paid; the answer "DeskStoreConfirm" carries to its owner.
    Json MarkPaid(const std::string& orderId, const std::string& productId);
    // Storage of a just cancelled order: within the quotas, and the newest few only.
    void KeepCancelled(Peer& p, const std::string& order);
    Context& ctx_;
};

}  // namespace devserver

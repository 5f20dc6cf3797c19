// Coins, pens and items: coin purchases, selections, pen packs, the fortune wheel,
// rewarded videos and store purchases reported by the client.
#pragma once

#include <string>
#include <string_view>

#include "Game.h"

namespace devserver {

// The desktop store's order ids: "DESK-<nonce>-<first 32 hex digits of
// HMAC-SHA256(key, nonce ":" productId)>", nonce of 8 to 64 letters and digits.
bool VerifyDesktopReceipt(std::string_view key, std::string_view orderId,
                          std::string_view productId);
std::string MakeDesktopOrderId(std::string_view key, std::string_view nonce,
                               std::string_view productId);

class Economy {
  public:
    explicit Economy(Context& ctx) : ctx_(ctx) {}
    void Register(Hub& hub);

  private:
    void Purchase(Peer& p, std::string_view payload);
    void ChangeCurrency(Peer& p, std::string_view payload);
    void BuyPen(Peer& p, std::string_view payload);
    void UseWheel(Peer& p, std::string_view payload);
    void Video(Peer& p, bool extra);
    void PurchaseIap(Peer& p, std::string_view payload);
    void SendOwned(Peer& p);
    void SendWheelTime(Peer& p);
    Context& ctx_;
};

}  // namespace devserver

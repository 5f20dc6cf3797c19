// Coins, pens and items: coin purchases, selections, pen packs, the fortune wheel,
// rewarded videos and store purchases reported by the client.
#pragma once

#include <string>
#include <string_view>

#include "AdInventory.h"
#include "DesktopStore.h"
#include "Game.h"

namespace devserver {

class Economy {
  public:
    explicit Economy(Context& ctx) : ctx_(ctx), ads_(ctx), desk_(ctx) {}
    void Register(Hub& hub);
    AdInventory& Ads() { return ads_; }
    DesktopStore& Desk() { return desk_; }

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
    AdInventory ads_;
    DesktopStore desk_;
};

}  // namespace devserver

#pragma once
// The menu's shop: fills the item slots from the catalog and the owned items,
// sends purchases and selections with one pending-request latch, and applies the
// server's replies. It never changes a balance: coins and pens come from the server.
#include <cstdint>
#include <string>
#include <vector>

#include "economy/PurchasableAndSelectableItem.h"
#include "economy/PurchasableItem.h"
#include "engine/Component.h"
#include "ui/PanelManager.h"

namespace Shop {

class ShopManager : public engine::Component {
  public:
    static constexpr const char* kNotEnoughCoins = "سکه کافی نداری";
    static constexpr const char* kWaitingPanel = "Panel Waiting (Buy)";
    static constexpr const char* kWaitingBazaarPayPanel = "Panel Waiting (BazaarPay Buy)";
    // A reply quicker than this never shows the waiting panel.
    static constexpr double kWaitingPanelDelay = 0.3;

    // The first shop of a scene wins.
    static inline ShopManager* Instance = nullptr;
    static inline Tools::CancellationToken CancellationToken;

    std::vector<PurchasableAndSelectableItem*> purchasableAndSelectableItemsKeyboards;
    std::vector<PurchasableAndSelectableItem*> purchasableAndSelectableItemsAvatars;
    std::vector<PurchasableItem*> purchasableItemsCoins;
    std::vector<PurchasableItem*> purchasableItemsPens;
    // The item whose purchase or selection awaits the server; -1 for none.
    std::int32_t waitingToBuyOrChange = -1;

    bool Pending() const { return waitingToBuyOrChange != -1; }

    void Init();
    void LoadStoreItems();

    void Purchase(const std::string& data);
    void ChangeCurrency(const std::string& data);
    void FuckOffTheReceipt(const std::string& data);
    void UpdateCurrencies(const std::string& data);
    void CompletePurchase(const std::string& data);
    void CancelBazaarPayPurchase();

    // Records `id` as pending, sends the event with it and shows the waiting panel
    // after a moment (aborted by the reply).
    void Request(const std::string& eventName, std::int32_t id);
    // Clears the latch, calls off the delayed waiting panel and hides it.
    void ClearPending();

    static void NotEnoughCoins();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    void SelectPending();
    void AbortDelayedPanels();
    bool overflowLogged[4] = {false, false, false, false};
};

}  // namespace Shop

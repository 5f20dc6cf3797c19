#pragma once
// A pen-pack or coin-pack slot of the shop: picture, caption, price, and either
// a buy button or (for a video pack) a watch-a-video button.
#include <cstdint>
#include <string>

#include "economy/ShopSlot.h"
#include "engine/Controls.h"

namespace Shop {

class PurchasableItem : public ShopSlot {
  public:
    static constexpr const char* kFreeCoins = "سکه رایگان";

    engine::Text* caption = nullptr;
    engine::Button* buttonVideo = nullptr;
    engine::Button* buttonBuy = nullptr;
    engine::Object* priceIcon = nullptr;  // the coin beside a price in coins; may be absent

    // Set after PurchaseType: it decides which button shows.
    void SetPrice(std::int32_t value);
    void SetCaption(const std::string& text);

    void ShowVideo();

  protected:
    void Awake() override;
    // A coin pack for money goes to the store; other payments only mark the slot pending.
    void BuyWithMoney(ShopManager& shop) override;
    void BuyOther(ShopManager& shop) override;
};

}  // namespace Shop

#pragma once
// A pen-pack or coin-pack slot of the shop: picture, caption, price, and either
// a buy button or (for a video pack) a watch-a-video button.
#include <cstdint>
#include <string>

#include "account/Currency.h"
#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"

namespace Shop {

class PurchasableItem : public engine::Component {
  public:
    static constexpr const char* kFreeCoins = "سکه رایگان";
    static constexpr const char* kFree = "رایگان";

    engine::Image* image = nullptr;
    engine::Text* price = nullptr;
    engine::Text* caption = nullptr;
    engine::Button* buttonVideo = nullptr;
    engine::Button* buttonBuy = nullptr;
    engine::Object* priceIcon = nullptr;  // the coin beside a price in coins; may be absent
    Currencies::CurrencyType PurchaseType = Currencies::CurrencyType::Coin;

    std::int32_t Id() const { return id; }
    // Shows the item's picture.
    void SetId(std::int32_t value);
    // Set after PurchaseType: it decides which button shows.
    void SetPrice(std::int32_t value);
    void SetCaption(const std::string& text);

    void Purchase();
    void ShowVideo();

  protected:
    void Awake() override;
    bool WantsUpdate() const override { return false; }

  private:
    std::int32_t id = 0;
};

}  // namespace Shop

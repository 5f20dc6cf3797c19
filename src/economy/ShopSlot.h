#pragma once
// What every slot of the shop has: the item's id and picture, its price line, how it is
// paid for, and the purchase: the pending latch, then by the payment.
#include <cstdint>
#include <string>

#include "account/Currency.h"
#include "engine/Component.h"
#include "engine/Graphic.h"

namespace Shop {

class ShopManager;

class ShopSlot : public engine::Component {
  public:
    static constexpr const char* kFree = "رایگان";

    engine::Image* image = nullptr;
    engine::Text* price = nullptr;
    Currencies::CurrencyType PurchaseType = Currencies::CurrencyType::Coin;

    std::int32_t Id() const { return id; }
    // Shows the item's picture.
    void SetId(std::int32_t value);

    // Nothing while another purchase is pending; in coins, the "not enough coins" notice
    // when they fall short, else the purchase request.
    void Purchase();

  protected:
    bool WantsUpdate() const override { return false; }
    // A price as the slot reads it: the number, or "free" for none.
    static std::string PriceText(std::int32_t value);
    // The purchases that are not in coins.
    virtual void BuyWithMoney(ShopManager& shop) = 0;
    virtual void BuyOther(ShopManager& shop) = 0;

    std::int32_t id = 0;
};

}  // namespace Shop

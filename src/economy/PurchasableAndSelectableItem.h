#pragma once
// An avatar or keyboard slot of the shop: its picture, its price, and one of three
// controls (select, buy, "in use") by the slot's state.
#include <cstdint>

#include "account/Currency.h"
#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Object.h"

namespace Shop {

enum class ShopItemType { Selectable = 0, Purchasable = 1, Selected = 2 };

class PurchasableAndSelectableItem : public engine::Component {
  public:
    engine::Image* image = nullptr;
    engine::Object* select = nullptr;
    engine::Object* purchase = nullptr;
    engine::Object* selected = nullptr;
    engine::Text* price = nullptr;
    Currencies::CurrencyType PurchaseType = Currencies::CurrencyType::Coin;

    std::int32_t Id() const { return id; }
    void SetId(std::int32_t value);
    void SetPrice(std::int32_t value);
    ShopItemType Type() const { return type; }
    // Shows exactly the control of the state; a value outside the three throws
    // std::invalid_argument.
    void SetType(ShopItemType value);

    void Purchase();
    void Select();

  protected:
    void Awake() override;
    bool WantsUpdate() const override { return false; }

  private:
    std::int32_t id = 0;
    ShopItemType type = ShopItemType::Purchasable;
};

}  // namespace Shop

#pragma once
// An avatar or keyboard slot of the shop: its picture, its price, and one of three
// controls (select, buy, "in use") by the slot's state.
#include <cstdint>

#include "economy/ShopSlot.h"
#include "engine/Object.h"

namespace Shop {

enum class ShopItemType { Selectable = 0, Purchasable = 1, Selected = 2 };

class PurchasableAndSelectableItem : public ShopSlot {
  public:
    engine::Object* select = nullptr;
    engine::Object* purchase = nullptr;
    engine::Object* selected = nullptr;

    void SetPrice(std::int32_t value);
    ShopItemType Type() const { return type; }
    // Shows exactly the control of the state; a value outside the three throws
    // std::invalid_argument.
    void SetType(ShopItemType value);

    void Select();

  protected:
    void Awake() override;
    // An item for money goes to the store by its id; other payments ask the server.
    void BuyWithMoney(ShopManager& shop) override;
    void BuyOther(ShopManager& shop) override;

  private:
    ShopItemType type = ShopItemType::Purchasable;
};

}  // namespace Shop

/*
 * Shows the one control that fits the slot's state and passes its purchases and selections on. The
 * inherited Purchase runs the shared checks and calls BuyWithMoney or BuyOther from here, while
 * Select tests the pending latch itself.
 */
#include "economy/PurchasableAndSelectableItem.h"

#include <stdexcept>
#include <string>

#include "economy/Sfx.h"
#include "economy/ShopManager.h"
#include "economy/VideoAds.h"

namespace Shop {
using Currencies::CurrencyType;

void PurchasableAndSelectableItem::Awake() {
    RegisterAction("Purchase", [this] { Purchase(); });
    RegisterAction("Select", [this] { Select(); });
}

void PurchasableAndSelectableItem::SetPrice(std::int32_t value) {
    if (price) price->SetText(PriceText(value));
}

void PurchasableAndSelectableItem::SetType(ShopItemType value) {
    // An enum class can hold any integer cast to it, so the check comes before the first change
    // and a rejected value leaves the state and controls as they were.
    if (value != ShopItemType::Selectable && value != ShopItemType::Purchasable &&
        value != ShopItemType::Selected)
        throw std::invalid_argument("ShopItemType out of range: " +
                                    std::to_string(static_cast<int>(value)));
    type = value;
    if (select) select->SetActive(value == ShopItemType::Selectable);
    if (purchase) purchase->SetActive(value == ShopItemType::Purchasable);
    if (selected) selected->SetActive(value == ShopItemType::Selected);
}

void PurchasableAndSelectableItem::BuyWithMoney(ShopManager&) {
    VideoAds::CoinPriceTemp = 500;
    VideoAds::Purchase(std::to_string(id));
}

void PurchasableAndSelectableItem::BuyOther(ShopManager& shop) {
    shop.Request("Purchase", id);
}

void PurchasableAndSelectableItem::Select() {
    PlaySfx("Blob");
    auto* shop = ShopManager::Instance;
    // The sound has already played, so a tap dropped here is still heard.
    if (!shop || shop->Pending()) return;
    shop->Request("ChangeCurrency", id);
}

}  // namespace Shop

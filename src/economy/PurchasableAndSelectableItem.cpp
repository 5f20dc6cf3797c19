/*
 * Runs one shop slot for an item that can be owned and put in use. ShopManager::Init fills the
 * slot through its setters; a tap then goes to ShopManager, whose single pending request blocks
 * further taps, or to the store for a Rial price. A tap does not change the slot's state: that
 * waits for a reply that makes ShopManager run Init again.
 */
#include "economy/PurchasableAndSelectableItem.h"

#include <stdexcept>
#include <string>

#include "account/CurrenciesManager.h"
#include "account/DataManager.h"
#include "economy/PurchasableItem.h"
#include "economy/Sfx.h"
#include "economy/ShopManager.h"
#include "economy/VideoAds.h"
#include "engine/Log.h"

namespace Shop {
using Currencies::CurrencyType;

void PurchasableAndSelectableItem::Awake() {
    RegisterAction("Purchase", [this] { Purchase(); });
    RegisterAction("Select", [this] { Select(); });
}

void PurchasableAndSelectableItem::SetId(std::int32_t value) {
    id = value;
    if (image) image->SetSprite(value);
}

void PurchasableAndSelectableItem::SetPrice(std::int32_t value) {
    if (price)
        price->SetText(value <= 0 ? std::string(PurchasableItem::kFree) : std::to_string(value));
}

void PurchasableAndSelectableItem::SetType(ShopItemType value) {
    // The check comes before the first change, so a rejected value leaves the old state and its
    // control in place.
    if (value != ShopItemType::Selectable && value != ShopItemType::Purchasable &&
        value != ShopItemType::Selected)
        throw std::invalid_argument("ShopItemType out of range: " +
                                    std::to_string(static_cast<int>(value)));
    type = value;
    if (select) select->SetActive(value == ShopItemType::Selectable);
    if (purchase) purchase->SetActive(value == ShopItemType::Purchasable);
    if (selected) selected->SetActive(value == ShopItemType::Selected);
}

void PurchasableAndSelectableItem::Purchase() {
    auto* shop = ShopManager::Instance;
    if (!shop || shop->Pending()) return;
    if (PurchaseType == CurrencyType::Rial) {
        VideoAds::CoinPriceTemp = 500;
        VideoAds::Purchase(std::to_string(id));
        return;
    }
    if (PurchaseType == CurrencyType::Coin) {
        const auto item = Currencies::CurrenciesManager::Find(id);
        const auto& user = Data::DataManager::User;
        if (!item || !user) return;
        // Stops a purchase the balance cannot cover before a request leaves. An equal balance
        // passes: 300 coins are enough for a price of 300, 299 bring up the message.
        if (user->Coin < item->Price) {
            ShopManager::NotEnoughCoins();
            engine::Log::Info("no enough coin");
            return;
        }
    }
    // Purchase types other than Rial and Coin arrive here without a local check.
    shop->Request("Purchase", id);
}

void PurchasableAndSelectableItem::Select() {
    // Played before the pending check, so a tap that is then ignored still gets its sound.
    PlaySfx("Blob");
    auto* shop = ShopManager::Instance;
    if (!shop || shop->Pending()) return;
    shop->Request("ChangeCurrency", id);
}

}  // namespace Shop

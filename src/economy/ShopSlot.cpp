/*
 * Gives the shop's slots one purchase path: coin payments are settled here, while money and other
 * payments go to the subclass.
 */
#include "economy/ShopSlot.h"

#include "account/CurrenciesManager.h"
#include "account/DataManager.h"
#include "economy/ShopManager.h"
#include "engine/Log.h"

namespace Shop {
using Currencies::CurrencyType;

void ShopSlot::SetId(std::int32_t value) {
    id = value;
    if (image) image->SetSprite(value);
}

std::string ShopSlot::PriceText(std::int32_t value) {
    return value <= 0 ? std::string(kFree) : std::to_string(value);
}

void ShopSlot::Purchase() {
    auto* shop = ShopManager::Instance;
    if (!shop || shop->Pending()) return;
    if (PurchaseType == CurrencyType::Rial) {
        BuyWithMoney(*shop);
        return;
    }
    if (PurchaseType != CurrencyType::Coin) {
        BuyOther(*shop);
        return;
    }
    const auto item = Currencies::CurrenciesManager::Find(id);
    const auto& user = Data::DataManager::User;
    if (!item || !user) return;
    // An equal balance is enough: 40 coins buy an item priced 40, 39 do not. Nothing is deducted
    // here, as balances come from the server.
    if (user->Coin < item->Price) {
        ShopManager::NotEnoughCoins();
        engine::Log::Info("no enough coin");
        return;
    }
    shop->Request("Purchase", id);
}

}  // namespace Shop

/*
 * Runs one pen-pack or coin-pack slot, filled by ShopManager::Init and tapped by the user.
 * PurchaseType steers both halves: which button and text the slot shows, and whether a tap goes to
 * the store or to the server. Both routes share ShopManager's pending id, so a tap is dropped
 * while another request waits.
 */
#include "economy/PurchasableItem.h"

#include "account/CurrenciesManager.h"
#include "account/DataManager.h"
#include "economy/ShopManager.h"
#include "economy/VideoAds.h"
#include "engine/Object.h"

namespace Shop {
using Currencies::CurrencyType;

void PurchasableItem::Awake() {
    RegisterAction("Purchase", [this] { Purchase(); });
    RegisterAction("ShowVideo", [this] { ShowVideo(); });
}

void PurchasableItem::SetId(std::int32_t value) {
    id = value;
    if (image) image->SetSprite(value);
}

void PurchasableItem::SetPrice(std::int32_t value) {
    const bool video = PurchaseType == CurrencyType::Video;
    if (buttonVideo) buttonVideo->gameObject().SetActive(video);
    if (buttonBuy) buttonBuy->gameObject().SetActive(!video);
    // A Coin price of 250 shows the icon and "250"; a Coin price of 0 shows the free text without
    // the icon. A video pack shows its own text whatever the value.
    if (priceIcon) priceIcon->SetActive(PurchaseType == CurrencyType::Coin && value > 0);
    if (!price) return;
    if (video)
        price->SetText(kFreeCoins);
    else
        price->SetText(value <= 0 ? std::string(kFree) : std::to_string(value));
}

void PurchasableItem::SetCaption(const std::string& text) {
    if (caption) caption->SetText(text);
}

void PurchasableItem::Purchase() {
    auto* shop = ShopManager::Instance;
    if (!shop || shop->Pending()) return;
    if (PurchaseType == CurrencyType::Rial) {
        // The cast gives null both for an unknown id and for an item that is not a coin pack; the
        // tap then does nothing.
        auto pack = std::dynamic_pointer_cast<Currencies::CoinPack>(
            Currencies::CurrenciesManager::Find(id));
        if (!pack) return;
        VideoAds::CoinPriceTemp = pack->Value;
        // Set before the store is called: set afterwards, it would overwrite a clear made during
        // the call and leave the shop blocked.
        shop->waitingToBuyOrChange = id;
        // A store that cannot start is a billing failure, which clears the latch.
        if (!VideoAds::Purchase(pack->PurchaseId.value_or(""))) shop->ClearPending();
        return;
    }
    if (PurchaseType == CurrencyType::Coin) {
        const auto item = Currencies::CurrenciesManager::Find(id);
        const auto& user = Data::DataManager::User;
        if (!item || !user) return;
        if (user->Coin < item->Price) {
            ShopManager::NotEnoughCoins();
            return;
        }
        // Request sets the latch itself, once the message has left.
        shop->Request("Purchase", id);
        return;
    }
    // Other purchase types are the server's business: the pending id is recorded, nothing sent.
    shop->waitingToBuyOrChange = id;
}

void PurchasableItem::ShowVideo() {
    VideoAds::ShowVideo();
}

}  // namespace Shop

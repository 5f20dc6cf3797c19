#include "economy/PurchasableItem.h"

#include "account/CurrenciesManager.h"
#include "economy/ShopManager.h"
#include "economy/VideoAds.h"
#include "engine/Object.h"

namespace Shop {
using Currencies::CurrencyType;

void PurchasableItem::Awake() {
    RegisterAction("Purchase", [this] { Purchase(); });
    RegisterAction("ShowVideo", [this] { ShowVideo(); });
}

void PurchasableItem::SetPrice(std::int32_t value) {
    const bool video = PurchaseType == CurrencyType::Video;
    if (buttonVideo) buttonVideo->gameObject().SetActive(video);
    if (buttonBuy) buttonBuy->gameObject().SetActive(!video);
    if (priceIcon) priceIcon->SetActive(PurchaseType == CurrencyType::Coin && value > 0);
    if (!price) return;
    if (video)
        price->SetText(kFreeCoins);
    else
        price->SetText(PriceText(value));
}

void PurchasableItem::SetCaption(const std::string& text) {
    if (caption) caption->SetText(text);
}

void PurchasableItem::BuyWithMoney(ShopManager& shop) {
    auto pack =
        std::dynamic_pointer_cast<Currencies::CoinPack>(Currencies::CurrenciesManager::Find(id));
    if (!pack) return;
    VideoAds::CoinPriceTemp = pack->Value;
    shop.waitingToBuyOrChange = id;
    // A store that cannot start is a billing failure, which clears the latch.
    if (!VideoAds::Purchase(pack->PurchaseId.value_or(""))) shop.ClearPending();
}

// Other purchase types are the server's business: the pending id is recorded, nothing sent.
void PurchasableItem::BuyOther(ShopManager& shop) {
    shop.waitingToBuyOrChange = id;
}

void PurchasableItem::ShowVideo() {
    VideoAds::ShowVideo();
}

}  // namespace Shop

/*
 * Holds the offered items in one shared list and rebuilds it from the server's payload.
 * FillFromPayload reads each item's kind, builds the matching class and appends it, so list order
 * follows the payload; Find and GetCurrencies then read the same list.
 */
#include "account/CurrenciesManager.h"

namespace Currencies {

// Created on first use and returned by reference, so changes made through it are seen by all
// callers.
CurrencyList& CurrenciesManager::Currencies() {
    static CurrencyList list;
    return list;
}

void CurrenciesManager::AddCurrency(std::shared_ptr<Currency> currency) {
    Currencies().push_back(std::move(currency));
}

void CurrenciesManager::ClearCurrencies() {
    Currencies().clear();
}

std::shared_ptr<Currency> CurrenciesManager::Find(std::int32_t id) {
    for (const auto& c : Currencies())
        if (c->Id == id) return c;
    return nullptr;
}

void CurrenciesManager::FillFromPayload(std::string_view payload) {
    using ItemJson::Get;
    const nlohmann::json doc = SerializedData::Json::Parse(payload);
    const nlohmann::json& list = ItemJson::List(doc);
    // Cleared after the payload has parsed and its list was found, so text that fails earlier
    // leaves the old catalog in place.
    ClearCurrencies();
    for (const auto& item : list) {
        switch (Get<std::int32_t>(item, "type")) {
            case 0:
                AddCurrency(std::make_shared<PenPack>(
                    Get<std::int32_t>(item, "id"), Get<std::int32_t>(item, "price"),
                    Get<std::uint16_t>(item, "level"), Get<std::uint8_t>(item, "discount"),
                    CurrencyType::Pen, Get<CurrencyType>(item, "PurchaseType"),
                    Get<std::int32_t>(item, "value")));
                break;
            case 1:
                AddCurrency(std::make_shared<CoinPack>(
                    Get<std::int32_t>(item, "id"), Get<std::int32_t>(item, "price"),
                    Get<std::uint16_t>(item, "level"), Get<std::uint8_t>(item, "discount"),
                    CurrencyType::Coin, Get<CurrencyType>(item, "PurchaseType"),
                    Get<std::optional<std::string>>(item, "PurchaseId"),
                    Get<std::int32_t>(item, "value")));
                break;
            case 2:
                AddCurrency(ItemJson::Owned<Avatar>(item, true));
                break;
            case 3:
                AddCurrency(ItemJson::Owned<Keyboard>(item, false));
                break;
            default:
                // CurrencyType also names kinds 4 to 6, but they end here too: items of types 0,
                // 2, 4 leave two entries and throw at the third.
                throw std::out_of_range(
                    "Specified argument was out of the range of valid values. "
                    "(Parameter 'type')");
        }
    }
}

}  // namespace Currencies

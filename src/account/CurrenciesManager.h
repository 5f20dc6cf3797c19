#pragma once
// The process-wide catalog of currency items, in the order the server sent them.
#include <memory>
#include <string_view>

#include "account/Currency.h"

namespace Currencies {

class CurrenciesManager {
  public:
    static CurrencyList& Currencies();
    static void AddCurrency(std::shared_ptr<Currency> currency);
    static void ClearCurrencies();

    // The entries of class T, in catalog order (every entry for T = Currency).
    template <class T>
    static std::vector<std::shared_ptr<T>> GetCurrencies() {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& c : Currencies())
            if (auto t = std::dynamic_pointer_cast<T>(c)) out.push_back(std::move(t));
        return out;
    }

    // The first entry with this id, or null.
    static std::shared_ptr<Currency> Find(std::int32_t id);

    // Rebuilds the catalog from a "GetCurrencies" payload. Throws on text that is
    // not JSON, a missing "list", a bad member or an unknown kind; the items
    // read before the failure stay in the catalog.
    static void FillFromPayload(std::string_view payload);
};

}  // namespace Currencies

// The readers of the economy's server replies: the catalogue ("GetCurrencies") and
// the owned items ("UpdateCurrencies"). Any text either reads or fails with an
// exception of the readers, never a crash; every owned item is an avatar or a keyboard.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "account/CurrenciesManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        if (data[0] % 2 == 0) {
            Currencies::CurrenciesManager::FillFromPayload(text);
        } else {
            for (const auto& c : Currencies::ItemJson::ReadUpdateCurrencies(text))
                if (c->Type != Currencies::CurrencyType::Avatar &&
                    c->Type != Currencies::CurrencyType::Keyboard)
                    std::abort();
        }
    } catch (const SerializedData::ReadError&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}

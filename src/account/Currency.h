#pragma once
// Currency items: the kinds and purchase types, the item classes and the
// readers of the item JSON. Plain data, header only; the profile holds the owned
// items and the catalog (CurrenciesManager) the offered ones.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "account/Json.h"

namespace Currencies {

enum class CurrencyType : std::int32_t {
    Pen = 0,
    Coin = 1,
    Avatar = 2,
    Keyboard = 3,
    Rial = 4,
    RealGoods = 5,
    Video = 6
};

class Currency {
  public:
    std::int32_t Id = 0;
    std::int32_t Price = 0;
    std::uint16_t Level = 0;
    std::uint8_t Discount = 0;
    CurrencyType Type = CurrencyType::Pen;
    CurrencyType PurchaseType = CurrencyType::Coin;
    bool Selected = false;
    bool Owned = false;
    std::int32_t Value = 0;

    Currency() = default;
    Currency(std::int32_t id, std::int32_t price, std::uint16_t level, std::uint8_t discount,
             CurrencyType type, CurrencyType purchaseType)
        : Id(id),
          Price(price),
          Level(level),
          Discount(discount),
          Type(type),
          PurchaseType(purchaseType) {}
    Currency(std::int32_t id, std::int32_t price, std::uint16_t level, std::uint8_t discount,
             CurrencyType type, CurrencyType purchaseType, bool selected, bool owned)
        : Currency(id, price, level, discount, type, purchaseType) {
        Selected = selected;
        Owned = owned;
    }
    virtual ~Currency() = default;

    bool IsFree() const { return Price == 0 || Discount == 100; }
};

class PenPack : public Currency {
  public:
    PenPack(std::int32_t id, std::int32_t price, std::uint16_t level, std::uint8_t discount,
            CurrencyType type, CurrencyType purchaseType, std::int32_t value)
        : Currency(id, price, level, discount, type, purchaseType) {
        Value = value;
    }
};

class CoinPack : public Currency {
  public:
    std::optional<std::string> PurchaseId;

    CoinPack(std::int32_t id, std::int32_t price, std::uint16_t level, std::uint8_t discount,
             CurrencyType type, CurrencyType purchaseType, std::optional<std::string> purchaseId,
             std::int32_t value)
        : Currency(id, price, level, discount, type, purchaseType),
          PurchaseId(std::move(purchaseId)) {
        Value = value;
    }
};

class Avatar : public Currency {
  public:
    using Currency::Currency;
};

class Keyboard : public Currency {
  public:
    using Currency::Currency;
};

using CurrencyList = std::vector<std::shared_ptr<Currency>>;

namespace ItemJson {

// One member of an item object; a missing key or a value that does not fit throws.
template <class T>
T Get(const nlohmann::json& item, const char* key) {
    if (!item.is_object()) throw SerializedData::ReadError("item is not a JSON object");
    auto it = item.find(key);
    if (it == item.end())
        throw SerializedData::ReadError(std::string("item key \"") + key + "\" missing");
    T v{};
    SerializedData::Json::ReadValue(*it, key, v);
    return v;
}

// The array under "list" of an item-list object.
inline const nlohmann::json& List(const nlohmann::json& wrapper) {
    if (!wrapper.is_object()) throw SerializedData::ReadError("item list is not a JSON object");
    auto it = wrapper.find("list");
    if (it == wrapper.end()) throw SerializedData::ReadError("item list has no \"list\"");
    if (!it->is_array()) throw SerializedData::ReadError("\"list\" is not an array");
    return *it;
}

// A value whose JSON text is an item-list object: the object itself, or a text
// holding its JSON.
inline nlohmann::json Unwrap(const nlohmann::json& value) {
    if (value.is_string()) return SerializedData::Json::Parse(value.get_ref<const std::string&>());
    return value;
}

// An avatar or keyboard built from an item object, the id read as an 8-bit value
// (catalog avatars and every owned item) or as a 32-bit one (catalog keyboards).
template <class Kind>
std::shared_ptr<Currency> Owned(const nlohmann::json& item, bool eightBitId) {
    const std::int32_t id =
        eightBitId ? Get<std::uint8_t>(item, "id") : Get<std::int32_t>(item, "id");
    return std::make_shared<Kind>(
        id, Get<std::int32_t>(item, "price"), Get<std::uint16_t>(item, "level"),
        Get<std::uint8_t>(item, "discount"), Get<CurrencyType>(item, "type"),
        Get<CurrencyType>(item, "PurchaseType"), Get<bool>(item, "selected"),
        Get<bool>(item, "owned"));
}

// The owned items of an item list: avatars and keyboards only, other kinds skipped.
inline CurrencyList ReadOwnedItems(const nlohmann::json& wrapper) {
    CurrencyList out;
    for (const auto& item : List(wrapper)) {
        const auto type = Get<std::int32_t>(item, "type");
        if (type == static_cast<std::int32_t>(CurrencyType::Keyboard))
            out.push_back(Owned<Keyboard>(item, true));
        else if (type == static_cast<std::int32_t>(CurrencyType::Avatar))
            out.push_back(Owned<Avatar>(item, true));
    }
    return out;
}

// The owned items of an "UpdateCurrencies" payload: an object whose "currencies"
// holds an item list (or its JSON text). Throws on anything else.
inline CurrencyList ReadUpdateCurrencies(std::string_view payload) {
    const nlohmann::json j = SerializedData::Json::Parse(payload);
    if (!j.is_object()) throw SerializedData::ReadError("UpdateCurrencies: expected an object");
    auto it = j.find("currencies");
    if (it == j.end()) throw SerializedData::ReadError("key \"currencies\" missing");
    return ReadOwnedItems(Unwrap(*it));
}

}  // namespace ItemJson
}  // namespace Currencies

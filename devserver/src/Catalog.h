// The shop's items, loaded from the catalogue data file and checked against the id plan.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace devserver {

enum CurrencyType {
    kPen = 0,
    kCoin = 1,
    kAvatar = 2,
    kKeyboard = 3,
    kRial = 4,
    kRealGoods = 5,
    kVideo = 6
};

struct Item {
    int id = 0;
    int type = 0;
    int purchaseType = kCoin;
    int price = 0;
    int level = 0;
    int discount = 0;
    int value = 0;           // pens or coins a pack delivers
    std::string purchaseId;  // store product id of a real-money coin pack
    std::string name;        // Persian name (kept in the data file, not sent)
};

class Catalog {
  public:
    // Throws std::runtime_error naming the first rule the data breaks.
    static Catalog FromJson(const nlohmann::json& doc);
    static Catalog Load(const std::string& path);

    const Item* Find(int id) const;
    const Item* FindByProduct(std::string_view productId) const;
    const Item* VideoCoinPack() const;
    const std::vector<Item>& Items() const { return items_; }
    int DefaultAvatar() const { return 0; }
    int DefaultKeyboard() const { return 30; }

    // {"list":[...]} with every kind, the "GetCurrencies" payload.
    nlohmann::ordered_json ToJson() const;
    // One owned avatar or keyboard in the item form of the sign-in reply.
    static nlohmann::ordered_json OwnedJson(const Item& item, bool selected);

  private:
    std::vector<Item> items_;
};

}  // namespace devserver

/*
 * Turns the catalogue JSON into a checked list of items, answers lookups on it and writes items
 * back out as JSON. Load parses the file and hands it to FromJson, which checks each item as it
 * reads it and the set as a whole after the loop, so a bad catalogue throws and never yields a
 * half-filled object. Lookups scan items_ in file order and return pointers into that vector,
 * which hold only as long as it does; null means no match.
 */
#include "Catalog.h"

#include <fstream>
#include <set>
#include <stdexcept>

namespace devserver {

namespace {
// One row of the id plan; lo and hi are both valid ids themselves.
struct Range {
    int type;
    int lo, hi;
    const char* what;
};
// The id plan both programs share: item ids are picture ids too.
constexpr Range kRanges[] = {
    {kAvatar, 0, 23, "avatar"},
    {kKeyboard, 30, 33, "keyboard"},
    {kPen, 100, 104, "pen pack"},
    {kCoin, 110, 119, "coin pack"},
};

[[noreturn]] void Bad(const std::string& why) {
    throw std::runtime_error("catalogue: " + why);
}
}  // namespace

Catalog Catalog::FromJson(const nlohmann::json& doc) {
    Catalog c;
    // The const operator[] of the JSON library must not be given a missing key, so contains() has
    // to come before the lookup.
    if (!doc.is_object() || !doc.contains("items") || !doc["items"].is_array())
        Bad("expected an object with an \"items\" array");
    std::set<int> ids;
    int avatars = 0, keyboards = 0, videoPacks = 0, rialPacks = 0;
    std::set<std::string> products;
    for (const auto& j : doc["items"]) {
        Item it;
        // id, type and PurchaseType are required, as at() throws without them; the fields read
        // with value() fall back to a default, which the checks below may still refuse.
        it.id = j.at("id").get<int>();
        it.type = j.at("type").get<int>();
        it.purchaseType = j.at("PurchaseType").get<int>();
        it.price = j.value("price", 0);
        it.level = j.value("level", 0);
        it.discount = j.value("discount", 0);
        it.value = j.value("value", 0);
        it.purchaseId = j.value("PurchaseId", std::string());
        it.name = j.value("name", std::string());
        std::string tag = "item " + std::to_string(it.id);
        if (!ids.insert(it.id).second) Bad(tag + ": id used twice");
        // Stays null for a type without a row, so a currency that can only pay, such as kRial (4),
        // is refused as an item type.
        const Range* range = nullptr;
        for (const auto& r : kRanges)
            if (r.type == it.type) range = &r;
        if (!range) Bad(tag + ": unknown type " + std::to_string(it.type));
        // An avatar with id 24 fails here, since its range ends at 23.
        if (it.id < range->lo || it.id > range->hi)
            Bad(tag + ": a " + range->what + " id must lie in " + std::to_string(range->lo) + ".." +
                std::to_string(range->hi));
        if (it.price < 0 || it.level < 0 || it.level > 65535 || it.discount < 0 ||
            it.discount > 100)
            Bad(tag + ": price, level or discount out of range");
        if (it.name.empty()) Bad(tag + ": needs a Persian name");
        switch (it.type) {
            case kAvatar:
            case kKeyboard:
                if (it.purchaseType != kCoin)
                    Bad(tag + ": avatars and keyboards are sold for coins");
                (it.type == kAvatar ? avatars : keyboards)++;
                break;
            case kPen:
                if (it.purchaseType != kCoin || it.value <= 0)
                    Bad(tag + ": pen packs sell pens for coins");
                break;
            case kCoin:
                if (it.value <= 0) Bad(tag + ": a coin pack needs a value");
                if (it.purchaseType == kRial) {
                    // FindByProduct returns the first match, so a shared PurchaseId would hide the
                    // second pack, and an empty one would match an empty product id.
                    if (it.purchaseId.empty()) Bad(tag + ": a real-money pack needs a PurchaseId");
                    if (!products.insert(it.purchaseId).second)
                        Bad(tag + ": PurchaseId used twice");
                    ++rialPacks;
                } else if (it.purchaseType == kVideo) {
                    ++videoPacks;
                } else {
                    Bad(tag + ": coin packs are bought with real money or a video");
                }
                break;
        }
        c.items_.push_back(std::move(it));
    }
    if (avatars < 8) Bad("needs at least 8 avatars");
    if (keyboards < 3) Bad("needs at least 3 keyboards");
    if (videoPacks != 1) Bad("needs exactly one rewarded-video coin pack");
    if (rialPacks < 1) Bad("needs a real-money coin pack");
    const Item* a = c.Find(c.DefaultAvatar());
    const Item* k = c.Find(c.DefaultKeyboard());
    if (!a || a->type != kAvatar || a->price != 0) Bad("avatar 0 must exist and be free");
    if (!k || k->type != kKeyboard || k->price != 0) Bad("keyboard 30 must exist and be free");
    return c;
}

Catalog Catalog::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    return FromJson(nlohmann::json::parse(in));
}

const Item* Catalog::Find(int id) const {
    for (const auto& it : items_)
        if (it.id == id) return &it;
    return nullptr;
}

// Matches real-money packs only, so a PurchaseId on the video pack is never found. FromJson
// refuses an empty one, so an empty productId gives null.
const Item* Catalog::FindByProduct(std::string_view productId) const {
    for (const auto& it : items_)
        if (it.type == kCoin && it.purchaseType == kRial && it.purchaseId == productId) return &it;
    return nullptr;
}

// FromJson insists on exactly one such pack, so null comes only from a catalogue it did not build.
const Item* Catalog::VideoCoinPack() const {
    for (const auto& it : items_)
        if (it.type == kCoin && it.purchaseType == kVideo) return &it;
    return nullptr;
}

// Not tied to an account: selected and owned are written as false for avatars and keyboards, and
// OwnedJson gives the per-account form. ordered_json keeps the keys in the order they are set.
nlohmann::ordered_json Catalog::ToJson() const {
    auto list = nlohmann::ordered_json::array();
    for (const auto& it : items_) {
        nlohmann::ordered_json j;
        j["type"] = it.type;
        j["id"] = it.id;
        j["price"] = it.price;
        j["level"] = it.level;
        j["discount"] = it.discount;
        j["PurchaseType"] = it.purchaseType;
        if (it.type == kPen || it.type == kCoin) j["value"] = it.value;
        if (it.type == kCoin) j["PurchaseId"] = it.purchaseId;
        if (it.type == kAvatar || it.type == kKeyboard) {
            j["selected"] = false;
            j["owned"] = false;
        }
        list.push_back(std::move(j));
    }
    nlohmann::ordered_json doc;
    doc["list"] = std::move(list);
    return doc;
}

nlohmann::ordered_json Catalog::OwnedJson(const Item& it, bool selected) {
    nlohmann::ordered_json j;
    j["type"] = it.type;
    j["PurchaseType"] = it.purchaseType;
    j["id"] = it.id;
    j["selected"] = selected;
    j["owned"] = true;
    j["price"] = it.price;
    j["level"] = it.level;
    j["discount"] = it.discount;
    return j;
}

}  // namespace devserver

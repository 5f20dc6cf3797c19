/*
 * Keeps the shop's slots in step with the catalog and the user's owned items, and carries one
 * request at a time from tap to reply. Slots call Request, which sends an item id and keeps it in
 * waitingToBuyOrChange. The Purchase and ChangeCurrency replies find their item by that id, not by
 * the reply's text, then update the owned list and refill the slots through Init. ClearPending
 * ends the request and lets the slots take taps again. The Selected flags of the owned entries are
 * the source; LoadStoreItems copies them to the catalog.
 */
#include "economy/ShopManager.h"

#include <algorithm>

#include "account/Account.h"
#include "account/CurrenciesManager.h"
#include "account/DataManager.h"
#include "economy/Send.h"
#include "engine/Log.h"
#include "net/Client.h"
#include "platform/Browser.h"
#include "ui/MessageBox.h"

namespace Shop {
using Currencies::Currency;
using Currencies::CurrencyType;
using TcpClientKit::Client;

namespace {

void HidePanel(const char* name) {
    if (auto* pm = Tools::PanelManager::Instance) pm->HidePanel(name);
}

// Whatever is not a pen, coin or avatar counts as a keyboard here, just as it does when Init picks
// the slots.
const char* KindName(CurrencyType t) {
    switch (t) {
        case CurrencyType::Pen:
            return "pen packs";
        case CurrencyType::Coin:
            return "coin packs";
        case CurrencyType::Avatar:
            return "avatars";
        default:
            return "keyboards";
    }
}

// Runs a reply handler; a failure is logged and changes nothing further.
template <class F>
void Guard(const char* event, F&& f) {
    // Work done before a throw is not undone, so a handler should parse before it assigns, and
    // clean-up that must happen belongs after the Guard call.
    try {
        f();
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string(event) + " reply not applied: " + e.what());
    }
}

}  // namespace

void ShopManager::Awake() {
    if (!Instance) Instance = this;
    RegisterAction("CancelBazaarPayPurchase", [this] { CancelBazaarPayPurchase(); });
    RegisterAction("Init", [this] { Init(); });
}

void ShopManager::Start() {
    Client::On(
        "Purchase", [this](const std::string& d) { Purchase(d); }, true);
    Client::On(
        "ChangeCurrency", [this](const std::string& d) { ChangeCurrency(d); }, true);
    Client::On(
        "FuckOffTheReceipt", [this](const std::string& d) { FuckOffTheReceipt(d); }, true);
    Client::On(
        "UpdateCurrencies", [this](const std::string& d) { UpdateCurrencies(d); }, true);
    Client::On(
        "CompletePurchase", [this](const std::string& d) { CompletePurchase(d); }, true);
    // Lets account code drop the pending request without knowing this class. The lambda holds this
    // shop, so OnDestroy has to empty the hook again.
    Server::Account::clearShopRequest = [this] { ClearPending(); };
    Init();
}

void ShopManager::OnDestroy() {
    if (Instance != this) return;
    Instance = nullptr;
    Server::Account::clearShopRequest = nullptr;
    // The handlers hold this shop; a reply after it is gone must not reach it.
    for (const char* e : {"Purchase", "ChangeCurrency", "FuckOffTheReceipt", "UpdateCurrencies",
                          "CompletePurchase"})
        Client::RemoveEvent(e);
}

// Init sorts by the catalog's Selected flag, so this has to run before the sort. Owned ids that
// the catalog lacks are skipped.
void ShopManager::LoadStoreItems() {
    const auto& user = Data::DataManager::User;
    if (!user) return;
    for (const auto& owned : user->Currencies)
        if (auto entry = Currencies::CurrenciesManager::Find(owned->Id))
            entry->Selected = owned->Selected;
}

void ShopManager::Init() {
    engine::Log::Info("Currencies loaded.");
    LoadStoreItems();
    // The items in use lead their sections.
    Currencies::CurrencyList ordered = Currencies::CurrenciesManager::Currencies();
    // The sort works on a copy, so the catalog keeps its own order, and being stable it leaves
    // items with equal flags as they were: A, B, C with C in use becomes C, A, B.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a->Selected && !b->Selected; });
    const auto& user = Data::DataManager::User;
    // Both arrays are indexed by the number of the currency type; the range check in the loop
    // keeps other types from reaching past their ends.
    std::size_t next[4] = {0, 0, 0, 0};
    int dropped[4] = {0, 0, 0, 0};
    for (const auto& c : ordered) {
        const int kind = static_cast<int>(c->Type);
        if (kind < 0 || kind > 3) continue;
        if (c->Type == CurrencyType::Pen || c->Type == CurrencyType::Coin) {
            auto& slots =
                c->Type == CurrencyType::Pen ? purchasableItemsPens : purchasableItemsCoins;
            // With 6 slots and 8 packs, the last two packs bring dropped to 2. The loop goes on,
            // because other kinds may still have room.
            if (next[kind] >= slots.size()) {
                ++dropped[kind];
                continue;
            }
            PurchasableItem* slot = slots[next[kind]++];
            if (c->Type == CurrencyType::Pen)
                slot->SetCaption(std::to_string(c->Value) + " مداد");
            else if (c->PurchaseType == CurrencyType::Video)
                slot->SetCaption(std::to_string(c->Value) + " سکه رایگان!");
            else
                slot->SetCaption(std::to_string(c->Value) + " سکه");
            slot->SetId(c->Id);
            // SetPrice picks the button, icon and text from PurchaseType, so the type must be in
            // place first.
            slot->PurchaseType = c->PurchaseType;
            slot->SetPrice(c->Price);
            slot->gameObject().SetActive(true);
            continue;
        }
        auto& slots = c->Type == CurrencyType::Avatar ? purchasableAndSelectableItemsAvatars
                                                      : purchasableAndSelectableItemsKeyboards;
        if (next[kind] >= slots.size()) {
            ++dropped[kind];
            continue;
        }
        PurchasableAndSelectableItem* slot = slots[next[kind]++];
        // An item counts as buyable until its id turns up among the owned ones, whose flag then
        // decides between in use and selectable. With no signed-in user it stays buyable.
        ShopItemType state = ShopItemType::Purchasable;
        if (user)
            for (const auto& owned : user->Currencies)
                if (owned->Id == c->Id) {
                    state = owned->Selected ? ShopItemType::Selected : ShopItemType::Selectable;
                    break;
                }
        slot->SetId(c->Id);
        slot->SetPrice(c->Price);
        slot->PurchaseType = c->PurchaseType;
        slot->SetType(state);
        slot->gameObject().SetActive(true);
    }
    // The layout has a fixed number of slots per kind; items beyond them are not offered.
    for (int k = 0; k < 4; ++k)
        if (dropped[k] > 0 && !overflowLogged[k]) {
            // Init runs again after replies, so without this flag the same warning would be
            // repeated each time.
            overflowLogged[k] = true;
            engine::Log::Warning("shop: " + std::to_string(dropped[k]) + " " +
                                 KindName(static_cast<CurrencyType>(k)) +
                                 " of the catalog have no slot and are not offered");
        }
}

void ShopManager::Request(const std::string& eventName, std::int32_t id) {
    // Nothing is pending for a request that did not leave.
    if (!TrySend(eventName, std::to_string(id))) return;
    waitingToBuyOrChange = id;
    if (auto* pm = Tools::PanelManager::Instance) {
        // The earlier delayed panel is called off before its token is overwritten; afterwards
        // nothing here could reach it.
        AbortDelayedPanels();
        CancellationToken = pm->ShowPanel((*pm)[kWaitingPanel], kWaitingPanelDelay);
    }
}

void ShopManager::AbortDelayedPanels() {
    if (auto* pm = Tools::PanelManager::Instance) pm->Abort(CancellationToken);
}

// Hiding alone is not enough: when a reply comes after 0.1 s the panel is not up yet, and without
// the abort it would open at 0.3 s with no request left to close it.
void ShopManager::ClearPending() {
    waitingToBuyOrChange = -1;
    AbortDelayedPanels();
    HidePanel(kWaitingPanel);
}

void ShopManager::NotEnoughCoins() {
    if (auto* mb = Tools::MessageBox::Instance)
        mb->ShowMessage(1, kNotEnoughCoins, Tools::MessageBox::MessageType::Normal, true, true);
}

// Moves the in-use mark to the pending item within its own type. With avatars 7 and 9 owned and 9
// pending, 7 loses the mark and 9 gets it, while keyboards are untouched. Init then carries the
// flags to the catalog and the slots.
void ShopManager::SelectPending() {
    const auto item = Currencies::CurrenciesManager::Find(waitingToBuyOrChange);
    const auto& user = Data::DataManager::User;
    if (!item || !user) return;
    for (const auto& owned : user->Currencies)
        if (owned->Type == item->Type) owned->Selected = owned->Id == waitingToBuyOrChange;
    Init();
}

void ShopManager::Purchase(const std::string&) {
    // The pending id is the one link from a reply to an item, so a reply that nobody waits for is
    // ignored.
    if (!Pending()) return;
    const auto item = Currencies::CurrenciesManager::Find(waitingToBuyOrChange);
    if (!item) return;
    Guard("Purchase", [&] {
        const auto& user = Data::DataManager::User;
        const bool selectable =
            item->Type == CurrencyType::Avatar || item->Type == CurrencyType::Keyboard;
        // Pen and coin packs skip this block; for them the reply just ends the request.
        if (selectable && user) {
            const bool owned = std::any_of(user->Currencies.begin(), user->Currencies.end(),
                                           [&](const auto& c) { return c->Id == item->Id; });
            // Keeps an item that is already on the list from being entered twice.
            if (!owned) {
                if (item->Type == CurrencyType::Avatar)
                    user->Currencies.push_back(std::make_shared<Currencies::Avatar>(
                        item->Id, item->Price, item->Level, item->Discount, item->Type,
                        item->PurchaseType, false, true));
                else
                    user->Currencies.push_back(std::make_shared<Currencies::Keyboard>(
                        item->Id, item->Price, item->Level, item->Discount, item->Type,
                        item->PurchaseType, false, true));
            }
            Init();
            // SelectPending marks owned entries, so a new item must be on the list by now. A
            // bought avatar or keyboard thus goes straight into use.
            SelectPending();
        }
    });
    // Placed after the Guard, since SelectPending still needs the pending id, and so that the
    // latch is released even when applying the reply threw.
    ClearPending();
    HidePanel(kWaitingBazaarPayPanel);
}

void ShopManager::ChangeCurrency(const std::string&) {
    if (!Pending()) return;
    if (!Currencies::CurrenciesManager::Find(waitingToBuyOrChange)) return;
    Guard("ChangeCurrency", [&] { SelectPending(); });
    ClearPending();
}

void ShopManager::FuckOffTheReceipt(const std::string&) {
    engine::Log::Info("shop request refused by the server");
    ClearPending();
}

void ShopManager::UpdateCurrencies(const std::string& data) {
    Guard("UpdateCurrencies", [&] {
        // Read into a local first: if reading throws, the user's list has not been touched and the
        // old items stay.
        auto owned = Currencies::ItemJson::ReadUpdateCurrencies(data);
        const auto& user = Data::DataManager::User;
        // Guard catches this and logs it, so the reply is dropped without reaching the caller.
        if (!user) throw std::logic_error("no signed-in user");
        user->Currencies = std::move(owned);
        Init();
    });
}

void ShopManager::CompletePurchase(const std::string& data) {
    // The page address may carry a payment session; only its site goes to the log.
    const auto scheme = data.find("://");
    // Starts past the three characters of "://", so the scheme's own slashes are not taken for the
    // end of the site: with "://" at index 5 the search begins at 8.
    const auto host = scheme == std::string::npos ? std::string::npos : data.find('/', scheme + 3);
    engine::Log::Info("CompletePurchase: " + data.substr(0, host));
    if (!platform::Browser::Allowed(data)) {
        engine::Log::Warning("CompletePurchase: address refused, not a web address");
        return;
    }
    // Opening the page does not end the request: the latch stays set until a Purchase reply, a
    // refusal or a cancel clears it.
    if (!platform::Browser::OpenUrl(data)) engine::Log::Warning("CompletePurchase: no browser");
}

void ShopManager::CancelBazaarPayPurchase() {
    HidePanel(kWaitingBazaarPayPanel);
    // Cleared before the message is sent and whether or not it leaves, so the slots take taps
    // again even without a connection.
    waitingToBuyOrChange = -1;
    TrySend("CancelBazaarPayPurchase", "");
}

}  // namespace Shop

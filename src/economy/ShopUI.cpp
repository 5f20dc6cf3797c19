/*
 * Brings the user to a section of the shop and runs the pen shortcut buttons. The OpenShop...
 * actions share OpenShop, which opens the tab and then scrolls to the section's object, or to a
 * fixed position when there is none. The shortcut works apart from ShopManager's pending request:
 * BuyPen sends a pack id, and BuyPenResult shows a message or asks for the user's data.
 */
#include "economy/ShopUI.h"

#include <algorithm>

#include "account/CurrenciesManager.h"
#include "account/LoadSceneManager.h"
#include "account/ProfileUI.h"
#include "economy/Send.h"
#include "engine/Log.h"
#include "net/Client.h"
#include "ui/Kit.h"
#include "ui/MessageBox.h"
#include "ui/VelTabMenu.h"

namespace Shop {
using TcpClientKit::Client;

void ShopUI::Awake() {
    // The newest object takes over here, unlike ShopManager, where the first one stays.
    instance = this;
    Client::On(
        "BuyPen", [this](const std::string& d) { BuyPenResult(d); }, true);
    RegisterAction("BuyPen", std::function<void(int)>([this](int id) { BuyPen(id); }));
    RegisterAction("OpenShopPen", [this] { OpenShopPen(); });
    RegisterAction("OpenShopCoin", [this] { OpenShopCoin(); });
    RegisterAction("OpenShopAvatar", [this] { OpenShopAvatar(); });
    RegisterAction("OpenShopKeyboard", [this] { OpenShopKeyboard(); });
    Server::LoadSceneManager::openPenShop = [this] { OpenShopPen(); };
}

void ShopUI::Start() {
    RefreshShortcut();
}

void ShopUI::OnDestroy() {
    // An older object destroyed after a newer one took over must not remove the newer one's
    // handler and hook.
    if (instance != this) return;
    instance = nullptr;
    Server::LoadSceneManager::openPenShop = nullptr;
    Client::RemoveEvent("BuyPen");
}

void ShopUI::RefreshShortcut() {
    const std::pair<engine::Button*, std::int32_t> buttons[] = {
        {onePen, onePenPack}, {threePen, threePenPack}, {ultimatePen, ultimatePenPack}};
    for (auto [button, pack] : buttons) {
        if (!button) continue;
        const auto item = Currencies::CurrenciesManager::Find(pack);
        // A pack that the catalog lacks hides its button, so a tap cannot ask for it.
        button->gameObject().SetActive(item != nullptr);
        if (!item) continue;
        if (auto* t = UI::Caption(button)) t->SetText(std::to_string(item->Value) + " مداد");
        if (auto* p = button->gameObject().Find("Price"))
            if (auto* t = p->GetComponentInChildren<engine::Text>())
                t->SetText(std::to_string(item->Price));
    }
}

void ShopUI::BuyPen(std::int32_t packId) {
    TrySend("BuyPen", std::to_string(packId));
}

void ShopUI::BuyPenResult(const std::string& data) {
    // rfind with position 0 tests the start of the text, so a reply may carry more after the word.
    if (data.rfind("NotEnoughCoins", 0) == 0) {
        if (auto* mb = Tools::MessageBox::Instance)
            mb->ShowMessage(kNotEnoughCoins, Tools::MessageBox::MessageType::Alert, true);
    } else if (data.rfind("Ok", 0) == 0) {
        // The pens are not added locally; the user's data is requested instead.
        TrySend("UserData", "");
    } else {
        engine::Log::Warning("BuyPen: reply is neither \"Ok\" nor \"NotEnoughCoins\"; ignored");
    }
}

void ShopUI::OpenShop(float scrollValue, engine::Object* section) {
    if (auto* menu = UI::VelTabMenu::Instance) menu->OpenTab(1);
    if (!shopScroll) return;
    if (section && shopScroll->content) {
        const float over =
            shopScroll->content->LayoutRect().h - shopScroll->gameObject().LayoutRect().h;
        const float offset = section->LayoutRect().y - shopScroll->content->LayoutRect().y;
        // Turns the section's distance from the top into a scroll position. Content 2000 high in a
        // view of 800 leaves 1200 to scroll, so a section 300 down gives 1 - 300/1200 = 0.75; one
        // 1500 down would give -0.25 and is held at 0. Content that fits the view gives 1, which
        // also avoids dividing by zero.
        scrollValue = over <= 0 ? 1 : std::clamp(1 - offset / over, 0.0f, 1.0f);
    }
    shopScroll->StopMovement();
    shopScroll->SetVerticalNormalizedPosition(scrollValue);
}

void ShopUI::OpenShopPen() {
    OpenShop(penScrollValue, penSection);
}

void ShopUI::OpenShopCoin() {
    OpenShop(coinScrollValue, coinSection);
}

void ShopUI::OpenShopAvatar() {
    // The profile is closed first, so that it does not stay open over the shop.
    if (auto* p = ProfileUI::instance) p->CloseProfile();
    OpenShop(avatarScrollValue, avatarSection);
}

}  // namespace Shop

namespace Shop {

void ShopUI::OpenShopKeyboard() {
    // Without a section object this falls back to 0, the bottom of the page.
    OpenShop(0, keyboardSection);
}

}  // namespace Shop

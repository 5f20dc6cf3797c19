// The shop of the menu against a scripted server: the slot rules, what the shop
// fills from the catalog and the owned items, the pending latch through every
// reply, refusals, the pen shortcut, and replies that make no sense.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/MenuFixture.h"
#include "account/LoadSceneManager.h"
#include "economy/PurchasableAndSelectableItem.h"
#include "economy/PurchasableItem.h"
#include "economy/ShopManager.h"
#include "economy/ShopUI.h"
#include "economy/VideoAds.h"
#include "ui/Kit.h"
#include "ui/PanelManager.h"
#include "ui/VelTabMenu.h"

using namespace engine;
using Currencies::CurrencyType;
using Shop::PurchasableAndSelectableItem;
using Shop::PurchasableItem;
using Shop::ShopItemType;
using Shop::ShopManager;

namespace {

// The slot rules on bare slots: no shop or server needed.
struct SlotTest : UiFixture {
    Object* Child(Object* o, const std::string& name) {
        auto* c = o->AddChild(name);
        return c;
    }
};

// A video slot shows the free-coin text even at price 40, so the price plays no part there. A coin
// slot shows the word for free at 0 and at -5, and the number from a positive price such as 30.
// Exactly one of the two buttons is on in each case.
TEST_F(SlotTest, PackPriceTextAndButtonFollowThePurchaseType) {
    struct Case {
        CurrencyType purchaseType;
        int price;
        const char* text;
        bool video;
    } cases[] = {
        {CurrencyType::Video, 0, "سکه رایگان", true}, {CurrencyType::Video, 40, "سکه رایگان", true},
        {CurrencyType::Coin, 0, "رایگان", false},     {CurrencyType::Coin, -5, "رایگان", false},
        {CurrencyType::Coin, 30, "30", false},        {CurrencyType::Rial, 20000, "20000", false},
    };
    for (const auto& c : cases) {
        auto* o = engine.CreateObject("Slot");
        auto* slot = o->AddComponent<PurchasableItem>();
        slot->price = Child(o, "Price")->AddComponent<RtlText>();
        slot->buttonBuy = Child(o, "Buy")->AddComponent<Button>();
        slot->buttonVideo = Child(o, "Video")->AddComponent<Button>();
        // The type has to be in place before SetPrice, because that call chooses both the text and
        // the button and nothing here refreshes them afterwards.
        slot->PurchaseType = c.purchaseType;
        slot->SetPrice(c.price);
        EXPECT_EQ(slot->price->GetText(), c.text) << c.price;
        EXPECT_EQ(slot->buttonVideo->gameObject().ActiveSelf(), c.video) << c.text;
        EXPECT_EQ(slot->buttonBuy->gameObject().ActiveSelf(), !c.video) << c.text;
    }
}

TEST_F(SlotTest, AvatarSlotShowsExactlyTheControlOfItsStateAndRefusesOthers) {
    auto* o = engine.CreateObject("Slot");
    auto* slot = o->AddComponent<PurchasableAndSelectableItem>();
    slot->select = Child(o, "Select");
    slot->purchase = Child(o, "Buy");
    slot->selected = Child(o, "Selected");
    slot->price = Child(o, "Price")->AddComponent<RtlText>();
    struct Case {
        ShopItemType type;
        bool select, purchase, selected;
    } cases[] = {{ShopItemType::Selectable, true, false, false},
                 {ShopItemType::Purchasable, false, true, false},
                 {ShopItemType::Selected, false, false, true}};
    // Each pass also starts from the state the previous one left, so SetType must switch the old
    // control off as well as the new one on. The order matters later: the last case leaves the
    // slot on Selected.
    for (const auto& c : cases) {
        slot->SetType(c.type);
        EXPECT_EQ(slot->select->ActiveSelf(), c.select);
        EXPECT_EQ(slot->purchase->ActiveSelf(), c.purchase);
        EXPECT_EQ(slot->selected->ActiveSelf(), c.selected);
    }
    // 3 is a value outside the three states in the table. The throw has to come before any control
    // is touched, which the next check proves through the control still on from the loop's last
    // case.
    EXPECT_THROW(slot->SetType(static_cast<ShopItemType>(3)), std::invalid_argument);
    EXPECT_TRUE(slot->selected->ActiveSelf());  // a refused state changes nothing
    slot->SetPrice(0);
    EXPECT_EQ(slot->price->GetText(), "رایگان");
    slot->SetPrice(150);
    EXPECT_EQ(slot->price->GetText(), "150");
}

// The helpers take a slot position, not an item id. The shop refills its slots after a reply, so
// the same position can hold another item: Avatar(0) has id 0 at the start and id 1 once avatar 1
// has been bought.
struct ShopTest : MenuFixture {
    ShopManager* Shop() { return ShopManager::Instance; }
    PurchasableAndSelectableItem* Avatar(int slot) {
        // at() throws for a position beyond the list, so a wrong slot number fails the test
        // instead of reading past the end. A negative number becomes a huge one in the cast and
        // throws too.
        return Shop()->purchasableAndSelectableItemsAvatars.at(static_cast<std::size_t>(slot));
    }
    PurchasableAndSelectableItem* Keyboard(int slot) {
        return Shop()->purchasableAndSelectableItemsKeyboards.at(static_cast<std::size_t>(slot));
    }
    // The selection must match exactly: for an item that is owned and in use, Owns(id, false) is
    // false. An id that is not in the list gives false for either value.
    bool Owns(int id, bool selected) {
        for (const auto& c : Data::DataManager::User->Currencies)
            if (c->Id == id) return c->Selected == selected && c->Owned;
        return false;
    }
    // A panel that cannot be found counts as not shown, so a true result proves that it exists and
    // is switched on.
    bool WaitingShown() {
        auto* o = engine.Find("Panels/" + std::string(ShopManager::kWaitingPanel));
        return o && o->ActiveSelf();
    }
};

TEST_F(ShopTest, SlotsComeFromTheCatalogWithTheItemsInUseFirst) {
    Open();
    ASSERT_TRUE(Shop());
    // Avatars: 0 in use leads, 1 and 2 to buy; the fourth slot stays hidden.
    EXPECT_EQ(Avatar(0)->Id(), 0);
    EXPECT_EQ(Avatar(0)->Type(), ShopItemType::Selected);
    EXPECT_EQ(Avatar(1)->Id(), 1);
    EXPECT_EQ(Avatar(1)->Type(), ShopItemType::Purchasable);
    EXPECT_EQ(Avatar(1)->price->GetText(), "100");
    EXPECT_TRUE(Avatar(2)->gameObject().ActiveSelf());
    EXPECT_FALSE(Avatar(3)->gameObject().ActiveSelf());
    EXPECT_EQ(Keyboard(0)->Id(), 30);
    // Keyboards follow the same order as avatars: 30 is in use and leads, so the one to buy comes
    // second. Later tests rely on this when Keyboard(1) sends id 31.
    EXPECT_EQ(Keyboard(1)->Type(), ShopItemType::Purchasable);
    auto& pens = Shop()->purchasableItemsPens;
    EXPECT_EQ(pens[0]->caption->GetText(), "1 مداد");
    EXPECT_EQ(pens[2]->caption->GetText(), "24 مداد");
    auto& coins = Shop()->purchasableItemsCoins;
    EXPECT_EQ(coins[0]->caption->GetText(), "500 سکه");
    EXPECT_EQ(coins[0]->price->GetText(), "20000");
    EXPECT_EQ(coins[1]->caption->GetText(), "20 سکه رایگان!");
    EXPECT_EQ(coins[1]->price->GetText(), "سکه رایگان");
    EXPECT_TRUE(coins[1]->buttonVideo->gameObject().ActiveSelf());
    // The shortcut's captions are the catalog's packs.
    EXPECT_EQ(UI::Caption(Shop::ShopUI::instance->ultimatePen)->GetText(), "24 مداد");
}

TEST_F(ShopTest, ItemsBeyondTheSlotsOfTheirKindAreNotOfferedAndLogged) {
    Profile p;
    std::string list;
    // Ids 0 to 25 make 26 avatars for 24 slots, so 24 and 25 are left over, which is the 2 in the
    // log line. Each entry ends in a comma, and the list is valid JSON because keyboard 30 is
    // added last.
    for (int id = 0; id < 26; ++id) list += CatalogItem(2, id, 10, 1) + ",";
    p.catalog = "{\"list\":[" + list + CatalogItem(3, 30, 0, 1) + "]}";
    Open(p);
    auto& slots = Shop()->purchasableAndSelectableItemsAvatars;
    ASSERT_EQ(slots.size(), 24u);
    EXPECT_EQ(slots.back()->Id(), 23);
    for (auto* s : slots) EXPECT_TRUE(s->gameObject().ActiveSelf());
    EXPECT_TRUE(Logged("2 avatars of the catalog have no slot"));
}

TEST_F(ShopTest, BuyingAnAvatarSendsOnePurchaseAndTheReplyPutsItInUse) {
    Open();
    Avatar(1)->Purchase();
    Avatar(1)->Purchase();  // a second tap while the first is pending
    Avatar(2)->Purchase();
    Keyboard(1)->Purchase();
    // The latch holds the id of the item being bought or changed, and -1 when nothing is pending.
    // Avatars and keyboards share it, so the taps on avatar 2 and on the keyboard are dropped
    // along with the repeated one.
    EXPECT_EQ(Shop()->waitingToBuyOrChange, 1);
    EXPECT_EQ(Count("Purchase:"), 1);
    // The <eof> ends the id. Without it the text would also fit longer ids that begin with 1, such
    // as 100 or 101.
    EXPECT_EQ(Count("Purchase:1<eof>"), 1);
    // The waiting panel comes up after a delay, so some frames must pass before it can be checked.
    RunFor(0.5);
    EXPECT_TRUE(WaitingShown());
    EXPECT_EQ(Data::DataManager::User->Coin, 300);  // the client never charges

    // The reply carries no id. The shop has to take the item from its own pending request, so the
    // latch may be cleared only once the id in it has been used.
    Reply("Purchase", "Ok");
    EXPECT_EQ(Shop()->waitingToBuyOrChange, -1);
    EXPECT_FALSE(WaitingShown());
    EXPECT_TRUE(Owns(1, true));
    EXPECT_TRUE(Owns(0, false));
    EXPECT_TRUE(Owns(30, true));  // the keyboard in use is another kind
    // In use leads the section; the old avatar can be selected again.
    EXPECT_EQ(Avatar(0)->Id(), 1);
    EXPECT_EQ(Avatar(0)->Type(), ShopItemType::Selected);
    EXPECT_EQ(Avatar(1)->Id(), 0);
    EXPECT_EQ(Avatar(1)->Type(), ShopItemType::Selectable);
    // At a price of 100 a local charge would show 200 here. The balance stays at 300 even after
    // the Ok, until the server sends new values.
    EXPECT_EQ(Data::DataManager::User->Coin, 300);
}

TEST_F(ShopTest, AReplyFasterThanTheDelayNeverShowsTheWaitingPanel) {
    Open();
    Avatar(1)->Purchase();
    Reply("Purchase", "Ok");
    // The reply came before any frame ran. The extra second shows that the delayed panel was
    // called off, and is not merely still to come with nothing pending.
    RunFor(1);
    EXPECT_FALSE(WaitingShown());
}

TEST_F(ShopTest, TooFewCoinsTellsThePlayerAndSendsNothing) {
    Profile p;
    p.coin = 90;
    Open(p);
    // 100 is more than the 90 coins held, so the tap stops before the latch is set. That is why
    // the pen pack on the next line can still be sent.
    Avatar(1)->Purchase();                        // costs 100
    Shop()->purchasableItemsPens[0]->Purchase();  // 30: affordable
    EXPECT_EQ(Count("Purchase:1<eof>"), 0);
    EXPECT_EQ(Count("Purchase:100<eof>"), 1);
    // This reply frees the latch. Without it the 500 pack would be held back by the pending
    // purchase, and the test would say nothing about its price.
    Reply("Purchase", "Ok");
    Shop()->purchasableItemsPens[2]->Purchase();  // 500
    EXPECT_EQ(Count("Purchase:104"), 0);
    EXPECT_EQ(Shop()->waitingToBuyOrChange, -1);
    RunFor(0.5);
    EXPECT_EQ(Message(), "سکه کافی نداری");
}

TEST_F(ShopTest, APenPackPurchaseReplyChangesNoItem) {
    Open();
    const auto before = Data::DataManager::User->Currencies.size();
    // Pen packs are used up rather than owned, so the Ok must release the latch without adding an
    // entry to the owned list.
    Shop()->purchasableItemsPens[1]->Purchase();
    EXPECT_EQ(Count("Purchase:101<eof>"), 1);
    Reply("Purchase", "Ok");
    EXPECT_EQ(Data::DataManager::User->Currencies.size(), before);
    EXPECT_EQ(Shop()->waitingToBuyOrChange, -1);
}

TEST_F(ShopTest, ARefusalClearsTheLatchAndTheWaitingPanelSoTheNextTapSends) {
    Open();
    Keyboard(1)->Purchase();
    RunFor(0.5);
    EXPECT_TRUE(WaitingShown());
    // The refusal is a message of its own with no payload, not a Purchase reply with another
    // answer, so it needs its own path to clear the latch and hide the panel.
    Reply("FuckOffTheReceipt");
    EXPECT_EQ(Shop()->waitingToBuyOrChange, -1);
    EXPECT_FALSE(WaitingShown());
    EXPECT_FALSE(Owns(31, false));
    Keyboard(1)->Purchase();
    // Two counts the refused request and the retry. A latch left at 31 would swallow the second
    // tap and keep this at 1.
    EXPECT_EQ(Count("Purchase:31<eof>"), 2);
}

TEST_F(ShopTest, SelectingAnOwnedItemWaitsForTheServerThenSwapsTheSelection) {
    Profile p;
    // The text starts with a comma because it is appended to the entries the profile already has.
    // Avatar 2 becomes owned but not in use, so it stays in the third slot behind 0 and 1.
    p.owned +=
        ",{\"type\":2,\"id\":2,\"price\":150,\"level\":0,\"discount\":0,"
        "\"PurchaseType\":1,\"selected\":false,\"owned\":true}";
    Open(p);
    auto* slot = Avatar(2);
    ASSERT_EQ(slot->Id(), 2);
    ASSERT_EQ(slot->Type(), ShopItemType::Selectable);
    slot->Select();
    slot->Select();
    EXPECT_EQ(Count("ChangeCurrency:2<eof>"), 1);
    EXPECT_TRUE(Owns(0, true));  // nothing changes before the reply
    Reply("ChangeCurrency", "Ok");
    EXPECT_TRUE(Owns(2, true));
    EXPECT_TRUE(Owns(0, false));
    EXPECT_EQ(Avatar(0)->Id(), 2);
    EXPECT_EQ(Shop()->waitingToBuyOrChange, -1);
    // The server's owned list then replaces the local one.
    Reply("UpdateCurrencies",
          "{\"currencies\":{\"list\":[{\"type\":2,\"id\":1,\"price\":0,\"level\":0,\"discount\":0,"
          "\"PurchaseType\":1,\"selected\":true,\"owned\":true}]}}");
    EXPECT_TRUE(Owns(1, true));
    // The list sent holds one entry, so keyboard 30 and avatars 0 and 2 are gone as well: the
    // reply replaces the list and is not merged into it.
    EXPECT_EQ(Data::DataManager::User->Currencies.size(), 1u);
    EXPECT_EQ(Avatar(0)->Id(), 1);
}

TEST_F(ShopTest, RepliesThatMakeNoSenseAreLoggedAndChangeNothing) {
    Open();
    Avatar(1)->Purchase();
    // This is a copy taken while avatar 1 is pending, so the later comparison is with the list as
    // it stood before the bad replies.
    const auto owned = Data::DataManager::User->Currencies;
    // Each text breaks at a different depth: an array at the top, a number in place of the object,
    // an entry without fields, text that is not JSON, and an object without the expected key.
    for (const char* bad :
         {"[1,2]", "{\"currencies\":5}", "{\"currencies\":{\"list\":[{}]}}", "not json", "{}"})
        Reply("UpdateCurrencies", bad);
    EXPECT_EQ(Data::DataManager::User->Currencies, owned);
    EXPECT_TRUE(Logged("UpdateCurrencies reply not applied"));
    EXPECT_EQ(Shop()->waitingToBuyOrChange, 1);  // still waiting for its own reply

    Reply("BuyPen", "Maybe");
    EXPECT_TRUE(Logged("BuyPen: reply is neither"));

    // The payload is an address, and those with a file or javascript scheme are refused. A refusal
    // is logged and leaves the pending id at 1.
    Reply("CompletePurchase", "file:///etc/passwd");
    Reply("CompletePurchase", "javascript:alert(1)");
    EXPECT_TRUE(Logged("CompletePurchase: address refused"));
    EXPECT_EQ(Shop()->waitingToBuyOrChange, 1);

    const auto wheel = Data::DataManager::User->WheelTime;
    Reply("UpdateWheelTime", "soon");
    EXPECT_EQ(Data::DataManager::User->WheelTime, wheel);
    // After all the bad input the proper reply must still find its pending purchase and finish it.
    Reply("Purchase", "Ok");
    EXPECT_EQ(Shop()->waitingToBuyOrChange, -1);
}

TEST_F(ShopTest, AReplyWithNothingPendingIsIgnored) {
    Open();
    // With the latch at -1 there is no item to apply an Ok to, so neither reply may change the
    // selection or the latch.
    Reply("Purchase", "Ok");
    Reply("ChangeCurrency", "Ok");
    EXPECT_TRUE(Owns(0, true));
    EXPECT_EQ(Shop()->waitingToBuyOrChange, -1);
}

TEST_F(ShopTest, AReconnectionOrAnAbandonedWebPaymentClearsTheLatch) {
    Open();
    Avatar(1)->Purchase();
    // Opening the menu must have set this hook. The assertion ends the test if it is empty, before
    // the next line would call it.
    ASSERT_TRUE(Server::Account::clearShopRequest);
    Server::Account::clearShopRequest();
    EXPECT_EQ(Shop()->waitingToBuyOrChange, -1);
    Avatar(1)->Purchase();
    EXPECT_EQ(Count("Purchase:1<eof>"), 2);

    auto* pm = Tools::PanelManager::Instance;
    // The purchase above has set the latch again, so Cancel has something to clear. The panel is
    // shown directly, without going through a web payment.
    pm->ShowPanel(ShopManager::kWaitingBazaarPayPanel);
    auto* cancel =
        engine.Find("Panels/" + std::string(ShopManager::kWaitingBazaarPayPanel) + "/Card/Cancel");
    ASSERT_TRUE(cancel);
    cancel->GetComponent<Button>()->Click();
    Frames(1);
    EXPECT_EQ(Shop()->waitingToBuyOrChange, -1);
    EXPECT_FALSE(cancel->ActiveInHierarchy());
    // The request may be written with or without the colon. The sum of 1 accepts either form but
    // not both, and not a repeat.
    EXPECT_EQ(Count("CancelBazaarPayPurchase:<eof>") + Count("CancelBazaarPayPurchase<eof>"), 1);
}

TEST_F(ShopTest, StorePurchasesAndVideosSayTheyAreNotAvailableAndLeaveNoLatch) {
    Open();
    Shop::VideoAds::Install(nullptr);              // a build without the ads layer
    Shop()->purchasableItemsCoins[0]->Purchase();  // real money
    EXPECT_EQ(Shop()->waitingToBuyOrChange, -1);
    RunFor(0.5);
    EXPECT_EQ(Message(), Shop::VideoAds::kStoreNotAvailable);
    Shop()->purchasableItemsCoins[1]->ShowVideo();
    // The first message is closed and two seconds pass, so that the text read next belongs to the
    // video and not to the store purchase.
    Tools::MessageBox::Instance->CloseMessage();
    RunFor(2);
    EXPECT_EQ(Message(), Shop::VideoAds::kVideoNotAvailable);
    EXPECT_EQ(Count("Purchase:"), 0);
}

TEST_F(ShopTest, PenShortcutSendsThePackAndFollowsTheServersAnswer) {
    Open();
    auto* ui = Shop::ShopUI::instance;
    ASSERT_TRUE(ui);
    ui->threePen->Click();
    EXPECT_EQ(Count("BuyPen:101<eof>"), 1);
    Reply("BuyPen", "Ok");
    // An Ok makes the client ask for the user's data again instead of adding pens itself, which is
    // why the count below is still 4.
    EXPECT_EQ(Count("UserData<eof>") + Count("UserData:<eof>"), 1);
    EXPECT_EQ(Data::DataManager::User->Pen, 4);  // pens come with the server's values
    Reply("BuyPen", "NotEnoughCoins");
    RunFor(0.5);
    EXPECT_EQ(Message(), "به اندازه کافی سکه ندارید");
}

TEST_F(ShopTest, NoPensOpensTheShopTabAtThePenSection) {
    Open();
    Shop::ShopUI::instance->OpenShopAvatar();
    RunFor(1);
    auto* scroll = Shop::ShopUI::instance->shopScroll;
    EXPECT_LT(scroll->VerticalNormalizedPosition(), 0.99f);
    // The scroll has just been moved by OpenShopAvatar, so this call must set both the tab and the
    // position itself. The second that follows lets them settle before they are measured.
    Server::LoadSceneManager::NoEnoughCoin();
    RunFor(1);
    EXPECT_EQ(UI::VelTabMenu::Instance->CurrentTabIndex(), 1);
    // The pen section's top is at the top of the shop's view.
    EXPECT_NEAR(Shop::ShopUI::instance->penSection->WorldRect().y,
                scroll->gameObject().WorldRect().y, 1);
}

}  // namespace

// Both kinds of slot share one purchase flow; they differ in a payment that is neither
// coins nor money: a pack only marks itself pending, an avatar asks the server.
TEST_F(ShopTest, BothKindsOfSlotShareThePurchaseFlowAndDifferInOtherPayments) {
    Open();
    struct Case {
        const char* name;
        // The slot is looked up when its case runs, and both slot types are returned as the shared
        // base, so one loop can drive them.
        std::function<Shop::ShopSlot*()> slot;
        bool sends;
    };
    const std::vector<Case> cases = {
        {"pen pack", [this] { return Shop()->purchasableItemsPens[1]; }, false},
        {"avatar", [this] { return Avatar(1); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Shop::ShopSlot* slot = c.slot();
        const std::string request = "Purchase:" + std::to_string(slot->Id()) + "<eof>";
        // The loop changes a slot of the open shop, so the real payment type is kept here and put
        // back at the end of the case.
        const auto paid = slot->PurchaseType;
        slot->PurchaseType = CurrencyType::Pen;
        Mark();
        slot->Purchase();
        slot->Purchase();  // a second tap while the first is pending
        // The pen pack sends nothing yet still sets the latch to its id, while the avatar sends
        // one request for two taps. Mark restarts the count, so each case sees its own requests.
        EXPECT_EQ(Count(request), c.sends ? 1 : 0);
        EXPECT_EQ(Shop()->waitingToBuyOrChange, slot->Id());
        // No reply arrives in this test. Without this call the latch would stay at the pen pack's
        // id and the avatar's taps would be dropped.
        Shop()->ClearPending();
        slot->PurchaseType = paid;
    }
}

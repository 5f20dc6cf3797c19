// The shop tab of the menu: pen packs with the quick-buy shortcut, coin packs,
// avatars and keyboards, each section a grid of slots the shop manager fills.
#include <string>

#include "economy/PurchasableAndSelectableItem.h"
#include "economy/PurchasableItem.h"
#include "economy/ShopManager.h"
#include "economy/ShopUI.h"
#include "engine/Layout.h"
#include "scenes/menu/MenuParts.h"
#include "ui/BackKey.h"
#include "ui/Kit.h"
#include "ui/PanelManager.h"
#include "ui/VelTabMenu.h"

namespace scenes::menu {
using namespace engine;
namespace Palette = UI::Palette;

namespace {

// Slots per kind: as many as the shipped catalog offers. Items beyond them are not shown.
constexpr int kPenSlots = 5, kCoinSlots = 6, kAvatarSlots = 24, kKeyboardSlots = 4;
// Three cells of 300 with two gaps of 30 make 960, the width of the sections, so the cell width,
// the spacing and the column count in Grid change together.
constexpr Vec2 kPackCell{300, 430}, kItemCell{300, 380};
constexpr Color kSlotColor{1.0f, 0.98f, 0.94f, 0.96f};

Object* Section(Object* items, const std::string& name, const std::string& title,
                const std::string& icon) {
    auto* section = items->AddChild(name);
    section->Place({0.5f, 0}, {960, 100});
    auto* layout = section->AddComponent<VerticalLayout>();
    layout->spacing = 16;
    layout->paddingBottom = 40;
    auto* head = section->AddChild("Title");
    head->Place({0.5f, 0}, {960, 100});
    UI::Picture(head, "Icon", icon, {1, 0.5f}, {76, 76}, {-70, 0});
    UI::PlacedLabel(head, "Text", title, 54, Palette::White, {1, 0.5f}, {700, 90}, {-470, 0},
                    HAlign::Right)
        ->SetBold(true);
    return section;
}

Object* Grid(Object* section, Vec2 cell) {
    auto* grid = section->AddChild("Slots");
    grid->Place({0.5f, 0}, {960, cell.y});
    // The grid fills from the right, three to a row, and centres a row that is not full. Its
    // height follows the rows instead of the one cell given above: 24 avatars make 8 rows, so 8 ×
    // 380 + 7 × 30 = 3250.
    auto* g = grid->AddComponent<GridLayout>();
    g->cellSize = cell;
    g->spacing = {30, 30};
    g->columns = 3;
    g->startCorner = Corner::UpperRight;
    g->centerRows = true;
    g->fitHeight = true;
    return grid;
}

// A price line: the number and, for prices in coins, a coin.
Text* PriceLine(Object* parent, Object** icon, Vec2 pos, Color ink) {
    auto* line = parent->AddChild("Price");
    line->Place({0.5f, 0}, {260, 56}, pos);
    auto* coin = UI::Picture(line, "Coin", "icon_coin", {0, 0.5f}, {46, 46}, {62, 0});
    // icon is optional. PackSlot passes the address of priceIcon, so the slot holds the coin
    // itself and can hide it for a price that is not in coins.
    if (icon) *icon = &coin->gameObject();
    auto* t = UI::PlacedLabel(line, "Text", "", 42, ink, {0.5f, 0.5f}, {200, 56}, {10, 0},
                              HAlign::Center);
    t->SetBold(true);
    return t;
}

// Serves pens and coins alike. Position and anchor are zero because the grid places the card.
// Image, caption and price are built empty and the card is built hidden, so an unfilled slot shows
// nothing.
Shop::PurchasableItem* PackSlot(Object* grid, const std::string& name) {
    auto* card = UI::Card(grid, name, {0, 0}, kPackCell, {}, kSlotColor, 36);
    Object* o = &card->gameObject();
    auto* slot = o->AddComponent<Shop::PurchasableItem>();
    slot->image = UI::Picture(o, "Image", 0, {0.5f, 0}, {190, 190}, {0, 115});
    slot->caption = UI::PlacedLabel(o, "Caption", "", 40, Palette::Ink, {0.5f, 0}, {280, 56},
                                    {0, 240}, HAlign::Center);
    slot->caption->SetBold(true);
    slot->price = PriceLine(o, &slot->priceIcon, {0, 296}, Palette::SoftInk);
    slot->buttonBuy =
        UI::MakeButton(o, "Buy", "خرید", UI::ButtonStyle::Primary, {0.5f, 1}, {250, 84}, {0, -56});
    slot->buttonBuy->Bind(slot, "Purchase");
    UI::Caption(slot->buttonBuy)->SetFontSize(38);
    // Buy and Video take the same spot at the card's bottom, so no more than one may be active;
    // Video starts hidden and Buy is the default.
    slot->buttonVideo = UI::MakeButton(o, "Video", "تماشای ویدیو", UI::ButtonStyle::Secondary,
                                       {0.5f, 1}, {250, 84}, {0, -56});
    slot->buttonVideo->Bind(slot, "ShowVideo");
    UI::Caption(slot->buttonVideo)->SetFontSize(36);
    slot->buttonVideo->gameObject().SetActive(false);
    o->SetActive(false);
    return slot;
}

// The buy button, the select button and the in-use mark lie on the same spot, 260 by 90 at the
// bottom. The slot receives each as an object it can switch, since just one of them may show at a
// time.
Shop::PurchasableAndSelectableItem* ItemSlot(Object* grid, const std::string& name,
                                             Vec2 pictureSize) {
    auto* card = UI::Card(grid, name, {0, 0}, kItemCell, {}, kSlotColor, 36);
    Object* o = &card->gameObject();
    auto* slot = o->AddComponent<Shop::PurchasableAndSelectableItem>();
    slot->image = UI::Picture(o, "Image", 0, {0.5f, 0}, pictureSize, {0, 135});
    // A width under 240 marks a round picture: avatars of 200 get a radius of 100, which makes a
    // circle, while keyboards of 250 keep their corners.
    if (pictureSize.x < 240) slot->image->SetCornerRadius(pictureSize.x / 2);
    auto* buy = UI::MakeButton(o, "Buy", "", UI::ButtonStyle::Gold, {0.5f, 1}, {260, 90}, {0, -62});
    buy->Bind(slot, "Purchase");
    Object* b = &buy->gameObject();
    UI::Picture(b, "Coin", "icon_coin", {0.5f, 0.5f}, {50, 50}, {70, -4});
    // The price is the button's own caption. Its right inset of 100 keeps it clear of the coin: on
    // a button 260 wide the text ends at 160 and the coin begins at 175.
    slot->price = UI::Caption(buy);
    slot->price->gameObject().Stretch(30, 0, 100, 8);
    slot->price->SetFontSize(40);
    slot->purchase = b;
    auto* select = UI::MakeButton(o, "Select", "انتخاب", UI::ButtonStyle::Secondary, {0.5f, 1},
                                  {260, 90}, {0, -62});
    select->Bind(slot, "Select");
    UI::Caption(select)->SetFontSize(38);
    slot->select = &select->gameObject();
    auto* inUse = UI::Card(o, "Selected", {0.5f, 1}, {260, 90}, {0, -62}, Palette::Primary, 45);
    Object* u = &inUse->gameObject();
    UI::Picture(u, "Tick", "icon_check", {1, 0.5f}, {44, 44}, {-36, 0});
    UI::PlacedLabel(u, "Text", "در حال استفاده", 30, Palette::White, {0, 0.5f}, {196, 80}, {110, 0})
        ->SetBold(true);
    slot->selected = u;
    // Comes after purchase, select and selected are set, because all three were built visible and
    // the type has to settle which of them applies.
    slot->SetType(Shop::ShopItemType::Purchasable);
    o->SetActive(false);
    return slot;
}

// A quick-buy button of the pen shortcut: the pack's pens as caption, its price under it.
Button* ShortcutButton(Object* row, const std::string& name, float x, Shop::ShopUI* ui, int pack) {
    auto* b =
        UI::MakeButton(row, name, "", UI::ButtonStyle::Secondary, {0.5f, 0.5f}, {290, 130}, {x, 0});
    UI::Caption(b)->gameObject().Stretch(12, 8, 12, 60);
    auto* price = b->gameObject().AddChild("Price");
    price->Place({0.5f, 1}, {200, 50}, {0, -36});
    UI::Picture(price, "Coin", "icon_coin", {0.5f, 0.5f}, {40, 40}, {-55, 0});
    auto* t =
        UI::PlacedLabel(price, "Text", "", 36, Palette::White, {0.5f, 0.5f}, {120, 50}, {25, 0});
    t->SetRtl(false);
    b->Bind(ui, "BuyPen", pack);
    return b;
}

// The panel covers its whole parent and starts hidden. The child's name Card is part of the
// contract: the browser-payment panel is searched for it to add its cancel button.
Object* WaitingPanel(Object* root, const std::string& name, const std::string& text) {
    auto* panel = root->AddChild(name);
    panel->Stretch();
    panel->AddComponent<Image>()->SetColor(Palette::Dim);
    auto* card = UI::Card(panel, "Card", {0.5f, 0.5f}, {760, 360}, {0, 0}, Palette::Card, 48);
    UI::PlacedLabel(&card->gameObject(), "Text", text, 48, Palette::Ink, {0.5f, 0}, {700, 120},
                    {0, 110})
        ->SetBold(true);
    panel->AddComponent<UI::PopIn>();
    panel->SetActive(false);
    return panel;
}

}  // namespace

// menu and panels are used without a check, so both must exist before the call. The manager gets
// the slots; the ShopUI gets the shortcut buttons, the sections and the scroll view.
void BuildShopTab(Object* shop, UI::VelTabMenu* menu, Tools::PanelManager* panels) {
    UI::PlacedLabel(shop, "Title", "فروشگاه", 64, Palette::White, {0.5f, 0}, {900, 110}, {0, 80})
        ->SetBold(true);
    auto* view =
        UI::Card(shop, "Shop Content", {0.5f, 0}, {960, 1180}, {0, 760}, {1, 1, 1, 0.16f}, 44);
    Object* v = &view->gameObject();
    auto* scroll = v->AddComponent<ScrollRect>();
    auto* items = v->AddChild("Items");
    // The last argument puts the pivot at the top edge, so the content hangs from the top of the
    // view and grows downwards as sections are added.
    items->Place({0.5f, 0}, {960, 1180}, {0, 0}, {0.5f, 0});
    auto* stack = items->AddComponent<VerticalLayout>();
    stack->paddingTop = 20;
    stack->paddingBottom = 40;
    scroll->content = items;
    menu->shopScrollRect = scroll;

    auto* manager = shop->AddComponent<Shop::ShopManager>();
    auto* ui = shop->AddComponent<Shop::ShopUI>();
    ui->shopScroll = scroll;

    Object* pens = Section(items, "Section Pens", "مداد", "icon_pen");
    auto* quick = pens->AddChild("Shortcut");
    quick->Place({0.5f, 0}, {960, 200});
    UI::PlacedLabel(quick, "Caption", "خرید سریع", 38, {1, 1, 1, 0.85f}, {1, 0}, {400, 50},
                    {-230, 20}, HAlign::Right);
    auto* row = quick->AddChild("Buttons");
    row->Place({0.5f, 0}, {960, 130}, {0, 125});
    // The pack numbers are read from the ShopUI now and passed by value, so a later change of
    // onePenPack, threePenPack or ultimatePenPack does not reach the buttons. x of 310, 0 and -310
    // with a width of 290 leaves gaps of 20, with One Pen on the right.
    ui->onePen = ShortcutButton(row, "One Pen", 310, ui, ui->onePenPack);
    ui->threePen = ShortcutButton(row, "Three Pen", 0, ui, ui->threePenPack);
    ui->ultimatePen = ShortcutButton(row, "Ultimate Pen", -310, ui, ui->ultimatePenPack);
    Object* penGrid = Grid(pens, kPackCell);
    // Slots are appended in grid order, so list index and place match: entry 0 is the upper right
    // card. The five make a row of three and a centred row of two.
    for (int i = 0; i < kPenSlots; ++i)
        manager->purchasableItemsPens.push_back(PackSlot(penGrid, "Pen " + std::to_string(i)));

    Object* coins = Section(items, "Section Coins", "سکه", "icon_coin");
    Object* coinGrid = Grid(coins, kPackCell);
    for (int i = 0; i < kCoinSlots; ++i)
        manager->purchasableItemsCoins.push_back(PackSlot(coinGrid, "Coin " + std::to_string(i)));

    Object* avatars = Section(items, "Section Avatars", "آواتار", "icon_user");
    Object* avatarGrid = Grid(avatars, kItemCell);
    for (int i = 0; i < kAvatarSlots; ++i)
        manager->purchasableAndSelectableItemsAvatars.push_back(
            ItemSlot(avatarGrid, "Avatar " + std::to_string(i), {200, 200}));

    Object* keyboards = Section(items, "Section Keyboards", "صفحه‌کلید", "icon_settings");
    Object* keyboardGrid = Grid(keyboards, kItemCell);
    for (int i = 0; i < kKeyboardSlots; ++i)
        manager->purchasableAndSelectableItemsKeyboards.push_back(
            ItemSlot(keyboardGrid, "Keyboard " + std::to_string(i), {250, 250}));

    ui->penSection = pens;
    ui->coinSection = coins;
    ui->avatarSection = avatars;
    ui->keyboardSection = keyboards;

    // The waiting panels hang under the panel manager's object and not under the shop, so hiding
    // the shop tab does not hide them.
    Object* root = &panels->gameObject();
    Object* wait = WaitingPanel(root, Shop::ShopManager::kWaitingPanel, "لطفا کمی صبر کن...");
    // Nothing to close while a purchase is pending: back is used up over it, it never asks
    // to quit.
    UI::CloseOnBack(wait, nullptr);
    panels->panels.push_back({Shop::ShopManager::kWaitingPanel, wait, true, {}, {}});
    Object* pay =
        WaitingPanel(root, Shop::ShopManager::kWaitingBazaarPayPanel, "پرداخت در مرورگر باز شد...");
    // This wait can be given up: the cancel button, and with it the back key, leads to
    // CancelBazaarPayPurchase. The button goes on the inner card, not on the dim layer around it.
    auto* cancel = UI::MakeButton(pay->Find("Card"), "Cancel", "انصراف", UI::ButtonStyle::Danger,
                                  {0.5f, 1}, {300, 110}, {0, -80});
    cancel->Bind(manager, "CancelBazaarPayPurchase");
    UI::CloseOnBack(pay, cancel);
    panels->panels.push_back({Shop::ShopManager::kWaitingBazaarPayPanel, pay, true, {}, {}});
}

}  // namespace scenes::menu

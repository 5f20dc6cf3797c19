// The player's purse on the menu: the header's coin box with its flying coins,
// the home tab's pen row with the countdown to the next pen, and the treasure button.
#include <cmath>
#include <numbers>
#include <string>

#include "account/MainMenuData.h"
#include "economy/CoinBox.h"
#include "economy/GanjAfarin.h"
#include "economy/Pen.h"
#include "economy/ShopUI.h"
#include "engine/Graphic.h"
#include "scenes/menu/MenuParts.h"
#include "ui/Kit.h"

namespace scenes::menu {
using namespace engine;
namespace Palette = UI::Palette;

namespace {

constexpr int kPenSlots = 6;
constexpr int kFlyingCoins = 10;

}  // namespace

void BuildWallet(Scene& s, Object* home, Object* header, Data::MainMenuData* data) {
    // The pen row.
    auto* rowCard = UI::Card(home, "Pen Row", {0.5f, 0}, {960, 110}, {0, 65}, {0, 0, 0, 0.22f}, 55);
    Object* row = &rowCard->gameObject();
    auto* pens = row->AddComponent<Shop::Pen>();
    pens->mainPenCounter = true;
    pens->pen = UI::Sprite("icon_pen");
    pens->emptypen = UI::Sprite("pen_empty");
    pens->breakPen = pens->pen;
    auto* slots = row->AddChild("Pens");
    slots->Place({1, 0.5f}, {6 * 74.0f, 80}, {-60 - 3 * 74.0f, 0});
    for (int i = 0; i < kPenSlots; ++i)
        pens->pens.push_back(UI::Picture(slots, "Pen " + std::to_string(i), "pen_empty", {1, 0.5f},
                                         {70, 70}, {-37.0f - 74.0f * i, 0}));
    auto* timer = row->AddChild("Time Left");
    timer->Place({0, 0.5f}, {330, 100}, {250, 0});
    UI::Picture(timer, "Icon", "icon_clock", {1, 0.5f}, {54, 54}, {-34, 0});
    UI::PlacedLabel(timer, "Caption", "مداد بعدی", 30, {1, 1, 1, 0.75f}, {1, 0}, {240, 44},
                    {-190, 28}, HAlign::Right);
    pens->timeLeft = UI::PlacedLabel(timer, "Text", "", 40, Palette::White, {1, 0}, {240, 50},
                                     {-190, 70}, HAlign::Right);
    pens->timeLeft->SetBold(true);
    pens->TimeLeftObject = timer;
    // Opens the pen section of the shop.
    auto* more =
        UI::MakeButton(row, "More", "+", UI::ButtonStyle::Gold, {0, 0.5f}, {84, 84}, {60, 0});
    UI::Caption(more)->SetFontSize(60);
    more->onClick.Add([] {
        if (auto* ui = Shop::ShopUI::instance) ui->OpenShopPen();
    });

    // The treasure tease.
    auto* treasure =
        UI::Card(home, "Ganj Afarin", {0.5f, 0}, {460, 120}, {250, 950}, {0, 0, 0, 0.22f}, 50);
    Object* t = &treasure->gameObject();
    auto* ganj = t->AddComponent<Shop::GanjAfarin>();
    t->AddComponent<Button>()->Bind(ganj, "Ganj");
    UI::Picture(t, "Icon", "icon_gift", {1, 0.5f}, {90, 90}, {-70, 0});
    UI::PlacedLabel(t, "Caption", "گنج آفرین", 42, Palette::White, {1, 0.5f}, {300, 70}, {-280, 0},
                    HAlign::Right)
        ->SetBold(true);

    // The coin box over the header's coin chip; it draws the balance from now on.
    Object* chip = header->Find("Coins");
    auto* box = chip->AddComponent<Shop::CoinBox>();
    box->parent = chip;
    box->coinCollectPosition = chip->Find("Icon");
    box->text = chip->Find("Value")->GetComponent<Text>();
    data->coinText = nullptr;
    // The header's counters open their shop sections.
    chip->AddComponent<Button>()->onClick.Add([] {
        if (auto* ui = Shop::ShopUI::instance) ui->OpenShopCoin();
    });
    header->Find("Pens")->AddComponent<Button>()->onClick.Add([] {
        if (auto* ui = Shop::ShopUI::instance) ui->OpenShopPen();
    });
    // The profile sheet's way to the avatars of the shop, in the corner facing the rename
    // button.
    for (const auto& root : s.Roots())
        if (root->Name() == "Profile")
            if (Object* card = root->Find("Sheet/Card")) {
                auto* change =
                    UI::MakeButton(card, "Change Avatar", "تغییر آواتار",
                                   UI::ButtonStyle::Secondary, {1, 0}, {220, 84}, {-140, 80});
                UI::Caption(change)->SetFontSize(34);
                change->onClick.Add([] {
                    if (auto* ui = Shop::ShopUI::instance) ui->OpenShopAvatar();
                });
            }
    auto* fly = s.CreateRoot("Coin Fly");
    fly->Stretch();
    fly->SetSortingOrder(60);
    for (int i = 0; i < kFlyingCoins; ++i) {
        const double a = 2 * std::numbers::pi * i / kFlyingCoins;
        auto* coin = fly->AddChild("Coin " + std::to_string(i));
        coin->Place({0, 0}, {96, 96},
                    {static_cast<float>(540 + 220 * std::cos(a)),
                     static_cast<float>(900 + 220 * std::sin(a))});
        auto* img = coin->AddComponent<Image>();
        img->SetPicture(UI::Sprite("icon_coin"));
        img->SetRaycastTarget(false);
        box->animatedCoins.push_back(img);
        coin->SetActive(false);
    }
}

}  // namespace scenes::menu

// The fortune wheel: the page over the menu with the turning wheel, its pointer,
// the spin and close buttons and the countdown; and the home tab's wheel button.
#include "account/LoadSceneManager.h"
#include "economy/FortuneWheelManager.h"
#include "economy/WheelBtnText.h"
#include "engine/Graphic.h"
#include "scenes/menu/MenuParts.h"
#include "ui/BackKey.h"
#include "ui/Kit.h"

namespace scenes::menu {
using namespace engine;
namespace Palette = UI::Palette;

// Builds the home button and the page together because they share parts: the countdown on the
// button also writes to a label on the page, and the loader opens and closes the page built here.
// Bind names its action by a string, so renaming an action on the loader or the wheel manager
// means changing the name here too.
void BuildWheelPage(Scene& s, Object* home, Server::LoadSceneManager* loader) {
    // The menu's button, with the time left until the next free spin.
    auto* button =
        UI::Card(home, "Wheel", {0.5f, 0}, {460, 120}, {-250, 950}, {0, 0, 0, 0.22f}, 50);
    Object* b = &button->gameObject();
    b->AddComponent<Button>()->Bind(loader, "Wheel_Load");
    UI::Picture(b, "Icon", "wheel_face", {1, 0.5f}, {110, 110}, {-70, 0});
    UI::PlacedLabel(b, "Caption", "گردونه شانس", 40, Palette::White, {1, 0}, {300, 60}, {-280, 38},
                    HAlign::Right)
        ->SetBold(true);
    auto* countdown = b->AddComponent<Shop::WheelBtnText>();
    countdown->TimeText = UI::PlacedLabel(b, "Time", "", 38, Palette::Gold, {1, 0}, {300, 56},
                                          {-280, 94}, HAlign::Right);
    countdown->TimeText->SetBold(true);

    // The page.
    auto* root = s.CreateRoot("Fortune Wheel");
    root->Stretch();
    root->SetSortingOrder(35);
    // The manager sits on the root rather than on the panel, so hiding the panel does not
    // deactivate the object that carries it.
    auto* wheel = root->AddComponent<Shop::FortuneWheelManager>();
    auto* page = root->AddChild("Panel");
    page->Stretch();
    page->AddComponent<Image>()->SetColor({0.05f, 0.04f, 0.14f, 0.88f});
    UI::PlacedLabel(page, "Title", "گردونه شانس", 76, Palette::Gold, {0.5f, 0}, {900, 120},
                    {0, 250})
        ->SetBold(true);
    auto* circle = page->AddChild("Circle");
    // Positions are centres measured down from the top: 870 with a height of 820 spans 460 to
    // 1280. The pointer, centred at 470 and 160 tall, ends at 550 and so overlaps the rim by 90,
    // while the countdown label starts at 1305, clear of the wheel.
    circle->Place({0.5f, 0}, {820, 820}, {0, 870});
    circle->AddComponent<Image>()->SetPicture(UI::Sprite("wheel_face"));
    circle->GetComponent<Image>()->SetRaycastTarget(false);
    // The hub and the pointer are children of the page and not of the circle, so turning the
    // circle leaves them still.
    UI::Picture(page, "Hub", "wheel_hub", {0.5f, 0}, {170, 170}, {0, 870});
    UI::Picture(page, "Pointer", "wheel_pointer", {0.5f, 0}, {120, 160}, {0, 470});
    countdown->TimeTextWheelPage =
        UI::PlacedLabel(page, "Time Left", "", 44, Palette::White, {0.5f, 0}, {900, 70}, {0, 1340});
    auto* turn = page->AddChild("Turn");
    turn->Place({0.5f, 0}, {480, 160}, {0, 1480});
    turn->AddComponent<Image>()->SetPicture(UI::Sprite("wheel_turn"));
    auto* turnButton = turn->AddComponent<Button>();
    turnButton->Bind(wheel, "useTurnWheel");
    auto* caption =
        UI::PlacedLabel(turn, "Text", "", 42, Palette::White, {0.5f, 0.5f}, {330, 120}, {50, -6});
    caption->SetBold(true);
    auto* close = UI::MakeButton(page, "Close", "بستن", UI::ButtonStyle::Danger, {0.5f, 0},
                                 {300, 110}, {0, 1660});
    close->Bind(loader, "Wheel_Close");
    UI::CloseOnBack(page, close);

    // The manager had to exist earlier for the turn button to bind to it, but its parts are only
    // handed over here, once all of them are built.
    wheel->FortunePanel = page;
    wheel->Circle = circle;
    wheel->TurnButton = turnButton;
    wheel->closeButton = close;
    wheel->TurnSprite = UI::Sprite("wheel_turn");
    wheel->TurnRepeatSprite = UI::Sprite("wheel_turn_video");
    wheel->TurnCaption = caption;
    // The pulse is on the turn button's object, although the field is named after the panel.
    wheel->FortunePanelAnimation = turn->AddComponent<UI::Pulse>();
    // The countdown and the manager live under different roots and the lambda holds a plain
    // pointer, so the manager must outlive the countdown's calls.
    countdown->onChanged = [wheel] { wheel->SpriteSeter(); };
    loader->fortuneWheel = page;
    page->SetActive(false);
}

}  // namespace scenes::menu

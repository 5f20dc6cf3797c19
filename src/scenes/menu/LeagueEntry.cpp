// The league's strip on the home tab (its entry behind the countdown, and the word
// puzzle's entry) and the league sheet: mode A with today's wins, mode B with today's
// plays behind the lock that opens after five wins.
#include "scenes/menu/LeagueEntry.h"

#include <string>

#include "account/LoadSceneManager.h"
#include "account/ServerRemoteConfig.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Object.h"
#include "game/IsfahanModeLock.h"
#include "game/VozorozModeCountdown.h"
#include "ui/BackKey.h"
#include "ui/Kit.h"
#include "ui/PanelManager.h"

namespace scenes {
using namespace engine;
using UI::ButtonStyle;
namespace Palette = UI::Palette;

namespace {

// Creates two components on a root of their own, a lock for mode B and a countdown for the league
// entry, and then builds the widgets they work on, storing pointers to them in the components'
// fields. The strip goes on the home tab, while the sheet stays under the new root and is opened
// and closed by name through the panel manager. Play buttons and the puzzle entry go straight to
// the scene loader. The loader and the panel manager come from the caller, and the manager must
// not be null.
constexpr Color kLeague{0.33f, 0.22f, 0.55f, 1};
constexpr Color kMarkOff{1, 1, 1, 0.28f};
constexpr Color kPlayLeft{0.96f, 0.72f, 0.20f, 1};

// A row of round marks, right to left.
std::vector<Image*> Marks(Object* parent, const std::string& name, int count, Color colour,
                          Vec2 pos) {
    auto* row = parent->AddChild(name);
    // The width grows with count around pos, so pos has to change with it to keep the right edge
    // in place. Five marks at -590 start 590 - 225 = 365 units from the card's right edge, and
    // three at -500 start 500 - 135 = 365.
    row->Place({1, 0}, {90.0f * static_cast<float>(count), 80}, pos);
    std::vector<Image*> marks;
    for (int i = 0; i < count; ++i) {
        // Centres fall at -40, -130, -220 and so on from the right edge, so index 0 of the
        // returned vector is the rightmost mark.
        auto* m = UI::Card(row, "Mark " + std::to_string(i + 1), {1, 0.5f}, {64, 64},
                           {-40.0f - 90.0f * static_cast<float>(i), 0}, colour, 32);
        marks.push_back(m);
    }
    return marks;
}

Object* ModeCard(Object* parent, const std::string& name, const std::string& title,
                 const std::string& line, float y, float height) {
    // y is the card's centre, not its top: mode A (425, height 470) covers 190 to 660 and mode B
    // (980, height 520) covers 720 to 1240. A change of height therefore needs a new y.
    auto* card = UI::Card(parent, name, {0.5f, 0}, {920, height}, {0, y}, kLeague, 44);
    Object* c = &card->gameObject();
    UI::PlacedLabel(c, "Title", title, 58, Palette::White, {1, 0}, {600, 90}, {-320, 70},
                    HAlign::Right)
        ->SetBold(true);
    auto* l = UI::PlacedLabel(c, "Line", line, 36, {1, 1, 1, 0.85f}, {1, 0}, {840, 110},
                              {-440, 165}, HAlign::Right);
    l->SetWrap(true);
    return c;
}

}  // namespace

void BuildLeagueEntry(Scene& s, Object* home, Server::LoadSceneManager* loader,
                      Tools::PanelManager* panels) {
    // The desktop's remote values come from the game server unless a service is installed.
    if (!Platform::RemoteConfig::Current())
        Platform::RemoteConfig::Install(&TcpClientKit::ServerRemoteConfig::Shared());

    auto* root = s.CreateRoot("League");
    root->Stretch();
    root->SetSortingOrder(35);
    // Both components live on the root rather than the sheet, because the sheet is switched off
    // below while the countdown's widgets on the strip are still in view.
    auto* lock = root->AddComponent<Manager::Game::IsfahanModeLock>();
    auto* countdown = root->AddComponent<Manager::Game::VozorozModeCountdown>();

    // The strip takes the place under the mode cards (the home tab's layout is in BuildMenu).
    auto* strip = home->AddChild("League Entry");
    strip->Place({0.5f, 0}, {960, 150}, {0, 800});
    auto* well = UI::MakeButton(strip, "League", "", ButtonStyle::Secondary, {1, 0.5f}, {560, 150},
                                {-280, 0});
    // The two labels below replace the button's own caption. The result of Find is used unchecked,
    // so the kit's button must keep a child named "Text".
    well->gameObject().Find("Text")->SetActive(false);
    UI::PlacedLabel(&well->gameObject(), "Title", "لیگ اصفهان", 52, Palette::White, {0.5f, 0},
                    {520, 76}, {0, 50})
        ->SetBold(true);
    UI::PlacedLabel(&well->gameObject(), "Line", "تا به تا و حادقسون", 34, {1, 1, 1, 0.9f},
                    {0.5f, 0}, {520, 56}, {0, 108});
    // The entry starts disabled, so a tap cannot open the sheet until the button is made
    // interactable; the countdown receives the pointer for that button.
    well->SetInteractable(false);
    well->Bind(panels, "ShowPanel", std::string("League"));
    countdown->wellButton = well;
    auto* blur =
        UI::Card(strip, "Blur", {1, 0.5f}, {560, 150}, {-280, 0}, {0.08f, 0.06f, 0.16f, 0.72f}, 44);
    countdown->wellBlur = &blur->gameObject();
    blur->gameObject().SetActive(false);
    auto* cdPanel = strip->AddChild("Countdown");
    cdPanel->Place({1, 0.5f}, {540, 146}, {-280, 0});
    countdown->panel = cdPanel;
    auto* eyd = UI::PlacedLabel(cdPanel, "Eyd", "", 32, Palette::White, {0.5f, 0.5f}, {520, 140},
                                {0, 0}, HAlign::Center);
    eyd->SetWrap(true);
    countdown->DateTextEyd = eyd;
    // Shares the same 520 by 140 box with the text above, so showing both at once would print one
    // over the other.
    auto* tempText =
        UI::PlacedLabel(cdPanel, "Temp", "لیگ موقتا بسته است، کمی بعد سر بزن", 36, Palette::White,
                        {0.5f, 0.5f}, {520, 140}, {0, 0}, HAlign::Center);
    tempText->SetWrap(true);
    countdown->DateTextTemp = tempText;
    cdPanel->SetActive(false);
    auto* jadid =
        UI::MakeButton(strip, "Jadid", "", ButtonStyle::Gold, {0, 0.5f}, {380, 150}, {190, 0});
    jadid->gameObject().Find("Text")->SetActive(false);
    UI::PlacedLabel(&jadid->gameObject(), "Title", "جدول جدید", 48, Palette::Ink, {0.5f, 0},
                    {360, 76}, {0, 50})
        ->SetBold(true);
    UI::PlacedLabel(&jadid->gameObject(), "Line", "تک نفره، با سکه", 32, Palette::Ink, {0.5f, 0},
                    {360, 56}, {0, 108});
    jadid->Bind(loader, "Jadid_Load");

    // The league sheet.
    auto* sheet = root->AddChild("Sheet");
    sheet->Stretch();
    sheet->AddComponent<Image>()->SetColor(Palette::Dim);
    auto* cardImg = UI::Card(sheet, "Card", {0.5f, 0.5f}, {1000, 1560}, {0, 20}, Palette::Card, 56);
    Object* card = &cardImg->gameObject();
    sheet->AddComponent<UI::PopIn>();
    UI::PlacedLabel(card, "Title", "لیگ اصفهان", 66, Palette::Ink, {0.5f, 0}, {900, 110}, {0, 90})
        ->SetBold(true);

    Object* a = ModeCard(
        card, "Mode A", "مسابقه تا به تا",
        "دو نفره؛ هر کی جفت‌های جدول رو زودتر پیدا کنه "
        "می‌بره",
        425, 470);
    UI::PlacedLabel(a, "Marks Caption", "بردهای امروز", 36, Palette::White, {1, 0}, {300, 80},
                    {-190, 270}, HAlign::Right);
    // Five marks here and three for mode B repeat the numbers written in the sheet's texts; change
    // them together. The wins start dim and the plays start lit, as for a day with nothing played.
    lock->linesA = Marks(a, "Wins", 5, kMarkOff, {-590, 270});
    auto* playA =
        UI::MakeButton(a, "Play", "بزن بریم", ButtonStyle::Primary, {0, 1}, {260, 130}, {170, -90});
    playA->Bind(loader, "A_Load");

    Object* b = ModeCard(card, "Mode B", "حادقسون",
                         "بعد از پنج برد در تا به تا باز میشه، روزی سه بار", 980, 520);
    UI::PlacedLabel(b, "Marks Caption", "بازی‌های امروز", 36, Palette::White, {1, 0},
                    {300, 80}, {-190, 270}, HAlign::Right);
    lock->linesB = Marks(b, "Plays", 3, kPlayLeft, {-500, 270});
    auto* time = UI::PlacedLabel(b, "Time", "", 48, Palette::Gold, {0, 0}, {300, 80}, {480, 430},
                                 HAlign::Center);
    time->SetRtl(false);
    time->SetBold(true);
    time->gameObject().SetActive(false);
    // One label serves two owners: the lock holds its text component and the countdown holds its
    // object, so a change to when it is shown concerns both.
    lock->timeText = time;
    countdown->hadeghTimeText = &time->gameObject();
    auto* playB =
        UI::MakeButton(b, "Play", "بزن بریم", ButtonStyle::Gold, {0, 1}, {260, 130}, {170, -90});
    playB->Bind(loader, "LoadBMode");
    lock->modeBButton = playB;
    // The lock lies over mode B's entry until the gate opens; a tap on it says why.
    auto* cover = UI::Card(&playB->gameObject(), "Lock", {0.5f, 0.5f}, {272, 142}, {0, 0},
                           {0.14f, 0.11f, 0.24f, 1}, 34);
    cover->gameObject().AddComponent<Button>()->Bind(lock, "AlertUser");
    UI::Picture(&cover->gameObject(), "Icon", "icon_lock", {0.5f, 0.5f}, {70, 70}, {-60, 0});
    UI::PlacedLabel(&cover->gameObject(), "Text", "قفل", 40, Palette::White, {0.5f, 0.5f},
                    {120, 80}, {40, 0})
        ->SetBold(true);
    lock->cancelButton = &cover->gameObject();
    lock->hadeghOff = {0.45f, 0.45f, 0.52f, 1};

    UI::PlacedLabel(
        card, "Rules",
        "هر برد در تا به تا یکی از پنج خط رو روشن می‌کنه؛ "
        "با "
        "پنج "
        "برد "
        "حادقسون تا آخر روز سه بار باز میشه",
        36, Palette::SoftInk, {0.5f, 0}, {900, 160}, {0, 1330})
        ->SetWrap(true);
    auto* close =
        UI::MakeButton(card, "Close", "بستن", ButtonStyle::Danger, {0.5f, 1}, {360, 130}, {0, -90});
    close->Bind(panels, "HidePanel", std::string("League"));
    UI::CloseOnBack(sheet, close);
    // This name must equal the string given to ShowPanel on the strip and HidePanel on the close
    // button; otherwise those calls would not refer to this sheet.
    panels->panels.push_back({"League", sheet, true, {}, {}});
    sheet->SetActive(false);
}

}  // namespace scenes

// The leaderboard window over the menu: two top-20 lists with the player's own row
// under each, switched by two tabs, and the prize window; opened from the home tab.
#include <array>
#include <string>

#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "scenes/menu/MenuSocial.h"
#include "social/LeaderBoard.h"
#include "social/LeaderBoardDataParent.h"
#include "social/LeaderBoardReward.h"
#include "social/LeaderBoardWindowController.h"
#include "ui/BackKey.h"
#include "ui/Kit.h"

namespace scenes::menu {
using namespace engine;
namespace Palette = UI::Palette;

namespace {

// Builds a root of its own that carries the window controller, hangs two hidden pages under it,
// and puts buttons on the home tab that open them. The helpers create the views and return the
// object the caller goes on wiring. Row labels and reward texts start blank, and the social
// components get them through their public fields. Each page is wired completely before it is
// switched off at the end of its section.
constexpr float kRowHeight = 100;
constexpr float kListWidth = 900;

// A row view: its five parts in the order the leaderboard draws them.
Object* Row(Object* parent, const std::string& name, Color background) {
    auto* card =
        UI::Card(parent, name, {0.5f, 0}, {kListWidth, kRowHeight}, {0, 0}, background, 30);
    Object* r = &card->gameObject();
    card->SetRaycastTarget(false);
    // The parts are measured from the row's edges: the avatar lies 16 to 100 units from the right,
    // the rank 110 to 210, and the name starts at 220. The score lies 35 to 205 from the left.
    // Widening one part means moving its neighbour.
    auto* holder = UI::Card(r, "Avatar", {1, 0.5f}, {84, 84}, {-58, 0}, Palette::Gold, 42);
    holder->SetRaycastTarget(false);
    UI::Picture(&holder->gameObject(), "Picture", 0, {0.5f, 0.5f}, {74, 74}, {0, 0})
        ->SetCornerRadius(37);
    UI::PlacedLabel(r, "Rank", "", 40, Palette::Ink, {1, 0.5f}, {100, 80}, {-160, 0})
        ->SetBold(true);
    UI::PlacedLabel(r, "NickName", "", 40, Palette::Ink, {1, 0.5f}, {330, 80}, {-385, 0},
                    HAlign::Right);
    UI::PlacedLabel(r, "Wins", "", 32, Palette::SoftInk, {0, 0.5f}, {210, 70}, {320, 0});
    auto* score =
        UI::PlacedLabel(r, "Score", "", 42, Palette::Secondary, {0, 0.5f}, {170, 80}, {120, 0});
    score->SetBold(true);
    score->SetRtl(false);
    return r;
}

// One list: a scroll view of 20 placeholders, hidden until a board fills them.
Social::LeaderBoard* List(Object* parent, const std::string& name) {
    auto* page = parent->AddChild(name);
    page->Place({0.5f, 0}, {940, 1160}, {0, 860});
    auto* scroll = page->AddComponent<ScrollRect>();
    auto* content = page->AddChild("Rows");
    content->Place({0.5f, 0}, {kListWidth, 0}, {0, 0}, {0.5f, 0});
    auto* layout = content->AddComponent<VerticalLayout>();
    layout->spacing = 12;
    scroll->content = content;
    auto* board = page->AddComponent<Social::LeaderBoard>();
    // Slot i holds "Row i+1", so slot 0 is the top row. With all 20 shown, the rows need 20 × 100
    // + 19 × 12 = 2228 units against a page of 1160, so they must sit in scrolling content.
    for (int i = 0; i < Social::LeaderBoardDataClass::kRows; ++i) {
        Object* row = Row(content, "Row " + std::to_string(i + 1), {1, 1, 1, 0.9f});
        row->SetActive(false);
        board->PlaceHolders[i] = row;
    }
    return board;
}

Button* IconButton(Object* home, const std::string& name, const std::string& icon, Color color,
                   float x) {
    auto* face = UI::Card(home, name, {0.5f, 0}, {130, 90}, {x, 1350}, color, 45);
    UI::Picture(&face->gameObject(), "Icon", icon, {0.5f, 0.5f}, {72, 72}, {0, 0});
    return face->gameObject().AddComponent<Button>();
}

Object* Window(Scene& s, Object* root, const std::string& name, Vec2 size) {
    auto* w = root->AddChild(name);
    w->Stretch();
    w->AddComponent<Image>()->SetColor(Palette::Dim);
    auto* card = UI::Card(w, "Card", {0.5f, 0.5f}, size, {0, 0}, Palette::Card, 56);
    card->gameObject().AddComponent<UI::PopIn>();
    (void)s;
    // Callers fill the card, but the object to show or hide is its parent, which carries the
    // dimming image. That is why they go through Parent() afterwards.
    return &card->gameObject();
}

}  // namespace

void BuildLeaderboardWindow(Scene& s, Object* home) {
    auto* root = s.CreateRoot("Leaderboard");
    root->Stretch();
    // 40 lies between the league sheet's 35 and the moderation panel's 45; keep that order when
    // changing one of them.
    root->SetSortingOrder(40);
    // The controller is on the root because only the two pages below are switched off; the home
    // tab's buttons can call it while both are hidden.
    auto* controller = root->AddComponent<Social::LeaderBoardWindowController>();

    // Two round entries beside the online count at the foot of the home tab.
    IconButton(home, "Leaderboard Button", "icon_trophy", Palette::Gold, 445)
        ->Bind(controller, "LeaderBoardOpen");
    IconButton(home, "Prize Button", "icon_gift", Palette::Secondary, 295)
        ->Bind(controller, "PrizePanelOpen");

    // The boards.
    Object* card = Window(s, root, "Window", {1010, 1800});
    controller->leaderBoardWindow = card->Parent();
    auto* refresher = card->Parent()->AddComponent<Social::LeaderBoardDataParent>();
    UI::PlacedLabel(card, "Title", "جدول برترین‌ها", 60, Palette::Ink, {0.5f, 0},
                    {900, 100}, {0, 80})
        ->SetBold(true);
    refresher->leaderBoards[0] = List(card, "List Vozoroz");
    refresher->leaderBoards[1] = List(card, "List Top");
    refresher->UserDataVozoroz = Row(card, "UserDataVozoroz", {0.96f, 0.72f, 0.20f, 0.35f});
    refresher->UserDataABTop = Row(card, "UserDataABTop", {0.96f, 0.72f, 0.20f, 0.35f});
    // Row leaves both at the top of the card, so they are moved to one shared place 160 to 260
    // units above its bottom edge, clear of the close button, which ends at 140. Sharing works
    // because the tabs show one at a time.
    for (Object* own : {refresher->UserDataVozoroz, refresher->UserDataABTop})
        own->Place({0.5f, 1}, {kListWidth, kRowHeight}, {0, -210});
    // Two tabs, one per list; each shows its list and the player's row under it.
    const std::array<Object*, 2> lists{&refresher->leaderBoards[0]->gameObject(),
                                       &refresher->leaderBoards[1]->gameObject()};
    const std::array<Object*, 2> own{refresher->UserDataVozoroz, refresher->UserDataABTop};
    const char* captions[2] = {"سرعتی و وزوروز", "کلاسیک و کل"};
    std::array<Button*, 2> tabs{};
    for (int i = 0; i < 2; ++i)
        tabs[i] = UI::MakeButton(card, "Tab " + std::to_string(i + 1), captions[i],
                                 i == 0 ? UI::ButtonStyle::Gold : UI::ButtonStyle::Secondary,
                                 {0.5f, 0}, {440, 110}, {i == 0 ? 230.0f : -230.0f, 200});
    for (int i = 0; i < 2; ++i) {
        // The arrays and the index are captured by value, since the handler runs after these
        // locals are gone. A tap on the second tab (i = 1) turns list 0 and its row off, then list
        // 1 and its row on; repeating the tap changes nothing.
        tabs[i]->onClick.Add([lists, own, i] {
            for (int k = 0; k < 2; ++k) {
                lists[k]->SetActive(k == i);
                own[k]->SetActive(k == i);
            }
        });
    }
    // Matches the state a tap on the first tab would set; without it both lists would lie on top
    // of each other at the first opening.
    lists[1]->SetActive(false);
    own[1]->SetActive(false);
    auto* closeBoards = UI::MakeButton(card, "Close", "بستن", UI::ButtonStyle::Danger, {0.5f, 1},
                                       {320, 120}, {0, -80});
    closeBoards->Bind(controller, "LeaderBoardClose");
    UI::CloseOnBack(card->Parent(), closeBoards);
    card->Parent()->SetActive(false);

    // The prizes of the running competitions.
    Object* prize = Window(s, root, "Prize Window", {960, 900});
    controller->PrizeWindow = prize->Parent();
    auto* reward = prize->AddComponent<Social::LeaderBoardReward>();
    UI::PlacedLabel(prize, "Title", "جوایز این هفته", 60, Palette::Ink, {0.5f, 0}, {860, 100},
                    {0, 80})
        ->SetBold(true);
    UI::PlacedLabel(prize, "Speed Caption", "سرعتی و وزوروز", 42, Palette::SoftInk, {0.5f, 0},
                    {860, 70}, {0, 200});
    reward->textSpeedReward = UI::PlacedLabel(prize, "Speed Reward", "", 44, Palette::Ink,
                                              {0.5f, 0}, {860, 150}, {0, 300});
    UI::PlacedLabel(prize, "Classic Caption", "کلاسیک و کل", 42, Palette::SoftInk, {0.5f, 0},
                    {860, 70}, {0, 420});
    reward->textNostalojiReward = UI::PlacedLabel(prize, "Classic Reward", "", 44, Palette::Ink,
                                                  {0.5f, 0}, {860, 150}, {0, 520});
    // The texts are empty here and get their content later, so they wrap to stay within their 860
    // units.
    for (Text* t : {reward->textSpeedReward, reward->textNostalojiReward}) t->SetWrap(true);
    auto* closePrize = UI::MakeButton(prize, "Close", "بستن", UI::ButtonStyle::Danger, {0.5f, 1},
                                      {320, 120}, {0, -80});
    closePrize->Bind(controller, "PrizePanelClose");
    UI::CloseOnBack(prize->Parent(), closePrize);
    prize->Parent()->SetActive(false);
}

}  // namespace scenes::menu

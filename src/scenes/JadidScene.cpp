// The word-puzzle scene "JadidMode": the table of category rows with their answer
// boxes, the letter-pool keyboard, and the panel for a finished table.
#include <string>

#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Object.h"
#include "game/EndLevel.h"
#include "game/jadid/InputJadid.h"
#include "game/jadid/InputRowManager_JadidMode.h"
#include "game/jadid/JadidModeManager.h"
#include "input/GameUi.h"
#include "scenes/MatchSceneKit.h"
#include "scenes/Scenes.h"
#include "ui/BackKey.h"
#include "ui/Kit.h"
#include "ui/PanelManager.h"

namespace scenes {
using namespace kit;

namespace {

// Rows are 204 units apart starting at 310, so row 4 sits at 310 + 204 * 4 = 1126. A sixth row
// would land at 1330, exactly where the Actions bar is placed, so raising this count means moving
// the bar too.
constexpr int kRows = 5;
constexpr Color kHeader{0.20f, 0.16f, 0.36f, 0.92f};
constexpr Color kTag{0.36f, 0.28f, 0.62f, 1};

// Returns the row's input component without adding it to table->inputRows; the caller does that.
// The caption, however, is pushed into table->textCaptions in here, so rows must be built in
// ascending order for caption r to belong to row r.
UI::Input::InputJadid* BuildRow(Object* parent, int r,
                                UI::Input::InputRowManager_JadidMode* table) {
    auto* row = parent->AddChild("Row " + std::to_string(r));
    row->Place({0.5f, 0}, {1040, 186}, {0, 310.0f + 204.0f * static_cast<float>(r)});
    auto* bg = row->AddComponent<Image>();
    bg->SetColor({1.0f, 0.99f, 0.96f, 0.97f});
    bg->SetCornerRadius(30);
    auto* input = row->AddComponent<UI::Input::InputJadid>();
    row->AddComponent<Button>()->onClick.Add([input] { input->GetFocus(); });
    input->highligthImage = Highlight(row, 5);
    auto* tag = UI::Card(row, "Tag", {1, 0.5f}, {200, 90}, {-115, 0}, kTag, 30);
    tag->SetRaycastTarget(false);
    auto* caption = UI::Label(&tag->gameObject(), "Caption", "", 38, Palette::White);
    caption->SetBold(true);
    table->textCaptions.push_back(caption);
    auto* box = row->AddChild("Box");
    // The box spans 20 to 820 from the row's left edge (centre 420, width 800) and the tag begins
    // at 1040 - 215 = 825, so a wider box would overlap the tag.
    box->Place({0, 0.5f}, {800, 150}, {420, 0});
    input->me = box;
    input->cellWidth = 96;
    input->plusWidth = 40;
    input->mainOffset = 12;
    // The cells are created on the same spot at the box's left edge; this loop does not spread
    // them out. Button and label are pushed together, so textsImage[c] and texts[c] belong to the
    // same cell.
    for (int c = 0; c < UI::Input::InputJadid::kCells; ++c) {
        auto* cell = box->AddChild("Cell " + std::to_string(c));
        cell->Place({0, 0.5f}, {90, 120}, {0, 0});
        auto* img = cell->AddComponent<Image>();
        img->SetSprite(1000);
        auto* b = cell->AddComponent<Button>();
        auto* t = UI::Label(cell, "Text", "", 58, Palette::Ink);
        t->SetBold(true);
        input->textsImage.push_back(b);
        input->texts.push_back(t);
    }
    for (int p = 0; p < 6; ++p) {
        auto* plus = box->AddChild("Plus " + std::to_string(p));
        plus->Place({0, 0.5f}, {40, 80}, {0, 0});
        auto* t = plus->AddComponent<Text>();
        t->SetText("+");
        t->SetFontSize(52);
        t->SetBold(true);
        t->SetColor(kTag);
        // The plus signs start hidden and stacked on one spot, like the cells, so a fresh row
        // shows none of them.
        plus->SetActive(false);
        input->PlusImages.push_back(plus);
    }
    input->table = table;
    return input;
}

// EndCard hands back the inner card, not the panel around it. That is why the back button receives
// c->Parent(): its overlay has to be the whole end panel.
void BuildEnd(Object* canvas, Manager::Game::EndLevel* end, Manager::Game::JadidModeManager* mode,
              SceneActions* actions) {
    Object* c = EndCard(canvas, 1100);
    c->AddComponent<UI::PopIn>();
    EndThumb(c, end, "icon_star", 220, 170);
    EndRank(c, end, 56, Palette::Secondary, {860, 120}, 370);
    // Only the box name and caption differ from the usual result card; the number under the rows
    // caption is still written through end->score.
    ResultBoxes(c, end, 590, {.scoreBox = "Rows Box", .scoreCaption = "ردیف‌ها"});
    auto* next = UI::MakeButton(c, "Next", "جدول بعدی", ButtonStyle::Primary, {0.5f, 1}, {380, 140},
                                {210, -120});
    next->Bind(mode, "NextTable");
    BackButton(c, actions, "BackToMenu", ButtonStyle::Secondary, {380, 140}, {-210, -120},
               c->Parent());
}

}  // namespace

// The order matters: the managers come first because the buttons bind to them, the table comes
// before the keys that call it, and Panels runs after the three panels exist because it finds them
// by name.
void BuildJadid(Scene& s) {
    const MatchRoots m = StartMatch(s);
    auto* canvas = m.canvas;
    auto* actions = m.actions;
    auto* mode = m.Add<Manager::Game::JadidModeManager>();
    auto* clock = m.Add<Manager::Game::ClockTimer_jadid>();
    mode->clock = clock;
    auto* end = m.AddEnd(mode);

    auto* game = FullPanel(canvas, "Panel Game");
    Object* h = Header(game, 190, kHeader);
    UI::PlacedLabel(h, "Title", "جدول جدید", 60, Palette::White, {1, 0.5f}, {420, 90}, {-240, -28},
                    HAlign::Right)
        ->SetBold(true);
    mode->levelText = UI::PlacedLabel(h, "Level", "", 38, {1, 0.9f, 0.6f, 1}, {1, 0.5f}, {420, 60},
                                      {-240, 48}, HAlign::Right);
    auto* clockObj = UI::Card(h, "Clock", {0.5f, 0.5f}, {200, 90}, {-60, 0}, {0, 0, 0, 0.25f}, 45);
    auto* clockText = clockObj->gameObject().AddChild("Text");
    clockText->Stretch();
    clock->text = NumberText(clockText, 50, Palette::White);
    clock->text->SetText("0:00");
    // The clock gets the whole card here, not just the digits, so switching this object on or off
    // takes the background along with the text.
    clock->seconds = &clockObj->gameObject();
    auto* leave =
        UI::MakeButton(h, "Leave", "خروج", ButtonStyle::Danger, {0, 0.5f}, {170, 100}, {105, 0});
    leave->Bind(actions, "BackToMenu");
    mode->leaveButton = leave;
    UI::PlacedLabel(
        game, "Hint",
        "با حروف پایین برای هر دسته یه کلمه به اندازه‌ی "
        "خونه‌ها "
        "بساز",
        38, Palette::White, {0.5f, 0}, {1020, 70}, {0, 235});

    auto* tableObj = game->AddChild("Table");
    tableObj->Stretch();
    auto* table = tableObj->AddComponent<UI::Input::InputRowManager_JadidMode>();
    // The table and the mode point at each other, and each row points at the table, so a row can
    // reach the mode through it.
    table->modeManager = mode;
    mode->inputRowManager = table;
    for (int r = 0; r < kRows; ++r) table->inputRows.push_back(BuildRow(tableObj, r, table));

    auto* bar = game->AddChild("Actions");
    bar->Place({0.5f, 0}, {1080, 100}, {0, 1330});
    auto* erase = UI::MakeButton(bar, "Backspace", "پاک کن", ButtonStyle::Primary, {1, 0.5f},
                                 {260, 90}, {-160, 0});
    erase->Bind(table, "BackSpace");
    auto* down =
        UI::MakeButton(bar, "Down", "", ButtonStyle::Secondary, {0, 0.5f}, {130, 90}, {240, 0});
    UI::Picture(&down->gameObject(), "Icon", "icon_arrow_down", {0.5f, 0.5f}, {64, 64}, {0, 0});
    // Rows are laid out downwards with a growing index, so +1 goes with the down arrow and -1 with
    // the up arrow.
    down->Bind(table, "ChangeFocus", 1);
    auto* up = UI::MakeButton(bar, "Up", "", ButtonStyle::Secondary, {0, 0.5f}, {130, 90}, {90, 0});
    UI::Picture(&up->gameObject(), "Icon", "icon_arrow_up", {0.5f, 0.5f}, {64, 64}, {0, 0});
    up->Bind(table, "ChangeFocus", -1);

    // The puzzle keyboard: key i writes letter i of the pool.
    auto* kb = game->AddChild("Keyboard");
    kb->Place({0.5f, 1}, {1080, 530}, {0, -265});
    // The skin is read once while the scene is built and only picks the pictures; with id 30 the
    // panel is "keyboard_30_panel". Changing the selection later does not repaint these keys.
    const std::string id = std::to_string(Manager::Game::GameUi::SelectedKeyboardId());
    kb->AddComponent<Image>()->SetPicture(UI::Sprite("keyboard_" + id + "_panel"));
    for (int k = 0; k < kKeys; ++k) {
        auto* key = kb->AddChild("Key " + std::to_string(k));
        // Eight keys to a row, filled from the right edge leftwards and from the top down. Key 9
        // is row 1, column 1, so it sits at x = -78 - 132 = -210 and y = 78 + 126 = 204.
        const int row = k / 8, col = k % 8;
        key->Place({1, 0}, {120, 118}, {-78.0f - 132.0f * col, 78.0f + 126.0f * row});
        key->AddComponent<Image>()->SetPicture(UI::Sprite("keyboard_" + id + "_key_up"));
        key->AddComponent<Button>()->Bind(table, "Input", k);
        auto* label = UI::Label(key, "Text", "", 58, Palette::Ink);
        label->SetBold(true);
        // Pushed in key order, so textsKeyboard[k] is the label of the key that sends k to the
        // table.
        mode->textsKeyboard.push_back(label);
    }

    // No keys before there are letters on them.
    mode->keyboard = kb;
    kb->SetActive(false);

    auto* find = FindPanel(canvas);
    UI::PlacedLabel(find, "Title", "جدول رو آماده می‌کنیم…", 64,
                    Palette::White, {0.5f, 0.5f}, {1000, 130}, {0, 0})
        ->SetBold(true);
    mode->panelFind = find;
    BuildEnd(canvas, end, mode, actions);

    // The find panel is left active and was added after the game panel, so both are on at the
    // start and only the end panel is hidden.
    Panels(canvas, {"Panel Find", "Panel Game", "Panel End Level"}, {"Panel End Level"},
           {"Panel End Level"});
    BuildMessageBoxes(s);
}

}  // namespace scenes

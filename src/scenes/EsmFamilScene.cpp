// The classic match scenes "EsmFamilMode" and "EsmFamil32Mode": waiting screen,
// letter choice, answer screen with the keyboard skins, score table and result.
#include "account/CurrenciesManager.h"
#include "account/DataManager.h"
#include "account/LoadSceneManager.h"
#include "engine/Animator.h"
#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "game/EndLevel.h"
#include "game/EsmFamilAnimationController.h"
#include "game/ExitRoom.h"
#include "game/FindOpponent.h"
#include "game/ScoreboardItem.h"
#include "game/ScoreboardManager.h"
#include "game/UpdateHintText.h"
#include "game/classic/AvatarNostaloji.h"
#include "game/classic/ChangeScrollNostalojiMode.h"
#include "game/classic/ClockTimerNosalojiMode.h"
#include "game/classic/InputKeyboardNostaloji32Mode.h"
#include "game/classic/InputNostaloji32Mode.h"
#include "game/classic/LerpScroll.h"
#include "game/classic/NostalojiModeInputsManager.h"
#include "game/classic/NostalojiModeManager.h"
#include "game/classic/SelectLetterManager.h"
#include "input/GameUi.h"
#include "input/InputKeyboard.h"
#include "input/KeyInput.h"
#include "input/KeyboardManager.h"
#include "input/KeyboardPushed.h"
#include "input/PhysicalKeys.h"
#include "net/Client.h"
#include "scenes/MatchSceneKit.h"
#include "scenes/Scenes.h"
#include "ui/BackKey.h"
#include "ui/ExitMessageBox.h"
#include "ui/Kit.h"
#include "ui/MessageBox.h"
#include "ui/PanelManager.h"
#include "ui/PopupMessageBox.h"
#include "ui/PreMatchLoadingAvatar.h"
#include "ui/SoundManager.h"
#include "ui/SpriteManager.h"

namespace scenes {
using namespace kit;

namespace {

// The answer list, its row indices 0 to 6 and its content height all follow from this. The score
// table does not use it: BuildScores has its own literal 8, for seven answer rows and the total,
// so changing one means changing the other.
constexpr int kFields = 7;
constexpr int kCells = 16;
// Height of one slot in the answer list, gap included. The list has zero spacing, and the visible
// gap comes from making each field 12 shorter than its slot.
constexpr float kRowHeight = 220;
constexpr Color kSheet{1.0f, 0.99f, 0.96f, 0.97f};
constexpr Color kHeader{0.20f, 0.16f, 0.36f, 0.92f};

// The roulette's avatars, as the room logic sees them.
class RouletteSeat : public Component, public Manager::Game::IRouletteSeat {
  public:
    // Must be set before any call reaches this adapter, because the setters use it without a null
    // check. RouletteAvatar fills it in the same statement that adds the component.
    UI::AvatarNostaloji* seat = nullptr;
    void SetSelect(bool on) override { seat->SetSelect(on); }
    void SetDisable(bool on) override { seat->SetDisable(on); }
    void SetAvatarId(int id) override { seat->SetAvatarId(id); }
    void SetNickName(const std::string& n) override { seat->SetNickName(n); }
    bool WantsUpdate() const override { return false; }
};

// --- Waiting screen ---------------------------------------------------------------------

// Two by two, right to left: seat 1 (the player) top right.
const FindLook kFind{.titleY = 250,
                     .subtitleY = 360,
                     .seatX = 210,
                     .seatY = 720,
                     .rowStep = 500,
                     .speed = 3.0f,
                     .speedStep = 0.4f,
                     .slot = {{340, 420},
                              320,
                              56,
                              290,
                              44,
                              70,
                              -30,
                              {"سارا", "علی", "نگار", "امیر", "پارسا", "مهسا", "رضا", "یلدا"}}};

void BuildFind(Object* canvas, Manager::Game::FindOpponent* find) {
    // The waiting screen has the dim game background of its own.
    auto* panel = kit::BuildFind(canvas, find, 4, "دنبال حریف می‌گردیم…",
                                 "چهار نفر که بشیم بازی شروع میشه", kFind);
    // Anchor y 1 is the bottom edge and y grows downwards, so -170 lifts the tip above the bottom
    // of the panel.
    UI::PlacedLabel(
        panel, "Tip",
        "هر حرفی که انتخاب بشه، جواب‌ها باید با همون شروع "
        "بشن",
        38, {1, 1, 1, 0.8f}, {0.5f, 1}, {980, 120}, {0, -170})
        ->SetWrap(true);
}

// --- Letter choice ---------------------------------------------------------------------

UI::AvatarNostaloji* RouletteAvatar(Object* parent, int i) {
    auto* o = parent->AddChild("Seat " + std::to_string(i + 1));
    // Seats run right to left around the centre: x is 372, 124, -124 and -372 for i from 0 to 3. A
    // step of 248 with a width of 230 leaves 18 between neighbours.
    o->Place({0.5f, 0}, {230, 300}, {372.0f - 248.0f * i, 340});
    auto* seat = o->AddComponent<UI::AvatarNostaloji>();
    auto* pic = UI::Picture(o, "Avatar", 0, {0.5f, 0}, {200, 200}, {0, 110});
    auto* sel = UI::Picture(o, "Selected", "avatar_select", {0.5f, 0}, {240, 240}, {0, 110});
    auto* dis = UI::Picture(o, "Disabled", "avatar_disable", {0.5f, 0}, {200, 200}, {0, 110});
    auto* label = UI::PlacedLabel(o, "Name", "", 38, Palette::Ink, {0.5f, 1}, {240, 60}, {0, -20});
    // The seat gets its pictures and label before SetSelect and SetDisable are called, so that
    // those calls have their parts to work on.
    seat->avatarImage = pic;
    seat->selectImage = &sel->gameObject();
    seat->disableImage = &dis->gameObject();
    seat->text = label;
    seat->SetSelect(false);
    seat->SetDisable(false);
    // The room logic knows seats through the IRouletteSeat interface, so the adapter goes on the
    // same object as the avatar. BuildSelectLetter fetches it from there with GetComponent.
    o->AddComponent<RouletteSeat>()->seat = seat;
    return seat;
}

// Builds the panel and hands its live parts to slm: four seats, the message line and four letter
// labels. Taps on the letters go to mode instead, so both managers must exist before this runs.
void BuildSelectLetter(Object* canvas, Manager::Game::SelectLetterManager* slm,
                       Manager::Game::ClassicModeManager* mode) {
    auto* panel = FullPanel(canvas, "Panel Select Letter");
    Dim(panel);
    // The pointer is not needed here. The group stays on the panel, which the two "Nostalgia
    // Enter" states in AddAnimations fade in as a whole.
    auto* cg = panel->AddComponent<CanvasGroup>();
    (void)cg;
    auto* card = UI::Card(panel, "Card", {0.5f, 0.5f}, {1020, 1160}, {0, -40}, Palette::Card, 60);
    Object* c = &card->gameObject();
    c->AddComponent<UI::PopIn>();
    UI::PlacedLabel(c, "Title", "انتخاب حرف", 64, Palette::Ink, {0.5f, 0}, {900, 110}, {0, 90})
        ->SetBold(true);
    auto* roulette = c->AddChild("Roulette");
    roulette->Stretch();
    for (int i = 0; i < 4; ++i) {
        RouletteAvatar(roulette, i);
        // The adapter is found again by its child name, so "Seat 1" to "Seat 4" must match the
        // names RouletteAvatar gives. The push order makes index i in usersAvatar the seat i
        // places from the right.
        slm->usersAvatar.push_back(
            roulette->Find("Seat " + std::to_string(i + 1))->GetComponent<RouletteSeat>());
    }
    auto* line = UI::PlacedLabel(c, "Message", Manager::Game::SelectLetterManager::kWhoIsNext, 48,
                                 Palette::Ink, {0.5f, 0}, {960, 160}, {0, 640});
    line->SetWrap(true);
    slm->textPanelSelectLetter = line;

    auto* letters = c->AddChild("Panel Letters");
    letters->Place({0.5f, 0}, {1000, 300}, {0, 900});
    for (int i = 0; i < 4; ++i) {
        auto* tile = letters->AddChild("Letter " + std::to_string(i + 1));
        // Right to left: letter 0 is the rightmost.
        tile->Place({0.5f, 0.5f}, {210, 210}, {345.0f - 230.0f * i, 0});
        auto* face = tile->AddComponent<Image>();
        face->SetPicture(UI::Sprite("letter_tile"));
        auto* b = tile->AddComponent<Button>();
        // The tap passes the tile's index, not its letter. The same i selects the label in
        // textsLetter below, so tile and label have to stay in the same order.
        b->Bind(mode, "SpecifyLetter", i);
        auto* lit = tile->AddChild("Lit");
        lit->Stretch();
        auto* litImg = lit->AddComponent<Image>();
        litImg->SetPicture(UI::Sprite("letter_tile_selected"));
        // The lit face starts fully transparent over the plain tile. It also takes no raycasts,
        // because it covers the whole tile and would otherwise catch the taps meant for the button
        // beneath it.
        litImg->SetColor({1, 1, 1, 0});
        litImg->SetRaycastTarget(false);
        auto* label = UI::Label(lit, "Text", "", 110, Palette::Ink);
        label->SetBold(true);
        slm->textsLetter[i] = label;
    }
    // The tiles start hidden. BuildEsmFamilScene registers this object in the panel table as
    // "Panel Letters", so that it can be shown by name.
    letters->SetActive(false);
}

// --- Answer screen ---------------------------------------------------------------------

// A vertical list `name` that scrolls its `contentName`, with a scrollbar of `barSize`
// at `barX`; the content is returned.
struct ScrollList {
    // Parent for the rows, which the caller adds. The bar is returned beside it because the
    // callers pass it on to the component that works the scroll position.
    Object* content;
    Scrollbar* bar;
};
ScrollList Scrolling(Object* view, const std::string& contentName, float contentHeight,
                     float spacing, float paddingTop, Vec2 barSize, float barX) {
    auto* scroll = view->AddComponent<ScrollRect>();
    auto* content = view->AddChild(contentName);
    // The content spans the full width of the view and hangs from its top edge. With the pivot at
    // the top as well, added height extends downwards and the first row keeps its place.
    content->SetAnchors({0, 0}, {1, 0});
    content->SetPivot({0.5f, 0});
    // A height of 0 means that no size is set here. The score table passes 0, while the answer
    // list passes a computed height.
    if (contentHeight > 0) content->SetSize({0, contentHeight});
    auto* vl = content->AddComponent<VerticalLayout>();
    vl->spacing = spacing;
    vl->paddingTop = paddingTop;
    scroll->content = content;
    auto* barObj = view->AddChild("Scrollbar");
    barObj->Place({0, 0.5f}, barSize, {barX, 0});
    auto* bar = barObj->AddComponent<Scrollbar>();
    scroll->verticalScrollbar = bar;
    // Moving the bar moves the list through this listener, so code that holds just the bar can
    // scroll. The lambda keeps a raw pointer to scroll; both components sit under the same view
    // and must go away together.
    bar->onValueChanged.Add([scroll](float v) { scroll->SetVerticalNormalizedPosition(v); });
    return {content, bar};
}

// Builds one answer row: a caption tag on top, a grid of letter cells below and a button over the
// whole row. The 32 variant differs solely in the component class, which is returned through its
// base pointer so that the caller can treat both alike.
UI::Input::InputNostalojiMode* BuildField(Object* content, int f, bool classic32,
                                          Manager::Game::ClassicModeManager* mode) {
    auto* row = content->AddChild("Input " + std::to_string(f));
    row->SetSize({1060, kRowHeight});
    auto* bg = row->AddComponent<Image>();
    bg->SetColor(kSheet);
    bg->SetCornerRadius(28);
    UI::Input::InputNostalojiMode* field =
        classic32 ? row->AddComponent<UI::Input::InputNostaloji32Mode>()
                  : row->AddComponent<UI::Input::InputNostalojiMode>();
    // A tap anywhere on the row focuses it.
    row->AddComponent<Button>()->onClick.Add([field] { field->SelectOrClearLetter(-1); });
    // The index is the row's place in the list, 0 to 6, so the narrowing cast loses nothing.
    // BuildGame pushes fields into inputs in the same order, which keeps index and position equal.
    field->index = static_cast<std::uint8_t>(f);
    field->modeManager = mode;
    field->highLightImage = Highlight(row, 4);
    auto* tag = UI::Card(row, "Tag", {1, 0}, {300, 44}, {-170, 24}, {0.36f, 0.28f, 0.62f, 1}, 22);
    // The tag lies on top of the row's button, so it must let taps through or that corner would
    // not focus the field.
    tag->SetRaycastTarget(false);
    auto* caption = UI::Label(&tag->gameObject(), "Caption", "", 32, Palette::White);
    caption->SetBold(true);
    field->caption = caption;
    auto* grid = row->AddChild("Cells");
    // The grid is placed by its centre: 134 minus half of 172 puts its top at 48, just below the
    // tag, which is centred at 24 and ends at 46.
    grid->Place({0.5f, 0}, {1000, 172}, {0, 134});
    auto* layout = grid->AddComponent<GridLayout>();
    layout->spacing = {4, 4};
    // Words are written right to left, so the cells fill from the upper right corner. letters[0]
    // is therefore the rightmost cell and holds the start of the word.
    layout->startCorner = Corner::UpperRight;
    field->textsGrid = layout;
    field->gridWidth = 1000;
    for (int c = 0; c < kCells; ++c)
        field->letters.push_back(LetterCell(grid->AddChild("Cell " + std::to_string(c)), 56));
    return field;
}

// Builds the answer screen and connects it to mode. im is an output parameter: it is created here
// on the list content, and must be set before the backspace button, the scroll follower and the
// keyboard panel receive it. managers must already carry a SceneActions component, since the
// buttons bind to it.
void BuildGame(Object* canvas, bool classic32, Manager::Game::ClassicModeManager* mode,
               Manager::Game::Input::NostalojiModeInputsManager*& im, Object* managers) {
    auto* panel = FullPanel(canvas, "Panel Game");
    auto* actions = managers->GetComponent<SceneActions>();

    // Header: seat badges on the right, the clock in the middle, the menu on the left.
    Object* h = Header(panel, 190, kHeader);
    const BadgeLook seat{{150, 180}, 104, 60, 0, 28, 40, 132, 24, 30, 164, false};
    // Badges go leftwards from the right edge at -85, -235, -385 and -535. The step equals the
    // badge width of 150, so they touch. The first is the player's and starts without a name,
    // while the other three show dots as a placeholder.
    for (int i = 0; i < 4; ++i)
        mode->userDetails.push_back(Badge(h, "Seat " + std::to_string(i + 1), {1, 0.5f},
                                          {-85.0f - 150.0f * i, 0}, false, seat,
                                          i == 0 ? "" : "…"));
    auto* clockObj = ClockRing(h, {0, 0.5f}, 170, {290, 0});
    // The clock component lives on managers, not on the ring, and reaches the screen through the
    // three digit labels. These are given at offsets -36, 0 and 36, so time0 is the leftmost.
    auto* clock = managers->AddComponent<Manager::Game::ClockTimerNosalojiMode>();
    const auto digits = ClockDigits(clockObj, {-36, 0, 36}, {40, 70}, 52, "", true);
    clock->time0 = digits[0];
    clock->time1 = digits[1];
    clock->time2 = digits[2];
    auto* menu = IconButton(h, "Menu Button", "icon_settings", ButtonStyle::Secondary, {0, 0.5f},
                            {120, 120}, {90, 0});
    // The popup is addressed by name, because BuildPopups creates it after this function has run.
    // The string has to match the name used there and in the panel table.
    menu->Bind(actions, "Open", std::string("PopUp Menu"));

    // The answer list.
    auto* view = panel->AddChild("Answers");
    // Placed by its centre: the header takes 190 and half of the 1100 height is 550. The list thus
    // runs from 190 to 1290, the same 1290 that is passed to the action bar below.
    view->Place({0.5f, 0}, {1080, 1100}, {0, 190 + 550});
    // The content is 7 * 220 + 40 = 1580 high in a view of 1100, so 480 of it is reached by
    // scrolling. The 40 covers the padding of 10 above the rows and leaves 30 below the last one.
    auto [content, bar] =
        Scrolling(view, "Inputs", kFields * kRowHeight + 40, 0, 10, {14, 1060}, 10);

    im = content->AddComponent<Manager::Game::Input::NostalojiModeInputsManager>();
    im->modeManager = mode;
    mode->inputsManager = im;
    for (int f = 0; f < kFields; ++f) {
        // The layout positions this wrapper, and the field is centred inside it. Without it the
        // layout would place the field directly and the 12 unit gap between rows would be lost, as
        // the spacing is 0.
        auto* wrap = content->AddChild("Row " + std::to_string(f));
        wrap->SetSize({1080, kRowHeight});
        auto* field = BuildField(wrap, f, classic32, mode);
        // Replaces the size BuildField gave the row: 208 high in a slot of 220.
        field->gameObject().Place({0.5f, 0.5f}, {1060, kRowHeight - 12}, {0, 0});
        im->inputs.push_back(field);
    }
    auto* follower = managers->AddComponent<UI::Input::ChangeScrollNostalojiMode>();
    follower->scrollbar = bar;
    follower->inputsManager = im;

    // The action bar above the keyboard.
    auto* bar2 = ActionBar(panel, 100, 1290);
    HintButton(bar2, mode, SerializedData::GameMode::Nostaloji, {300, 88}, -170, classic32);
    auto* stop = UI::MakeButton(bar2, "Stop", "تموم کن!", ButtonStyle::Danger, {1, 0.5f}, {250, 88},
                                {-460, 0});
    // This button ends nothing by itself. It opens the confirmation popup, whose "Yes" calls
    // RequestStop on the mode.
    stop->Bind(actions, "Open", std::string("PopUp Menu 0"));
    const Arrows arrows = ArrowButtons(bar2, {120, 88}, 330, 200);
    auto* backspace = IconButton(bar2, "Backspace", "icon_backspace", ButtonStyle::Primary,
                                 {0, 0.5f}, {140, 88}, {80, 0});
    backspace->Bind(im, "BackSpace");

    // The keyboard skins; the selected item's one is shown.
    // Answers repeat letters ("مهرداد"): classic keys write on every press.
    auto* kbArea = KeyboardPanel(
        panel, managers, im, arrows,
        [classic32](Object* o) -> UI::Input::InputKeyboard* {
            // The factory decides which key component an object gets, so that the keyboard matches
            // the field class chosen in BuildField. Both choices must use the same classic32
            // value.
            if (classic32) return o->AddComponent<UI::Input::InputKeyboardNostaloji32Mode>();
            return o->AddComponent<UI::Input::InputKeyboardNostalojiMode>();
        },
        false);
    PhysicalKeys(panel, arrows.down, backspace);
    // The list, the action bar and the keyboard each get a group of their own, so the mode can
    // treat the round's board as one set. The header is left out, which keeps the seats, clock and
    // menu button independent of it.
    for (Object* o : {view, bar2, kbArea})
        mode->roundBoard.push_back(o->AddComponent<CanvasGroup>());
}

// --- Score table -----------------------------------------------------------------------

void BuildScores(Object* canvas, Manager::Game::ScoreboardManager* sb, Object* managers,
                 Manager::Game::ClassicModeManager* mode) {
    Object* c = ScoresCard(canvas, {1050, 1800}, 70);
    // Columns right to left: caption, then seats 1 to 4.
    const float captionX = -110, colW = 205;
    // Centre of seat column j, measured from the right edge. With captionX at -110 this gives
    // -332.5, -537.5, -742.5 and -947.5; the users add 20, so the first badge is at -312.5. Badges
    // and cells share this function, which keeps each avatar above its own column.
    auto colX = [&](int j) { return captionX - 120 - colW / 2 - colW * static_cast<float>(j); };
    for (int j = 0; j < 4; ++j) {
        auto* badge = c->AddChild("Seat " + std::to_string(j + 1));
        badge->Place({1, 0}, {colW, 190}, {colX(j) + 20, 220});
        auto* pic = UI::Picture(badge, "Avatar", 0, {0.5f, 0}, {110, 110}, {0, 60});
        auto* name =
            UI::PlacedLabel(badge, "Name", "", 30, Palette::Ink, {0.5f, 0}, {colW, 44}, {0, 142});
        auto* detail = badge->AddComponent<UI::User::UserDetail>();
        detail->image = pic;
        detail->nickName = name;
        // The push order is the seat order, so index j here belongs to column j of the rows below.
        sb->userDetails.push_back(detail);
    }
    auto* view = c->AddChild("Table");
    // The table starts at 320, just under the seat badges, which are centred at 220 with a height
    // of 190 and so end at 315.
    view->Place({0.5f, 0}, {1010, 1180}, {0, 320 + 590});
    auto [content, bar] = Scrolling(view, "Rows", 0, 8, 0, {12, 1160}, 6);
    // The caption is kept clear of the card's rounded right edge, which clips ("اعضای بدن").
    const ScoreRowLook look{.total = {0.93f, 0.88f, 1, 1},
                            .radius = 20,
                            .captionSize = 32,
                            .captionColor = {0.36f, 0.28f, 0.62f, 1},
                            .captionBox = {200, 120},
                            .captionX = captionX - 14,
                            .cellSize = 32,
                            .totalSize = 40,
                            .cellBox = {colW - 8, 130},
                            .wrapCells = true};
    // Seven rows of 140, one total row of 170 and seven gaps of 8 add up to 1206. The view is 1180
    // high, so the last 26 need scrolling. Row 7 is the total and gets its own look through the
    // flag passed to ScoreRow.
    for (int r = 0; r < 8; ++r) {
        auto* row = content->AddChild("Row " + std::to_string(r));
        row->SetSize({1010, r == 7 ? 170.0f : 140.0f});
        ScoreRow(row, sb, r == 7, 4, look, [&](int j) { return colX(j) + 20; });
    }
    auto* lerp = managers->AddComponent<UI::Scoreboard::LerpScroll>();
    lerp->scrollbar = bar;

    auto* footer = c->AddChild("Footer");
    footer->Place({0.5f, 1}, {1010, 260}, {0, -140});
    UI::PlacedLabel(footer, "Caption", "امتیاز تو تا اینجا", 38, Palette::SoftInk, {1, 0},
                    {420, 60}, {-230, 40}, HAlign::Right);
    auto* total = UI::PlacedLabel(footer, "My Total", "0", 64, Palette::Primary, {1, 0}, {260, 90},
                                  {-150, 120});
    total->SetBold(true);
    // The player's running total is written by the mode, whereas the table cells and badges belong
    // to the scoreboard manager.
    mode->textScore = total;
    // Two looks of one button share the same spot: "BtnCover" in the secondary style and
    // "BtnCoverOff" in the primary one. Both call the same scoreboard action and both start
    // hidden; the panel table shows them by name.
    auto* cover = footer->AddChild("BtnCover");
    cover->Place({0, 0.5f}, {460, 140}, {260, 0});
    auto* coverBtn = UI::MakeButton(cover, "Button", "نمایش همه", ButtonStyle::Secondary,
                                    {0.5f, 0.5f}, {440, 130}, {0, 0});
    // The action is looked up by this string, so its unusual capitals must be kept exactly as they
    // are.
    coverBtn->Bind(sb, "CLearBlurOrShowEndGameResult");
    auto* coverOff = footer->AddChild("BtnCoverOff");
    coverOff->Place({0, 0.5f}, {460, 140}, {260, 0});
    auto* offBtn = UI::MakeButton(coverOff, "Button", "نمایش همه", ButtonStyle::Primary,
                                  {0.5f, 0.5f}, {440, 130}, {0, 0});
    offBtn->Bind(sb, "CLearBlurOrShowEndGameResult");
    cover->SetActive(false);
    coverOff->SetActive(false);
}

// --- Result, menus ------------------------------------------------------------------------

void BuildEndLevel(Object* canvas, Manager::Game::EndLevel* end, Object* managers) {
    Object* c = EndCard(canvas, 1180);
    c->AddComponent<UI::PopIn>();
    // The room exit component sits on a child object of its own inside the card, so it shares the
    // lifetime of the result screen.
    c->AddChild("Exit Room")->AddComponent<Manager::Game::ExitRoom>();
    EndThumb(c, end, "icon_star", 220, 170);
    auto* title = UI::PlacedLabel(c, "Title", "بازی تموم شد!", 64, Palette::Ink, {0.5f, 0},
                                  {860, 110}, {0, 350});
    title->SetBold(true);
    end->title = title;
    UI::PlacedLabel(c, "Rank Caption", "رتبه‌ی تو", 40, Palette::SoftInk, {0.5f, 0},
                    {400, 70}, {0, 450});
    EndRank(c, end, 86, Palette::Secondary, {700, 120}, 540);
    ResultBoxes(c, end, 740, {.persianDigits = true});
    BackButton(c, managers->GetComponent<SceneActions>(), "BackToMenu", ButtonStyle::Primary,
               {600, 150}, {0, -120}, c->Parent());
}

// Returns the card, not the popup's root, so that callers can add buttons to it. Where the whole
// popup is needed they take the card's Parent().
Object* Popup(Object* canvas, const std::string& name, const std::string& text, float height) {
    Object* c = PopupCard(canvas, name, height);
    auto* t =
        UI::PlacedLabel(c, "Message", text, 48, Palette::Ink, {0.5f, 0}, {820, 200}, {0, 150});
    t->SetWrap(true);
    return c;
}

void BuildPopups(Object* canvas, Manager::Game::ClassicModeManager* mode, Object* managers) {
    auto* actions = managers->GetComponent<SceneActions>();
    // The in-game menu.
    auto* menu = Popup(canvas, "PopUp Menu", "منوی بازی", 820);
    ResumeAndLeave(menu, actions, mode, 320, 490);
    auto* howTo = UI::MakeButton(menu, "How To Play", "راهنمای بازی", ButtonStyle::Secondary,
                                 {0.5f, 0}, {600, 140}, {0, 660});
    howTo->Bind(actions, "Open", std::string("PopUp Menu 1"));
    // The mode is given the root of the popup, because the card alone would leave the rest of the
    // popup out.
    mode->settingsPopUp = menu->Parent();

    // Stop request confirmation.
    auto* stop =
        Popup(canvas, "PopUp Menu 0",
              "همه‌ی جواب‌ها رو نوشتی؟ می‌خوای دور رو تموم "
              "کنی؟",
              560);
    auto* yes = UI::MakeButton(stop, "Yes", "آره، تمومش کن", ButtonStyle::Danger, {0.5f, 1},
                               {380, 140}, {200, -110});
    // "Yes" does two things: it sends the stop request and then closes the popup. The closing does
    // not wait for the request or depend on its outcome.
    yes->Bind(mode, "RequestStop");
    yes->onClick.Add([] { Manager::Game::GameUi::HidePanel("PopUp Menu 0"); });
    FootButton(stop, "No", "نه، هنوز نه", ButtonStyle::Secondary, {380, 140}, {-200, -110}, actions,
               "Close", stop->Parent(), std::string("PopUp Menu 0"));

    // How to play.
    auto* help = Popup(canvas, "PopUp Menu 1",
                       "برای هر دسته یه کلمه بنویس که با حرف این دور شروع بشه. با "
                       "دکمه‌ی "
                       "راهنما "
                       "یه حرف از جواب رو می‌بینی.",
                       620);
    FootButton(help, "Ok", "فهمیدم", ButtonStyle::Primary, {420, 140}, {0, -110}, actions, "Close",
               help->Parent(), std::string("PopUp Menu 1"));
}

// Must run after the panels are built, since it looks them up by path. The states keep raw
// pointers to those objects, and the state names are the keys by which the animations are played.
void AddAnimations(Object* managers, Object* canvas) {
    auto* animator = Animations<Manager::Game::EsmFamilAnimationController>(managers);
    Object* select = canvas->Find("Panel Select Letter");
    Object* scores = canvas->Find("Panel Scores/Card");
    Object* end = canvas->Find("Panel End Level/Card");
    animator->AddState("Nostalgia Enter", [=](Object&) { FadeIn(select, 0, 0.6); });
    animator->AddState("Nostalgia Enter 2nd", [=](Object&) { FadeIn(select, 0.2f, 0.35); });
    // The pop applies to the card, not to the panel around it, so the backdrop stays still while
    // the card moves.
    animator->AddState("Scoreboard", [=](Object&) { Pop(scores); });
    animator->AddState("Pop Up End Score", [=](Object&) { Pop(end); });
}

}  // namespace

// Installs the callbacks through which game code reaches the screen without knowing the UI
// classes. The hooks for panels and message boxes look up Instance on each call instead of keeping
// a pointer, so they follow scene changes and do nothing where a scene has no such object.
void WireGameUi() {
    using Manager::Game::GameUi;
    GameUi::playSfx = &Manager::SoundManager::PlaySfxIfAny;
    GameUi::playMusic = &Manager::SoundManager::PlayMusicIfAny;
    GameUi::stopMusic = [] {
        if (auto* sm = Manager::SoundManager::Instance) sm->StopMusic();
    };
    GameUi::setPanel = [](const std::string& name, bool show) {
        auto* pm = Tools::PanelManager::Instance;
        if (!pm) return;
        if (show)
            pm->ShowPanel(name);
        else
            pm->HidePanel(name);
    };
    GameUi::queueMessage = [](const std::string& text) {
        if (auto* mb = Tools::MessageBox::Instance)
            mb->ShowMessage(text, Tools::MessageBox::MessageType::Normal, true);
    };
    GameUi::queueAlert = [](const std::string& text, double seconds, bool forced, bool button) {
        if (auto* pb = Tools::PopupMessageBox::Instance)
            pb->ShowMessage(static_cast<float>(seconds), text,
                            Tools::PopupMessageBox::MessageType::Alert, forced, button);
    };
    GameUi::showExitBox = [](const std::string& text) {
        if (auto* eb = Tools::ExitMessageBox::Instance) {
            // The flag is cleared before the message is shown. exitBoxShowing reads this same
            // flag, so it reports the box as open from here on.
            eb->isHiding = false;
            eb->ShowMessage(text, false);
        }
    };
    GameUi::exitBoxShowing = [] {
        auto* eb = Tools::ExitMessageBox::Instance;
        // A scene without an exit box counts as not showing one.
        return eb && !eb->isHiding;
    };
    GameUi::closeExitBox = [] {
        if (auto* eb = Tools::ExitMessageBox::Instance) eb->CloseMessage();
    };
    GameUi::loadScene = [](const std::string& name) { Server::LoadSceneManager::LoadScene(name); };
    // The player's selected items: from the profile's item list, else the catalog.
    auto selected = [](Currencies::CurrencyType type, int fallback) {
        // The first selected item of the wanted type wins. If the profile exists but has no such
        // item, the search still goes on to the catalog, and then to the fallback: a keyboard
        // selected in neither place gives 30. Null entries are skipped in both lists.
        if (auto& u = Data::DataManager::User)
            for (const auto& c : u->Currencies)
                if (c && c->Selected && c->Type == type) return static_cast<int>(c->Id);
        for (const auto& c : Currencies::CurrenciesManager::Currencies())
            if (c && c->Selected && c->Type == type) return static_cast<int>(c->Id);
        return fallback;
    };
    // The helper is captured by value because it is a local of this function, while the hook is
    // called long after the function has returned.
    GameUi::selectedKeyboardId = [selected] {
        return selected(Currencies::CurrencyType::Keyboard, 30);
    };
    GameUi::selectedAvatarId = [selected] { return selected(Currencies::CurrencyType::Avatar, 0); };
    GameUi::speedModeScore = [] {
        auto& u = Data::DataManager::User;
        return u ? static_cast<int>(u->GameResultSpeedMode.GamesScore) : 0;
    };
    GameUi::nickName = [] {
        auto& u = Data::DataManager::User;
        // A missing user and a user without a nickname give the same empty string, so callers
        // cannot tell the two apart.
        return u && u->NickName ? *u->NickName : std::string();
    };
}

// Builds either match scene. classic32 picks the mode manager, the field class and the key class,
// and is passed to the hint button; everything else is common. The managers are created first
// because the builders write their labels, seats and rows into them.
void BuildEsmFamilScene(Scene& s, bool classic32) {
    const MatchRoots m = StartMatch(s);
    auto* canvas = m.canvas;
    auto* managers = m.managers;
    // Casting one branch to the shared base gives the conditional a single type, to which the
    // other branch converts. From here on the scene uses the base class alone.
    Manager::Game::ClassicModeManager* mode =
        classic32 ? static_cast<Manager::Game::ClassicModeManager*>(
                        m.Add<Manager::Game::Nostaloji32ModeManager>())
                  : m.Add<Manager::Game::NostalojiModeManager>();
    auto* find = m.AddFind(mode);
    auto* slm = m.Add<Manager::Game::SelectLetterManager>();
    mode->selectLetterManager = slm;
    auto* sb = m.AddScoreboard(mode);
    auto* end = m.AddEnd(mode);

    Manager::Game::Input::NostalojiModeInputsManager* im = nullptr;
    // The call order is also the order of the panels under the canvas. The waiting screen comes
    // after the answer screen so that it lies over it, and the popups come after the screens they
    // have to cover. AddAnimations is last because it searches for finished panels.
    BuildGame(canvas, classic32, mode, im, managers);
    BuildFind(canvas, find);
    UI::MenuButton(canvas->Find("Panel Find"));
    BuildMatchAds(canvas->Find("Panel Find"));
    BuildSelectLetter(canvas, slm, mode);
    BuildScores(canvas, sb, managers, mode);
    BuildEndLevel(canvas, end, managers);
    BuildPopups(canvas, mode, managers);
    AddAnimations(managers, canvas);

    // The waiting screen covers the answer screen until the match starts.
    auto* panels = Panels(canvas,
                          {"Panel Find", "Panel Game", "Panel Select Letter", "Panel Scores",
                           "Panel End Level", "PopUp Menu", "PopUp Menu 0", "PopUp Menu 1"},
                          {"Panel Select Letter", "Panel Scores", "Panel End Level", "PopUp Menu",
                           "PopUp Menu 0", "PopUp Menu 1"},
                          {"Panel Find", "Panel Select Letter", "Panel Scores", "Panel End Level",
                           "PopUp Menu", "PopUp Menu 0", "PopUp Menu 1"});
    Object* footer = canvas->Find("Panel Scores/Card/Footer");
    // These entries are added by hand because the objects are nested inside cards, not placed
    // directly under the canvas. Each of the two cover buttons names the other in its last list,
    // which ties them together as alternatives for one spot.
    panels->panels.push_back(
        {"BtnCover", footer->Find("BtnCover"), false, {}, {footer->Find("BtnCoverOff")}});
    panels->panels.push_back(
        {"BtnCoverOff", footer->Find("BtnCoverOff"), false, {}, {footer->Find("BtnCover")}});
    panels->panels.push_back(
        {"Panel Letters", canvas->Find("Panel Select Letter/Card/Panel Letters"), false, {}, {}});
    BuildMessageBoxes(s);
}

void BuildEsmFamil(Scene& s) {
    BuildEsmFamilScene(s, false);
}

void BuildEsmFamil32(Scene& s) {
    BuildEsmFamilScene(s, true);
}

}  // namespace scenes

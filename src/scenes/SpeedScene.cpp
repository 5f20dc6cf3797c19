// The speed match scene "SpeedMode": waiting screen for two, the answer screen with
// five self-checking fields, the dial and the keyboard skins, the score table of
// two seats and the result card.
#include "engine/Animator.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/Object.h"
#include "game/EndLevel.h"
#include "game/ExitRoom.h"
#include "game/FindOpponent.h"
#include "game/ScoreboardItem.h"
#include "game/ScoreboardManager.h"
#include "game/SpeedModeAnimationController_DS.h"
#include "game/UpdateHintText.h"
#include "game/speed/ClockTimerSpeedMode.h"
#include "game/speed/InputSpeedMode.h"
#include "game/speed/SpeedModeManager.h"
#include "game/speed/SpeedModeTheme.h"
#include "input/KeyboardManager.h"
#include "input/PhysicalKeys.h"
#include "scenes/MatchSceneKit.h"
#include "scenes/Scenes.h"
#include "ui/BackKey.h"
#include "ui/PanelManager.h"

namespace scenes {
using namespace engine;
using UI::ButtonStyle;
namespace Palette = UI::Palette;
using namespace kit;

namespace {

// The same red-brown as the dial's hand and the score table's captions, here at 0.92 opacity.
constexpr Color kHeader{0.55f, 0.20f, 0.12f, 0.92f};

// Builds the answer screen and hands its parts to the managers that drive them. The managers
// object must already carry its SceneActions, because the menu button is bound to that component.
void BuildGame(Object* canvas, Manager::Game::SpeedModeManager* mode, Object* managers) {
    auto* panel = FullPanel(canvas, "Panel Game");
    panel->AddComponent<CanvasGroup>();
    auto* actions = managers->GetComponent<SceneActions>();

    // Header: the player on the right, the opponent on the left, the dial between.
    auto* header = UI::Card(panel, "Header", {0.5f, 0}, {1080, 200}, {0, 100}, kHeader, 0);
    Object* h = &header->gameObject();
    // The push order is the seat order: index 0 is the right badge, index 1 the left. Both are
    // anchored to the right edge of a header 1080 wide, so -920 lies 1080 - 920 = 160 from the
    // left edge and mirrors the -160 of the first.
    mode->userDetails.push_back(Badge(h, "Seat 1", {1, 0.5f}, {-160, 0}, false));
    mode->userDetails.push_back(Badge(h, "Seat 2", {1, 0.5f}, {-920, 0}, false));
    auto* dial = h->AddChild("Clock");
    dial->Place({0.5f, 0.5f}, {176, 176}, {0, 0});
    dial->AddComponent<Image>()->SetPicture(UI::Sprite("timer_ring"));
    auto* hand = dial->AddChild("Arrow");
    hand->Place({0.5f, 0.5f}, {104, 104}, {0, 0});
    auto* handImg = hand->AddComponent<Image>();
    handImg->SetPicture(UI::Sprite("icon_arrow_up"));
    handImg->SetColor({0.55f, 0.20f, 0.12f, 1});
    // The hand lies over the dial and must not catch taps.
    handImg->SetRaycastTarget(false);
    // The clock component lives on the managers object and gets only the hand, so the ring around
    // it stays out of its reach.
    auto* clock = managers->AddComponent<Manager::Game::ClockTimerSpeedMode>();
    clock->arrow = hand;

    // The inputs manager made here is passed to the keyboards below, so the answer fields have to
    // be built first.
    auto* im =
        BuildAnswers<Manager::Game::Input::SpeedModeInputsManager, UI::Input::InputSpeedMode>(panel,
                                                                                              mode);

    // The action bar above the keyboard.
    auto* bar = panel->AddChild("Actions");
    // Positions are centres: the bar is 110 high, so 1255 + 55 makes it run from 1255 to 1365
    // below the panel's top.
    bar->Place({0.5f, 0}, {1080, 110}, {0, 1255 + 55});
    auto* hint =
        UI::MakeButton(bar, "Hint", "راهنما", ButtonStyle::Gold, {1, 0.5f}, {320, 96}, {-190, 0});
    hint->Bind(mode, "UseHint");
    auto* hintText = hint->gameObject().AddComponent<UI::Hint::UpdateHintText>();
    // The hint label is told which mode it serves, and it writes into the button's own caption
    // instead of a separate label.
    hintText->gameMode = SerializedData::GameMode::Speed;
    hintText->text = UI::Caption(hint);
    auto* down = IconButton(bar, "Down", "icon_arrow_down", ButtonStyle::Secondary, {0, 0.5f},
                            {130, 96}, {360, 0});
    auto* up = IconButton(bar, "Up", "icon_arrow_up", ButtonStyle::Secondary, {0, 0.5f}, {130, 96},
                          {220, 0});
    auto* menu = IconButton(bar, "Menu Button", "icon_settings", ButtonStyle::Secondary, {0, 0.5f},
                            {110, 96}, {80, 0});
    // The argument is a panel name and must match the entry in BuildSpeed's panel list.
    menu->Bind(actions, "Open", std::string("PopUp Menu"));

    auto* kbArea = panel->AddChild("Keyboard");
    // Half of the height 530 is 265, which puts the lower edge exactly on the bottom of the panel.
    kbArea->Place({0.5f, 1}, {1080, 530}, {0, -265});
    auto* km = managers->AddComponent<Manager::Game::KeyboardManager>();
    // The keyboard builder is shared between match scenes and works with the base type
    // InputKeyboard. The callback chooses the key component of this mode, so the builder needs no
    // knowledge of it.
    BuildKeyboards(kbArea, km, im, up, down, [](Object* o) -> UI::Input::InputKeyboard* {
        return o->AddComponent<UI::Input::InputKeyboardSpeedMode>();
    });
    // The hardware keyboard gets the on-screen down button as its way to the next field, so both
    // routes go through one control.
    panel->AddComponent<UI::Input::PhysicalKeys>()->next = down;
}

// Builds the table as six rows by two seats. Seat badges, rows and cells are pushed in display
// order, so an index in one list has to mean the same seat or row in the others.
void BuildScores(Object* canvas, Manager::Game::ScoreboardManager* sb) {
    Object* c = ScoresCard(canvas, {1020, 1560}, 80);
    const float captionX = -150, colW = 330;
    // Gives the centre of a seat's column, measured leftwards from the right edge. Seat 0 is at
    // -150 - 150 - 165 = -465 and seat 1 at -465 - 330 = -795. The columns therefore span -300 to
    // -630 and -630 to -960, which just fits the row width of 980 and clears the caption, which
    // ends at -280.
    auto colX = [&](int j) { return captionX - 150 - colW / 2 - colW * static_cast<float>(j); };
    for (int j = 0; j < 2; ++j) {
        auto* d = Badge(c, "Seat " + std::to_string(j + 1), {1, 0}, {colX(j), 250}, true);
        sb->userDetails.push_back(d);
    }
    auto* rows = c->AddChild("Rows");
    // Six rows at a pitch of 150 need 900. Half of that, 450, is added to the wanted top of 360,
    // so the block ends at 1260.
    rows->Place({0.5f, 0}, {980, 6 * 150.0f}, {0, 360 + 450});
    UI::Scoreboard::ScoreboardItem* prev = nullptr;
    for (int r = 0; r < 6; ++r) {
        auto* row = rows->AddChild("Row " + std::to_string(r));
        // A row is 138 high in a pitch of 150, which leaves a gap of 12. The last row, r = 5, has
        // its centre at 819 and runs from 750 to 888, inside the 900 of its parent.
        row->Place({0.5f, 0}, {980, 138}, {0, 150.0f * r + 69});
        auto* bg = row->AddComponent<Image>();
        // The last row is set apart by a warm tint, and its cells below are larger and bold.
        bg->SetColor(r == 5 ? Color{1, 0.9f, 0.8f, 1} : Color{1, 1, 1, 1});
        bg->SetCornerRadius(22);
        auto* item = row->AddComponent<UI::Scoreboard::ScoreboardItem>();
        item->highlightImage = Highlight(row);
        auto* cap = UI::PlacedLabel(row, "Caption", "", 36, {0.55f, 0.20f, 0.12f, 1}, {1, 0.5f},
                                    {260, 120}, {captionX, 0});
        cap->SetBold(true);
        cap->SetWrap(true);
        item->caption = cap;
        for (int j = 0; j < 2; ++j) {
            auto* cell = UI::PlacedLabel(row, "Cell " + std::to_string(j + 1), "", r == 5 ? 46 : 38,
                                         Palette::Ink, {1, 0.5f}, {colW - 10, 120}, {colX(j), 0});
            if (r == 5) cell->SetBold(true);
            item->answers.push_back(cell);
        }
        // Links the rows into a chain from top to bottom. The last row gets no successor here, so
        // it marks the end.
        if (prev) prev->nextItem = item;
        prev = item;
        sb->scoreboardItems.push_back(item);
    }
    auto* show = UI::MakeButton(c, "Show Result", "نتیجه‌ی بازی", ButtonStyle::Primary,
                                {0.5f, 1}, {560, 140}, {0, -110});
    show->Bind(sb, "CLearBlurOrShowEndGameResult");
    // The card's parent is the whole panel. Registering the button with it lets the back key do
    // what the button does.
    UI::CloseOnBack(c->Parent(), show);
}

// The result labels go to the EndLevel manager, which fills them, while the way out goes through
// the separate exit controller.
void BuildEndLevel(Object* canvas, Manager::Game::EndLevel* end,
                   Manager::Game::ExitFromSorAti* exit) {
    Object* c = EndCard(canvas, 1120);
    // Placed under the result card, so it is inactive for as long as the end panel is hidden.
    c->AddChild("Exit Room")->AddComponent<Manager::Game::ExitRoom>();
    auto* thumb = UI::Picture(c, "Thumb", "icon_trophy", {0.5f, 0}, {220, 220}, {0, 170});
    thumb->SetColor(Palette::Gold);
    end->thumb = thumb;
    auto* rank =
        UI::PlacedLabel(c, "Rank", "", 64, Palette::Secondary, {0.5f, 0}, {860, 130}, {0, 400});
    rank->SetBold(true);
    rank->SetWrap(true);
    end->rank = rank;
    ResultBoxes(
        c, end, 640,
        {.height = 220, .captionSize = 40, .coinIconX = -100, .valueSize = 76, .valueY = 140});
    auto* back = UI::MakeButton(c, "Back", "برگشت به منو", ButtonStyle::Primary, {0.5f, 1},
                                {600, 150}, {0, -120});
    back->Bind(exit, "ExitRequest");
    UI::CloseOnBack(c->Parent(), back);
}

// The in-match menu. Resume closes the panel by the same name the menu button opened it with, and
// leaving goes through the mode's exit message box instead of quitting at once.
void BuildPopups(Object* canvas, Manager::Game::SpeedModeManager* mode, SceneActions* actions) {
    auto* panel = FullPanel(canvas, "PopUp Menu");
    Dim(panel);
    auto* card = UI::Card(panel, "Card", {0.5f, 0.5f}, {900, 660}, {0, 0}, Palette::Card, 56);
    Object* c = &card->gameObject();
    c->AddComponent<UI::PopIn>();
    UI::PlacedLabel(c, "Message", "منوی بازی", 56, Palette::Ink, {0.5f, 0}, {820, 120}, {0, 110})
        ->SetBold(true);
    auto* resume = UI::MakeButton(c, "Resume", "ادامه‌ی بازی", ButtonStyle::Primary,
                                  {0.5f, 0}, {600, 140}, {0, 300});
    resume->Bind(actions, "Close", std::string("PopUp Menu"));
    UI::CloseOnBack(panel, resume);
    auto* leave = UI::MakeButton(c, "Leave", "خروج از بازی", ButtonStyle::Danger, {0.5f, 0},
                                 {600, 140}, {0, 470});
    leave->Bind(mode, "ShowExitMessageBox");
}

// Must run after all panels are built: the paths below are looked up once, and the pointers are
// kept by the state callbacks.
void AddAnimations(Object* managers, Object* canvas) {
    auto* animator = managers->AddComponent<Animator>();
    auto* ctl = managers->AddComponent<Manager::Game::SpeedModeAnimationController_DS>();
    ctl->animator = animator;
    Object* game = canvas->Find("Panel Game");
    Object* scores = canvas->Find("Panel Scores/Card");
    Object* end = canvas->Find("Panel End Level/Card");
    // State names are the link to the controller, so they must stay as they are spelled there. The
    // callbacks copy the pointers because they run long after this function has returned.
    animator->AddState("Enter", [=](Object&) { FadeIn(game, 0, 0.5); });
    animator->AddState("Exit", [=](Object&) { Pop(scores); });
    animator->AddState("End_Level", [=](Object&) { Pop(end); });

    // The theme: a warm veil over the background while the round runs.
    auto* veil = canvas->Find("Theme");
    auto* themeAnimator = veil->AddComponent<Animator>();
    auto* theme = managers->AddComponent<Manager::Game::SpeedModeTheme>();
    theme->animator = themeAnimator;
    themeAnimator->AddState("New Canvas", [](Object& o) {
        o.SetActive(true);
        FadeIn(&o, 0, 0.8);
    });
    themeAnimator->AddState("New Canvas Out", [](Object& o) {
        // Going out lowers the veil to 0.35 instead of 0, so a faint tint stays on the background.
        if (auto* cg = o.GetComponent<CanvasGroup>()) cg->SetAlpha(0.35f);
    });
}

}  // namespace

// Builds in dependency order: the veil first so that it lies behind the panels, then the managers
// the panel builders write into, then the panels, and last whatever finds those panels by name.
void BuildSpeed(Scene& s) {
    auto* canvas = MatchCanvas(s);
    auto* veil = FullPanel(canvas, "Theme");
    auto* veilImg = veil->AddComponent<Image>();
    veilImg->SetColor({0.95f, 0.55f, 0.25f, 0.22f});
    // The veil covers the full canvas, so it must let taps through.
    veilImg->SetRaycastTarget(false);
    veil->AddComponent<CanvasGroup>()->SetAlpha(0);

    auto* managers = Managers(canvas);
    auto* actions = managers->GetComponent<SceneActions>();
    auto* mode = managers->AddComponent<Manager::Game::SpeedModeManager>();
    auto* find = managers->AddComponent<Manager::Game::FindOpponent>();
    // The mode reaches its helpers through these pointers, so they are set before any panel is
    // built on them.
    mode->findOpponent = find;
    auto* sb = managers->AddComponent<Manager::Game::ScoreboardManager>();
    mode->scoreboardManager = sb;
    auto* end = managers->AddComponent<Manager::Game::EndLevel>();
    mode->endLevel = end;
    // Not handed to the mode: in this scene only the result card's Back button uses it.
    auto* exit = managers->AddComponent<Manager::Game::ExitFromSorAti>();

    BuildGame(canvas, mode, managers);
    BuildFind(canvas, find, 2, "دنبال حریف می‌گردیم…",
              "هر کی زودتر همه رو درست بنویسه می‌بره");
    BuildScores(canvas, sb);
    BuildEndLevel(canvas, end, exit);
    BuildPopups(canvas, mode, actions);
    AddAnimations(managers, canvas);

    auto* panels = canvas->AddComponent<Tools::PanelManager>();
    const char* names[] = {"Panel Find", "Panel Game", "Panel Scores", "Panel End Level",
                           "PopUp Menu"};
    // One string serves as the panel's key and as the object name to find, so a renamed panel has
    // to be renamed here too.
    for (const char* n : names) panels->panels.push_back({n, canvas->Find(n), false, {}, {}});
    for (const char* n : names)
        if (std::string(n) != "Panel Find") canvas->Find(n)->SetActive(false);
    // The loop above hid the game panel with the rest. It is switched on again and waits beneath
    // the search panel.
    canvas->Find("Panel Game")->SetActive(true);
    // Each call moves a panel to the end of the drawing order, so the order of this list counts:
    // the menu comes last and ends up on top, while the veil and the game panel stay below.
    for (const char* n : {"Panel Find", "Panel Scores", "Panel End Level", "PopUp Menu"})
        canvas->Find(n)->SetAsLastSibling();

    BuildMessageBoxes(s);
}

}  // namespace scenes

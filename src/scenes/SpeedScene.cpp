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
using namespace kit;

namespace {

// The same red-brown is written out again, fully opaque, for the dial's hand and the score
// captions, so a new tint has to be changed in three places.
constexpr Color kHeader{0.55f, 0.20f, 0.12f, 0.92f};

// Splits its parts between two owners: what the player sees goes under the panel, while the clock
// component goes on managers beside the mode. The SceneActions component must already be on
// managers, because the menu button is bound to it here.
void BuildGame(Object* canvas, Manager::Game::SpeedModeManager* mode, Object* managers) {
    auto* panel = FullPanel(canvas, "Panel Game");
    panel->AddComponent<CanvasGroup>();
    auto* actions = managers->GetComponent<SceneActions>();

    // Header: the player on the right, the opponent on the left, the dial between.
    Object* h = Header(panel, 200, kHeader);
    // The push order is the seat order: index 0 is the badge near the right edge, index 1 the one
    // 920 units in from that edge. BuildScores fills the scoreboard's list in the same order.
    mode->userDetails.push_back(Badge(h, "Seat 1", {1, 0.5f}, {-160, 0}, false));
    mode->userDetails.push_back(Badge(h, "Seat 2", {1, 0.5f}, {-920, 0}, false));
    auto* dial = ClockRing(h, {0.5f, 0.5f}, 176, {0, 0});
    auto* hand = dial->AddChild("Arrow");
    hand->Place({0.5f, 0.5f}, {104, 104}, {0, 0});
    auto* handImg = hand->AddComponent<Image>();
    handImg->SetPicture(UI::Sprite("icon_arrow_up"));
    handImg->SetColor({0.55f, 0.20f, 0.12f, 1});
    handImg->SetRaycastTarget(false);
    auto* clock = managers->AddComponent<Manager::Game::ClockTimerSpeedMode>();
    clock->arrow = hand;

    // The answer fields come before the keyboard because KeyboardPanel takes their manager as an
    // argument. The arrow buttons are made early for the same reason, and the down arrow is also
    // handed to PhysicalKeys.
    auto* im =
        BuildAnswers<Manager::Game::Input::SpeedModeInputsManager, UI::Input::InputSpeedMode>(panel,
                                                                                              mode);

    // The action bar above the keyboard.
    auto* bar = ActionBar(panel, 110, 1255);
    HintButton(bar, mode, SerializedData::GameMode::Speed, {320, 96}, -190);
    const Arrows arrows = ArrowButtons(bar, {130, 96}, 360, 220);
    auto* menu = IconButton(bar, "Menu Button", "icon_settings", ButtonStyle::Secondary, {0, 0.5f},
                            {110, 96}, {80, 0});
    // The text must equal the name BuildPopups gives its card and the entry in the Panels lists;
    // the compiler cannot catch a mismatch.
    menu->Bind(actions, "Open", std::string("PopUp Menu"));

    // The factory lets the shared keyboard code create this mode's own key handler without knowing
    // its type.
    KeyboardPanel(panel, managers, im, arrows, [](Object* o) -> UI::Input::InputKeyboard* {
        return o->AddComponent<UI::Input::InputKeyboardSpeedMode>();
    });
    PhysicalKeys(panel, arrows.down);
}

void BuildScores(Object* canvas, Manager::Game::ScoreboardManager* sb) {
    Object* c = ScoresCard(canvas, {1020, 1560}, 80);
    const float captionX = -150, colW = 330;
    // Columns run leftwards from the caption. With these numbers seat 0 is centred at -150 - 150 -
    // 165 = -465 and seat 1 at -795, so they cover -300 to -630 and -630 to -960, inside the
    // 1020-wide card. Changing colW moves the badges and the cells together.
    auto colX = [&](int j) { return captionX - 150 - colW / 2 - colW * static_cast<float>(j); };
    for (int j = 0; j < 2; ++j) {
        auto* d = Badge(c, "Seat " + std::to_string(j + 1), {1, 0}, {colX(j), 250}, true);
        sb->userDetails.push_back(d);
    }
    auto* rows = c->AddChild("Rows");
    // The y is a centre: the block is 900 high, so 360 + 450 puts its top edge at 360, below the
    // badges.
    rows->Place({0.5f, 0}, {980, 6 * 150.0f}, {0, 360 + 450});
    const ScoreRowLook look{.total = {1, 0.9f, 0.8f, 1},
                            .captionColor = {0.55f, 0.20f, 0.12f, 1},
                            .captionX = captionX,
                            .cellBox = {colW - 10, 120}};
    // Each row takes a 150 step and is 138 high, which leaves a gap of 12. Row 5 is centred at 819
    // and ends at 888, within the block's 900. Only that last row passes true to ScoreRow.
    for (int r = 0; r < 6; ++r) {
        auto* row = rows->AddChild("Row " + std::to_string(r));
        row->Place({0.5f, 0}, {980, 138}, {0, 150.0f * r + 69});
        ScoreRow(row, sb, r == 5, 2, look, colX);
    }
    // The handler is named by text, so its odd capitals must stay in step with the name the
    // scoreboard answers to.
    FootButton(c, "Show Result", "نتیجه‌ی بازی", ButtonStyle::Primary, {560, 140},
               {0, -110}, sb, "CLearBlurOrShowEndGameResult", c->Parent());
}

void BuildEndLevel(Object* canvas, Manager::Game::EndLevel* end,
                   Manager::Game::ExitFromSorAti* exit) {
    Object* c = EndCard(canvas, 1120);
    c->AddChild("Exit Room")->AddComponent<Manager::Game::ExitRoom>();
    EndThumb(c, end, "icon_trophy", 220, 170);
    EndRank(c, end, 64, Palette::Secondary, {860, 130}, 400)->SetWrap(true);
    ResultBoxes(
        c, end, 640,
        {.height = 220, .captionSize = 40, .coinIconX = -100, .valueSize = 76, .valueY = 140});
    BackButton(c, exit, "ExitRequest", ButtonStyle::Primary, {600, 150}, {0, -120}, c->Parent());
}

void BuildPopups(Object* canvas, Manager::Game::SpeedModeManager* mode, SceneActions* actions) {
    Object* c = PopupCard(canvas, "PopUp Menu", 660);
    UI::PlacedLabel(c, "Message", "منوی بازی", 56, Palette::Ink, {0.5f, 0}, {820, 120}, {0, 110})
        ->SetBold(true);
    ResumeAndLeave(c, actions, mode, 300, 470);
}

// Finds its targets by path, so it has to run after the panels are built, and renaming a panel or
// its Card breaks the lookup. The states capture the found pointers and ignore the object they are
// called with.
void AddAnimations(Object* managers, Object* canvas) {
    auto* animator = Animations<Manager::Game::SpeedModeAnimationController_DS>(managers);
    Object* game = canvas->Find("Panel Game");
    Object* scores = canvas->Find("Panel Scores/Card");
    Object* end = canvas->Find("Panel End Level/Card");
    animator->AddState("Enter", [=](Object&) { FadeIn(game, 0, 0.5); });
    animator->AddState("Exit", [=](Object&) { Pop(scores); });
    animator->AddState("End_Level", [=](Object&) { Pop(end); });

    // The theme: a warm veil over the background while the round runs.
    auto* veil = canvas->Find("Theme");
    // The veil has an animator of its own, apart from the one that drives the panels, and its
    // states act on the object passed in.
    auto* themeAnimator = veil->AddComponent<Animator>();
    auto* theme = managers->AddComponent<Manager::Game::SpeedModeTheme>();
    theme->animator = themeAnimator;
    themeAnimator->AddState("New Canvas", [](Object& o) {
        o.SetActive(true);
        FadeIn(&o, 0, 0.8);
    });
    themeAnimator->AddState("New Canvas Out", [](Object& o) {
        // Leaves the veil active and faint instead of hiding it.
        if (auto* cg = o.GetComponent<CanvasGroup>()) cg->SetAlpha(0.35f);
    });
}

}  // namespace

// Managers are added first because the builders store pointers to them and push their views into
// their lists. Animations and the panel registry follow, since both refer by name to objects the
// builders create.
void BuildSpeed(Scene& s) {
    constexpr Color kVeil{0.95f, 0.55f, 0.25f, 0.22f};
    const MatchRoots m = StartMatch(s, &kVeil);
    // Starts the veil invisible until its first state fades it in. The group has to exist, because
    // the fade-out state does nothing when it finds none.
    m.veil->AddComponent<CanvasGroup>()->SetAlpha(0);
    auto* mode = m.Add<Manager::Game::SpeedModeManager>();
    auto* find = m.AddFind(mode);
    auto* sb = m.AddScoreboard(mode);
    auto* end = m.AddEnd(mode);
    auto* exit = m.Add<Manager::Game::ExitFromSorAti>();

    BuildGame(m.canvas, mode, m.managers);
    BuildFind(m.canvas, find, 2, "دنبال حریف می‌گردیم…",
              "هر کی زودتر همه رو درست بنویسه می‌بره");
    BuildScores(m.canvas, sb);
    BuildEndLevel(m.canvas, end, exit);
    BuildPopups(m.canvas, mode, m.actions);
    AddAnimations(m.managers, m.canvas);

    Panels(m.canvas, {"Panel Find", "Panel Game", "Panel Scores", "Panel End Level", "PopUp Menu"},
           {"Panel Scores", "Panel End Level", "PopUp Menu"},
           {"Panel Find", "Panel Scores", "Panel End Level", "PopUp Menu"});
    BuildMessageBoxes(s);
}

}  // namespace scenes

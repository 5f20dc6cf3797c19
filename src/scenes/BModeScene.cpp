// The mode-B scene "BMode": the waiting screen for one, the answer screen with five
// self-checking fields, the three-digit clock, a backspace, the keyboard skins, and
// the end card that turns from the score page to the right words.
#include "engine/Animator.h"
#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/Object.h"
#include "game/EndLevel.h"
#include "game/ExitRoom.h"
#include "game/FindOpponent.h"
#include "game/ScoreboardItem.h"
#include "game/modeB/BModeEndLevel.h"
#include "game/modeB/BModeManager.h"
#include "game/modeB/ClockTimerBMode.h"
#include "game/modeB/InputBMode.h"
#include "input/KeyboardManager.h"
#include "input/PhysicalKeys.h"
#include "scenes/MatchSceneKit.h"
#include "scenes/Scenes.h"
#include "ui/BackKey.h"
#include "ui/PanelManager.h"

namespace scenes {
using namespace kit;

namespace {

constexpr Color kHeader{0.10f, 0.32f, 0.36f, 0.92f};
constexpr Color kTeal{0.10f, 0.42f, 0.46f, 1};

void BuildGame(Object* canvas, Manager::Game::BModeManager* mode, Object* managers) {
    auto* panel = FullPanel(canvas, "Panel Game");
    panel->AddComponent<CanvasGroup>();

    Object* h = Header(panel, 200, kHeader);
    mode->userDetails.push_back(Badge(h, "Seat 1", {1, 0.5f}, {-160, 0}, false));
    auto* clockObj = ClockRing(h, {0.5f, 0.5f}, 176, {0, 0});
    auto* clock = managers->AddComponent<Manager::Game::ClockTimerBMode>();
    // Three digits, 38 units apart about the ring's centre, go to time0, time1 and time2 in the
    // order ClockDigits returns them. The timer itself sits on the managers object, not on the
    // ring.
    const auto digits = ClockDigits(clockObj, {-38, 0, 38}, {42, 72}, 54, "0");
    clock->time0 = digits[0];
    clock->time1 = digits[1];
    clock->time2 = digits[2];

    auto* im =
        BuildAnswers<Manager::Game::Input::BModeInputsManager, UI::Input::InputBMode>(panel, mode);

    auto* bar = ActionBar(panel, 110, 1255);
    auto* backspace = IconButton(bar, "Backspace", "icon_backspace", ButtonStyle::Primary,
                                 {1, 0.5f}, {170, 96}, {-120, 0});
    // The handler is given by name as a string, so a rename in the input manager has to be
    // repeated here.
    backspace->Bind(im, "BackSpace");
    const Arrows arrows = ArrowButtons(bar, {130, 96}, 230, 90);

    // The lambda chooses the key component for this mode. Its return type is spelled out so that
    // the kit receives the base pointer, not the derived one.
    KeyboardPanel(panel, managers, im, arrows, [](Object* o) -> UI::Input::InputKeyboard* {
        return o->AddComponent<UI::Input::InputKeyboardBMode>();
    });
    // Comes last because it takes the down arrow and the backspace button built above.
    PhysicalKeys(panel, arrows.down, backspace);
}

// One row of a page: the caption on the right, one or two texts beside it.
Object* PageRow(Object* page, int r, float top) {
    auto* row = page->AddChild("Row " + std::to_string(r));
    // Place takes the row's centre, hence the 59, half of the height 118. With top 690, row 2 is
    // centred at 690 + 260 + 59 = 1009 and spans 950 to 1068; row 3 starts at 1080, leaving a gap
    // of 12.
    row->Place({0.5f, 0}, {840, 118}, {0, top + 130.0f * r + 59});
    auto* bg = row->AddComponent<Image>();
    bg->SetColor({1, 1, 1, 1});
    bg->SetCornerRadius(22);
    return row;
}

// Builds both pages on one card and hands their empty labels to the end-level components, which
// need them to show the results. The turn states in AddAnimations look the pages up on the card as
// "Score Page" and "Answers Page", so those names must stay.
void BuildEndLevel(Object* canvas, Manager::Game::EndLevel* end, Manager::Game::BModeEndLevel* bEnd,
                   SceneActions* actions) {
    Object* c = EndCard(canvas, 1500);
    c->AddChild("Exit Room")->AddComponent<Manager::Game::ExitRoom>();

    // Score page.
    auto* score = FullPanel(c, "Score Page");
    EndThumb(score, end, "icon_star", 170, 140);
    EndRank(score, end, 58, kTeal, {860, 110}, 300);
    ResultBoxes(score, end, 480, {.captionY = 42, .coinIconX = -100});
    UI::PlacedLabel(score, "Yours", "جواب‌های تو", 40, Palette::SoftInk, {0.5f, 0},
                    {840, 70}, {0, 640});
    for (int r = 0; r < kSpeedFields; ++r) {
        auto* row = PageRow(score, r, 690);
        auto* item = row->AddComponent<UI::Scoreboard::ScoreboardItem>();
        auto* cap = UI::PlacedLabel(row, "Cell 1", "", 36, kTeal, {1, 0.5f}, {300, 110}, {-170, 0});
        cap->SetBold(true);
        auto* ans =
            UI::PlacedLabel(row, "Cell 2", "", 44, Palette::Ink, {0, 0.5f}, {480, 110}, {260, 0});
        // Caption first, then the player's answer; the rows join bEnd->items in field order, so
        // index r is the field.
        item->answers = {cap, ans};
        bEnd->items.push_back(item);
    }
    auto* toWords = UI::MakeButton(score, "Right Words", "جواب‌های درست",
                                   ButtonStyle::Secondary, {0.5f, 1}, {420, 130}, {220, -90});
    // One button carries two handlers. Keep SetAnswers bound ahead of ChangeToAnswers, as the
    // words page is meant to be filled when it shows.
    toWords->Bind(bEnd, "SetAnswers");
    toWords->Bind(bEnd, "ChangeToAnswers");
    BackButton(score, actions, "BackToMenu", ButtonStyle::Primary, {420, 130}, {-220, -90}, score);

    // Right-words page, filled the first time it shows.
    auto* words = FullPanel(c, "Answers Page");
    UI::PlacedLabel(words, "Title", "جواب‌های درست", 60, Palette::Ink, {0.5f, 0},
                    {860, 110}, {0, 130})
        ->SetBold(true);
    auto* page = words->AddComponent<Manager::Game::BModeAnswers>();
    for (int r = 0; r < kSpeedFields; ++r) {
        auto* row = PageRow(words, r, 240);
        // These rows hold two lines of text, so the size and position from PageRow are replaced:
        // height 170, one row every 190. Row 2 is centred at 240 + 380 + 85 = 705 and spans 620 to
        // 790, with row 3 starting at 810.
        row->SetSize({840, 170});
        row->SetAnchoredPosition({0, 240 + 190.0f * r + 85});
        auto* cap =
            UI::PlacedLabel(row, "Caption", "", 36, kTeal, {1, 0.5f}, {300, 110}, {-170, -26});
        cap->SetBold(true);
        auto* right = UI::PlacedLabel(row, "Word", "", 50, Palette::Primary, {0, 0.5f}, {480, 90},
                                      {260, -26});
        right->SetBold(true);
        auto* mine = UI::PlacedLabel(row, "Yours", "", 32, Palette::SoftInk, {0, 0.5f}, {480, 60},
                                     {260, 50});
        // The same caption label goes into both question lists, while the answers differ: page
        // gets the label for the right word, bEnd the smaller one below it for the player's own.
        // All four lists grow together, so one index means one field throughout.
        page->questions.push_back(cap);
        page->answers.push_back(right);
        bEnd->questions.push_back(cap);
        bEnd->answers.push_back(mine);
    }
    FootButton(words, "Back To Score", "برگشت", ButtonStyle::Primary, {420, 130}, {0, -90}, bEnd,
               "ChangeToScore", words);
    // The card starts on the score page; a turn expects one page shown and the other hidden.
    words->SetActive(false);
}

// Finds its objects by path, so it must run after BuildGame and BuildEndLevel have made them.
void AddAnimations(Object* managers, Object* canvas, Manager::Game::BModeEndLevel* bEnd) {
    auto* animator = Animations<Manager::Game::BModeAnimations>(managers);
    Object* game = canvas->Find("Panel Game");
    Object* keyboard = canvas->Find("Panel Game/Keyboard");
    animator->AddState("Enter Lvl 2nd Canvas", [=](Object&) { FadeIn(game, 0, 0.5); });
    animator->AddState("keyboard out", [=](Object&) {
        // The start is read when the state plays, not when the scene is built, so the slide begins
        // wherever the keyboard then is and ends 600 units further along y.
        const Vec2 at = keyboard->AnchoredPosition();
        Slide(keyboard, at, {at.x, at.y + 600}, 0.5);
    });

    Object* card = canvas->Find("Panel End Level/Card");
    auto* endAnimator = card->AddComponent<Animator>();
    bEnd->animator = endAnimator;
    // Sets full scale at once, which also undoes the squeezed width a broken-off turn may leave.
    endAnimator->AddState("Enter", [](Object& o) { o.SetLocalScale({1, 1}); });
    endAnimator->AddState("Exit", [](Object& o) { Pop(&o); });
    // The card turns about its upright axis; the other page shows from the half-way.
    auto turn = [](Object& o, const char* show, const char* hide) {
        auto* e = Engine::Current();
        Object* to = o.Find(show);
        Object* from = o.Find(hide);
        // Without a running engine there are no tweens, so the pages swap at once.
        if (!e) {
            from->SetActive(false);
            to->SetActive(true);
            return;
        }
        TweenSpec t;
        t.target = &o;
        t.owner = &o;
        t.duration = 0.5;
        t.set = [&o, to, from](float v) {
            const bool second = v >= 0.5f;
            // The swap happens in the first step at or past half-way, when the card is at its
            // narrowest. The ActiveSelf test keeps later steps from repeating it.
            if (second && !to->ActiveSelf()) {
                from->SetActive(false);
                to->SetActive(true);
            }
            // Width shrinks to nothing and grows back: v = 0.25 gives 0.5, v = 0.5 gives 0, v =
            // 0.75 gives 0.5 and v = 1 gives 1. Height stays at 1.
            o.SetLocalScale({second ? (v - 0.5f) * 2 : 1 - v * 2, 1});
        };
        t.onComplete = [&o] { o.SetLocalScale({1, 1}); };
        // Ends a turn still under way, or two tweens would fight over the card's scale. If that
        // turn had not reached half-way, the turn back finds its page already active and swaps
        // nothing.
        e->GetTweens().Kill(&o);
        e->GetTweens().Start(std::move(t));
    };
    // State names are matched as written: "turn1" has no space, "turn 2" has one.
    endAnimator->AddState("turn1", [turn](Object& o) { turn(o, "Answers Page", "Score Page"); });
    endAnimator->AddState("turn 2", [turn](Object& o) { turn(o, "Score Page", "Answers Page"); });
}

}  // namespace

// Creates and links the managers first, because the panel builders store labels and buttons in
// them. Animations follow the panels they look up.
void BuildBMode(Scene& s) {
    constexpr Color kVeil{0.15f, 0.65f, 0.70f, 0.18f};
    const MatchRoots m = StartMatch(s, &kVeil);
    auto* mode = m.Add<Manager::Game::BModeManager>();
    auto* find = m.AddFind(mode);
    auto* end = m.AddEnd(mode);
    auto* bEnd = m.Add<Manager::Game::BModeEndLevel>();
    mode->bModeEndLevel = bEnd;

    BuildGame(m.canvas, mode, m.managers);
    BuildFind(m.canvas, find, 1, "آماده شو…", "پنج کلمه، مسابقه با زمان، بدون راهنما");
    BuildEndLevel(m.canvas, end, bEnd, m.actions);
    AddAnimations(m.managers, m.canvas, bEnd);

    // These names must match the ones the builders give their panels, such as "Panel Game" in
    // BuildGame.
    Panels(m.canvas, {"Panel Find", "Panel Game", "Panel End Level"}, {"Panel End Level"},
           {"Panel Find", "Panel End Level"});
    BuildMessageBoxes(s);
}

}  // namespace scenes

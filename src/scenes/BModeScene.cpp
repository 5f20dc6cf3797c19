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
using namespace engine;
using UI::ButtonStyle;
namespace Palette = UI::Palette;
using namespace kit;

namespace {

constexpr Color kHeader{0.10f, 0.32f, 0.36f, 0.92f};
constexpr Color kTeal{0.10f, 0.42f, 0.46f, 1};

// Builds the answer screen under the canvas and puts its clock and keyboard manager on the shared
// managers object. It has to run before AddAnimations, which looks up "Panel Game" and "Panel
// Game/Keyboard" by path.
void BuildGame(Object* canvas, Manager::Game::BModeManager* mode, Object* managers) {
    auto* panel = FullPanel(canvas, "Panel Game");
    panel->AddComponent<CanvasGroup>();

    auto* header = UI::Card(panel, "Header", {0.5f, 0}, {1080, 200}, {0, 100}, kHeader, 0);
    Object* h = &header->gameObject();
    mode->userDetails.push_back(Badge(h, "Seat 1", {1, 0.5f}, {-160, 0}, false));
    auto* clockObj = h->AddChild("Clock");
    clockObj->Place({0.5f, 0.5f}, {176, 176}, {0, 0});
    clockObj->AddComponent<Image>()->SetPicture(UI::Sprite("timer_ring"));
    auto* clock = managers->AddComponent<Manager::Game::ClockTimerBMode>();
    const auto digits = ClockDigits(clockObj, {-38, 0, 38}, {42, 72}, 54, "0");
    clock->time0 = digits[0];
    clock->time1 = digits[1];
    clock->time2 = digits[2];

    // The inputs manager comes first because the backspace button and the keyboards below are both
    // bound to it.
    auto* im =
        BuildAnswers<Manager::Game::Input::BModeInputsManager, UI::Input::InputBMode>(panel, mode);

    auto* bar = panel->AddChild("Actions");
    // Positions are centres measured from the anchor, so 1255 is the bar's top edge and 55 is half
    // its height of 110: it spans 1255 to 1365.
    bar->Place({0.5f, 0}, {1080, 110}, {0, 1255 + 55});
    auto* backspace = IconButton(bar, "Backspace", "icon_backspace", ButtonStyle::Primary,
                                 {1, 0.5f}, {170, 96}, {-120, 0});
    backspace->Bind(im, "BackSpace");
    auto* down = IconButton(bar, "Down", "icon_arrow_down", ButtonStyle::Secondary, {0, 0.5f},
                            {130, 96}, {230, 0});
    auto* up = IconButton(bar, "Up", "icon_arrow_up", ButtonStyle::Secondary, {0, 0.5f}, {130, 96},
                          {90, 0});

    auto* kbArea = panel->AddChild("Keyboard");
    // Anchored to the bottom edge: a centre 265 above it, with a height of 530, leaves the
    // keyboard flush with the screen's foot.
    kbArea->Place({0.5f, 1}, {1080, 530}, {0, -265});
    auto* km = managers->AddComponent<Manager::Game::KeyboardManager>();
    BuildKeyboards(kbArea, km, im, up, down, [](Object* o) -> UI::Input::InputKeyboard* {
        return o->AddComponent<UI::Input::InputKeyboardBMode>();
    });
    // Hardware keys are given the on-screen buttons themselves, so backspace and down must exist
    // by now.
    auto* physical = panel->AddComponent<UI::Input::PhysicalKeys>();
    physical->backspace = backspace;
    physical->next = down;
}

// One row of a page: the caption on the right, one or two texts beside it.
Object* PageRow(Object* page, int r, float top) {
    auto* row = page->AddChild("Row " + std::to_string(r));
    // Rows are 118 high at a step of 130, which leaves gaps of 12. With top 690, row 2 has its
    // centre at 690 + 260 + 59 = 1009 and spans 950 to 1068.
    row->Place({0.5f, 0}, {840, 118}, {0, top + 130.0f * r + 59});
    auto* bg = row->AddComponent<Image>();
    bg->SetColor({1, 1, 1, 1});
    bg->SetCornerRadius(22);
    return row;
}

// Builds both pages into one card. The pages must stay direct children named "Score Page" and
// "Answers Page", since the turn in AddAnimations finds them by those names. Each loop appends in
// row order, so index r means the same field in every list.
void BuildEndLevel(Object* canvas, Manager::Game::EndLevel* end, Manager::Game::BModeEndLevel* bEnd,
                   SceneActions* actions) {
    Object* c = EndCard(canvas, 1500);
    c->AddChild("Exit Room")->AddComponent<Manager::Game::ExitRoom>();

    // Score page.
    auto* score = c->AddChild("Score Page");
    score->Stretch();
    auto* thumb = UI::Picture(score, "Thumb", "icon_star", {0.5f, 0}, {170, 170}, {0, 140});
    thumb->SetColor(Palette::Gold);
    end->thumb = thumb;
    auto* rank = UI::PlacedLabel(score, "Rank", "", 58, kTeal, {0.5f, 0}, {860, 110}, {0, 300});
    rank->SetBold(true);
    end->rank = rank;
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
        // The order matters: index 0 is the caption, index 1 the player's answer.
        item->answers = {cap, ans};
        bEnd->items.push_back(item);
    }
    auto* toWords = UI::MakeButton(score, "Right Words", "جواب‌های درست",
                                   ButtonStyle::Secondary, {0.5f, 1}, {420, 130}, {220, -90});
    // One press carries two actions, with SetAnswers bound ahead of the action that turns the
    // card.
    toWords->Bind(bEnd, "SetAnswers");
    toWords->Bind(bEnd, "ChangeToAnswers");
    auto* back = UI::MakeButton(score, "Back", "برگشت به منو", ButtonStyle::Primary, {0.5f, 1},
                                {420, 130}, {-220, -90});
    back->Bind(actions, "BackToMenu");
    UI::CloseOnBack(score, back);

    // Right-words page, filled the first time it shows.
    auto* words = c->AddChild("Answers Page");
    words->Stretch();
    UI::PlacedLabel(words, "Title", "جواب‌های درست", 60, Palette::Ink, {0.5f, 0},
                    {860, 110}, {0, 130})
        ->SetBold(true);
    auto* page = words->AddComponent<Manager::Game::BModeAnswers>();
    for (int r = 0; r < kSpeedFields; ++r) {
        auto* row = PageRow(words, r, 240);
        // PageRow gave a 118-high row; this page also shows the player's word, so size and
        // position are replaced. Rows are now 170 high at a step of 190: row 1 has its centre at
        // 240 + 190 + 85 = 515 and spans 430 to 600.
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
        // The caption label is shared by both owners, but their answers lists differ: the page
        // gets the label for the right word, bEnd the one for the player's own.
        page->questions.push_back(cap);
        page->answers.push_back(right);
        bEnd->questions.push_back(cap);
        bEnd->answers.push_back(mine);
    }
    auto* toScore = UI::MakeButton(words, "Back To Score", "برگشت", ButtonStyle::Primary, {0.5f, 1},
                                   {420, 130}, {0, -90});
    toScore->Bind(bEnd, "ChangeToScore");
    UI::CloseOnBack(words, toScore);
    // The score page shows first; the turn switches this one on at its half-way point.
    words->SetActive(false);
}

// Finds the panels by path, so BuildGame and BuildEndLevel must have run. The match states go on
// the managers' animator, while the end card gets one of its own, handed to bEnd.
void AddAnimations(Object* managers, Object* canvas, Manager::Game::BModeEndLevel* bEnd) {
    auto* animator = managers->AddComponent<Animator>();
    auto* ctl = managers->AddComponent<Manager::Game::BModeAnimations>();
    ctl->animator = animator;
    Object* game = canvas->Find("Panel Game");
    Object* keyboard = canvas->Find("Panel Game/Keyboard");
    animator->AddState("Enter Lvl 2nd Canvas", [=](Object&) { FadeIn(game, 0, 0.5); });
    animator->AddState("keyboard out", [=](Object&) {
        // The position is read when the state plays, not when it is built. The move of 600 exceeds
        // the keyboard's height of 530: from -265 the centre goes to 335 below the edge, so the
        // top ends 70 out of sight.
        const Vec2 at = keyboard->AnchoredPosition();
        Slide(keyboard, at, {at.x, at.y + 600}, 0.5);
    });

    Object* card = canvas->Find("Panel End Level/Card");
    auto* endAnimator = card->AddComponent<Animator>();
    bEnd->animator = endAnimator;
    endAnimator->AddState("Enter", [](Object& o) { o.SetLocalScale({1, 1}); });
    endAnimator->AddState("Exit", [](Object& o) { Pop(&o); });
    // The card turns about its upright axis; the other page shows from the half-way.
    auto turn = [](Object& o, const char* show, const char* hide) {
        // With no engine running there is nothing to drive a tween, so the pages swap at once.
        auto* e = Engine::Current();
        Object* to = o.Find(show);
        Object* from = o.Find(hide);
        if (!e) {
            from->SetActive(false);
            to->SetActive(true);
            return;
        }
        TweenSpec t;
        t.target = &o;
        t.owner = &o;
        t.duration = 0.5;
        // The width shrinks to nothing, then grows back: v = 0.25 gives 0.5, v = 0.5 gives 0 and
        // swaps the pages unseen, v = 0.75 gives 0.5 again.
        t.set = [&o, to, from](float v) {
            const bool second = v >= 0.5f;
            // The check on the incoming page makes the swap happen once, although this runs on
            // each later step too.
            if (second && !to->ActiveSelf()) {
                from->SetActive(false);
                to->SetActive(true);
            }
            o.SetLocalScale({second ? (v - 0.5f) * 2 : 1 - v * 2, 1});
        };
        t.onComplete = [&o] { o.SetLocalScale({1, 1}); };
        // A turn still running on this card is dropped first; otherwise two tweens would write its
        // scale against each other.
        e->GetTweens().Kill(&o);
        e->GetTweens().Start(std::move(t));
    };
    // States are keyed by these exact strings, and the spacing in "turn1" and "turn 2" differs, so
    // keep both as they are.
    endAnimator->AddState("turn1", [turn](Object& o) { turn(o, "Answers Page", "Score Page"); });
    endAnimator->AddState("turn 2", [turn](Object& o) { turn(o, "Score Page", "Answers Page"); });
}

}  // namespace

// Managers come first because the build steps store widgets in them; animations and panel
// registration come last because they look up finished panels by name.
void BuildBMode(Scene& s) {
    auto* canvas = MatchCanvas(s);
    auto* veil = FullPanel(canvas, "Theme");
    auto* veilImg = veil->AddComponent<Image>();
    veilImg->SetColor({0.15f, 0.65f, 0.70f, 0.18f});
    // The tint covers the whole screen, so it must let taps through to what lies beneath it.
    veilImg->SetRaycastTarget(false);

    auto* managers = Managers(canvas);
    auto* actions = managers->GetComponent<SceneActions>();
    auto* mode = managers->AddComponent<Manager::Game::BModeManager>();
    auto* find = managers->AddComponent<Manager::Game::FindOpponent>();
    mode->findOpponent = find;
    auto* end = managers->AddComponent<Manager::Game::EndLevel>();
    mode->endLevel = end;
    auto* bEnd = managers->AddComponent<Manager::Game::BModeEndLevel>();
    mode->bModeEndLevel = bEnd;

    BuildGame(canvas, mode, managers);
    BuildFind(canvas, find, 1, "آماده شو…", "پنج کلمه، مسابقه با زمان، بدون راهنما");
    BuildEndLevel(canvas, end, bEnd, actions);
    AddAnimations(managers, canvas, bEnd);

    auto* panels = canvas->AddComponent<Tools::PanelManager>();
    const char* names[] = {"Panel Find", "Panel Game", "Panel End Level"};
    for (const char* n : names) panels->panels.push_back({n, canvas->Find(n), false, {}, {}});
    // The waiting and answer screens both stay active; the first simply lies over the second.
    canvas->Find("Panel End Level")->SetActive(false);
    // Each call moves its panel to the top, so the order here leaves the end panel above the
    // waiting screen, and both above the game.
    for (const char* n : {"Panel Find", "Panel End Level"}) canvas->Find(n)->SetAsLastSibling();

    BuildMessageBoxes(s);
}

}  // namespace scenes

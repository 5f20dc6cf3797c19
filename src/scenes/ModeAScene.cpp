// The mode-A scene "AMode": the two-seat waiting screen, the table of numbered word
// cards with the selection keyboard below it, the right-pair labels, the two-digit
// clock and the end panel with its score page and its page of pairs.
#include <string>

#include "account/ProfileUI.h"
#include "engine/Animator.h"
#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/Object.h"
#include "engine/Tweening.h"
#include "game/EndLevel.h"
#include "game/FindOpponent.h"
#include "game/Seats.h"
#include "game/modeA/AModeEndLevel.h"
#include "game/modeA/AModeInputsManager.h"
#include "game/modeA/AModeManager.h"
#include "game/modeA/ClockTimerAMode.h"
#include "game/modeA/CorrectAnswerSetterAMode.h"
#include "game/modeA/InputAMode.h"
#include "game/modeA/InputKeyboardAMode.h"
#include "input/GameUi.h"
#include "input/KeyInput.h"
#include "input/KeyboardManager.h"
#include "scenes/MatchSceneKit.h"
#include "scenes/Scenes.h"
#include "ui/BackKey.h"
#include "ui/Kit.h"
#include "ui/PanelManager.h"
#include "ui/PreMatchLoadingAvatar.h"

namespace scenes {
using namespace kit;

namespace {

// Builds the whole mode A match scene in code. BuildAMode creates the logic components first, then
// passes them to helpers that build the visible parts and store pointers to those parts in the
// components. The table's cards, each keyboard skin's keys and the inputs manager's list share one
// index, so tapping key k sends k, the position of card k in that list. Animation targets and
// panels are looked up by name, so they have to exist before AddAnimations and Panels run.
constexpr int kCards = 10;
// Half of kCards, one label for each pair the table can hold. The two constants have to change
// together.
constexpr int kLabels = 5;
// Fewer lines than pairs, because the end page has no room for five: a fifth line would be centred
// at 330 + 180 * 4 = 1050 and run into the foot button, whose top edge is at 1240 - 130 - 70 =
// 1040.
constexpr int kEndLines = 3;
constexpr Color kHeader{0.20f, 0.16f, 0.36f, 0.92f};
constexpr Color kNumber{0.36f, 0.28f, 0.62f, 1};

// Adds a tint that fills the card and starts inactive, so showing or hiding it later only takes
// switching its object on or off. Children added afterwards are drawn over it.
Image* Overlay(Object* card, const std::string& name, Color c) {
    auto* o = card->AddChild(name);
    o->Stretch();
    auto* img = o->AddComponent<Image>();
    img->SetColor(c);
    img->SetCornerRadius(26);
    img->SetRaycastTarget(false);
    o->SetActive(false);
    return img;
}

// Lays out the waiting screen for two seats and adds a way out of the search. Cancel calls the
// same mode action as the header's Leave, so both exits ask through one message box.
void BuildFind(Object* canvas, Manager::Game::FindOpponent* find,
               Manager::Game::AModeManager* mode) {
    // Designated initialisers have to follow the order in which FindLook declares its fields.
    // Fields left out, such as titleY and speed, keep their defaults.
    FindLook look{.seatX = 220, .seatY = 900, .speedStep = 0, .versusSize = 48, .versusY = 1080};
    // With a window of 310 inside a frame of 340, the avatar keeps a border of 15 on each side,
    // against 20 in the default look.
    look.slot.frame = 340;
    look.slot.window = 310;
    look.slot.nameHeight = 80;
    look.slot.nameY = -40;
    // The kit:: qualifier is required: inside this function the plain name finds the local
    // BuildFind first, which hides the kit's version and its longer parameter list.
    auto* panel = kit::BuildFind(
        canvas, find, 2, "دنبال حریف می‌گردیم…",
        "مسابقه تا به تا: دو نفره، جفت‌ها رو زودتر پیدا کن",
        look);
    auto* cancel = UI::MakeButton(panel, "Cancel", "انصراف", ButtonStyle::Danger, {0.5f, 1},
                                  {420, 140}, {0, -220});
    cancel->Bind(mode, "ShowExitMessageBox");
}

// Fills the mode's seat list and the clock's digit texts. The badge look is initialised by
// position, so reordering the fields of BadgeLook would silently change this header.
void BuildHeader(Object* panel, Manager::Game::AModeManager* mode, Object* managers) {
    Object* h = Header(panel, 200, kHeader);
    // The player on the right, the opponent on the left, the clock between them.
    const BadgeLook seat{{200, 190}, 110, 62, 55, 30, 44, 140, 24, 30, 174, false};
    // The order of the pushes matters: entry 0 is the player and entry 1 the opponent. The
    // opponent's badge is centred 330 from the left edge, so it spans 230 to 430 and leaves 20 to
    // 190 for the Leave button. Its name shows an ellipsis to begin with, the player's is blank.
    for (int i = 0; i < 2; ++i)
        mode->userDetails.push_back(
            Badge(h, "Seat " + std::to_string(i + 1), {i == 0 ? 1.0f : 0.0f, 0.5f},
                  {i == 0 ? -130.0f : 330.0f, 0}, false, seat, i == 0 ? "" : "…"));
    auto* clockObj = ClockRing(h, {0.5f, 0.5f}, 170, {-40, 0});
    auto* clock = managers->AddComponent<Manager::Game::ClockTimerAMode>();
    // Digits read left to right: the tens on the left.
    const auto digits = ClockDigits(clockObj, {-17, 17}, {40, 76}, 58, "0");
    // time0 takes the left text and time1 the right one, following the order of the x offsets
    // given to ClockDigits. Swapping those offsets would swap the digits.
    clock->time0 = digits[0];
    clock->time1 = digits[1];
    auto* leave =
        UI::MakeButton(h, "Leave", "خروج", ButtonStyle::Danger, {0, 0.5f}, {170, 100}, {105, 0});
    leave->Bind(mode, "ShowExitMessageBox");
}

// Builds the cards as display only: they have no button, since picking is done on the keyboard
// below. Each card's parts are handed to its InputAMode, which is then listed in the inputs
// manager.
void BuildTable(Object* panel, Manager::Game::Input::AModeInputsManager* im) {
    UI::PlacedLabel(panel, "Hint", "هر کلمه رو با جفتش انتخاب کن", 42, Palette::White, {0.5f, 0},
                    {1000, 70}, {0, 250});
    auto* table = panel->AddChild("Table");
    // The position is the table's centre, written as top edge plus half the height. The table
    // therefore covers 300 to 940, and the pairs row, centred at 1010 and 110 tall, starts below
    // it at 955.
    table->Place({0.5f, 0}, {1040, 640}, {0, 300 + 320});
    for (int i = 0; i < kCards; ++i) {
        auto* card = table->AddChild("Card " + std::to_string(i));
        // Right to left, then down: card 0 is the top right one.
        const float x = i % 2 == 0 ? 262.0f : -262.0f;
        // The division has to stay in integers to give the row. Card 7 has 7 / 2 = 3, so y = 64 +
        // 384 = 448, and its odd index puts it in the left column. The last row is centred at 576
        // and ends at 633, inside the table's 640.
        const float y = 64.0f + 128.0f * static_cast<float>(i / 2);
        card->Place({0.5f, 0}, {500, 114}, {x, y});
        auto* bg = card->AddComponent<Image>();
        bg->SetColor(Palette::Card);
        bg->SetCornerRadius(26);
        bg->SetRaycastTarget(false);
        card->AddComponent<CanvasGroup>();
        auto* in = card->AddComponent<UI::Input::InputAMode>();
        // The marker of the second pick lies under the overlays, so red still shows on it.
        in->higthLightImage = Highlight(card, 5);
        in->yellowLayer = Overlay(card, "Yellow", {1.0f, 0.82f, 0.25f, 0.75f});
        in->redLayer = Overlay(card, "Red", {0.92f, 0.30f, 0.28f, 0.8f});
        in->greenLayer = Overlay(card, "Green", {0.30f, 0.78f, 0.45f, 0.8f});
        // The number badge and the word are added after the tints, so they stay readable over a
        // coloured card.
        auto* badge = UI::Card(card, "Number", {1, 0.5f}, {84, 84}, {-56, 0}, kNumber, 42);
        badge->SetRaycastTarget(false);
        auto* number = badge->gameObject().AddChild("Text");
        number->Stretch();
        in->numberText = NumberText(number, 44, Palette::White);
        in->captionText = UI::PlacedLabel(card, "Word", "", 46, Palette::Ink, {0.5f, 0.5f},
                                          {380, 100}, {-40, 0}, HAlign::Center);
        in->captionText->SetBold(true);
        in->fadeAfterCorrect = 0.55f;
        // Pushed in card order, so a card's place in this list equals the index its key sends.
        im->inputs.push_back(in);
    }
}

// Builds the row that shows the pairs found, with every label made in advance and hidden. The
// setter receives them in reading order, the first one nearest the caption.
void BuildLabels(Object* panel, Manager::Game::CorrectAnswerSetterAMode* setter) {
    auto* row = UI::Card(panel, "Pairs", {0.5f, 0}, {1040, 110}, {0, 1010}, {0, 0, 0, 0.25f}, 40);
    Object* r = &row->gameObject();
    UI::PlacedLabel(r, "Caption", "جفت‌های درست", 36, Palette::White, {1, 0.5f},
                    {240, 90}, {-135, 0}, HAlign::Right)
        ->SetBold(true);
    for (int i = 0; i < kLabels; ++i) {
        auto* o = r->AddChild("Label " + std::to_string(i));
        // Offsets run leftwards from the row's right edge. A step of 152 for a width of 142 leaves
        // gaps of 10; label 4 is centred at -340 - 608 = -948 and ends at -1019, still inside the
        // row's 1040.
        o->Place({1, 0.5f}, {142, 84}, {-340.0f - 152.0f * static_cast<float>(i), 0});
        auto* bg = o->AddComponent<Image>();
        bg->SetColor({0.30f, 0.78f, 0.45f, 1});
        bg->SetCornerRadius(30);
        auto* label = o->AddComponent<Manager::Game::CorrectAnswerAMode>();
        auto number = [&](const char* name, float x) {
            auto* t = o->AddChild(name);
            t->Place({0.5f, 0.5f}, {56, 70}, {x, 0});
            return NumberText(t, 42, Palette::White);
        };
        // The first card's number on the right, as the line reads.
        label->firstNumber = number("First", 38);
        label->secondNumber = number("Second", -38);
        auto* dash = o->AddChild("Dash");
        dash->Place({0.5f, 0.5f}, {30, 70});
        auto* d = dash->AddComponent<Text>();
        d->SetText("–");
        d->SetFontSize(40);
        d->SetColor(Palette::White);
        // Added last so that it covers the numbers and the dash. It starts as opaque white, and
        // labelToFade gives the label's component the image to fade.
        auto* flash = o->AddChild("Flash");
        flash->Stretch();
        label->labelToFade = flash->AddComponent<Image>();
        label->labelToFade->SetColor({1, 1, 1, 1});
        label->labelToFade->SetCornerRadius(30);
        label->labelToFade->SetRaycastTarget(false);
        label->speedToFade = 2.5f;
        setter->correctAnswerAModes.push_back(label);
        o->SetActive(false);
    }
}

// Builds one skin with a full set of keys. Picture names are composed from the id, so skin 30
// needs keyboard_30_panel and keyboard_30_key_up, _down and _disable.
UI::Input::InputKeyboardAMode* BuildSkin(Object* area, int id,
                                         Manager::Game::Input::AModeInputsManager* im) {
    auto* o = area->AddChild("Keyboard " + std::to_string(id));
    o->Stretch();
    o->AddComponent<Image>()->SetPicture(UI::Sprite("keyboard_" + std::to_string(id) + "_panel"));
    auto* kb = o->AddComponent<UI::Input::InputKeyboardAMode>();
    kb->Id = id;
    const std::string prefix = "keyboard_" + std::to_string(id) + "_key_";
    kb->ButtonUp = UI::Sprite(prefix + "up");
    kb->ButtonDown = UI::Sprite(prefix + "down");
    kb->ButtonDisable = UI::Sprite(prefix + "disable");
    for (int k = 0; k < kCards; ++k) {
        auto* key = o->AddChild("Key " + std::to_string(k));
        // Same column and row rule as the table, so each key sits where its card does: key 3 is in
        // the left column of the second row, like card 3. Changing the layout of one means
        // changing the other.
        const float x = k % 2 == 0 ? 262.0f : -262.0f;
        key->Place({0.5f, 0}, {500, 138}, {x, 95.0f + 152.0f * static_cast<float>(k / 2)});
        auto* img = key->AddComponent<Image>();
        img->SetPicture(kb->ButtonUp);
        auto* b = key->AddComponent<Button>();
        auto* label = UI::Label(key, "Text", "", 46, Palette::Ink, HAlign::Center);
        label->SetBold(true);
        auto* ki = key->AddComponent<UI::Input::KeyInput>();
        ki->buttonImage = img;
        ki->index = k;
        ki->inputKeyboard = kb;
        // The action is named by a string, so the compiler won't notice if the method is renamed.
        // The bound k is the card index.
        b->Bind(im, "HighLightInput", k);
        // buttons and keyInputs are filled together, so the same index in both refers to one key.
        kb->buttons.push_back(b);
        kb->keyInputs.push_back(ki);
    }
    return kb;
}

// Builds the end card as two pages stacked in the same place, of which one is meant to be active
// at a time. The page buttons call endAnim, and the setter gets the texts for the pairs page.
void BuildEndLevel(Object* canvas, Manager::Game::EndLevel* end,
                   Manager::Game::CorrectAnswerSetterAMode* setter,
                   Manager::Game::AModeEndLevel* endAnim, SceneActions* actions) {
    Object* c = EndCard(canvas, 1240);

    auto* score = FullPanel(c, "Score Page");
    EndThumb(score, end, "icon_star", 220, 170);
    UI::PlacedLabel(score, "Title", "مسابقه تموم شد!", 64, Palette::Ink, {0.5f, 0}, {860, 110},
                    {0, 350})
        ->SetBold(true);
    EndRank(score, end, 58, Palette::Secondary, {860, 120}, 480);
    ResultBoxes(score, end, 700);
    auto* toPairs = UI::MakeButton(score, "Pairs", "جفت‌ها", ButtonStyle::Secondary,
                                   {0.5f, 1}, {380, 140}, {210, -130});
    toPairs->Bind(endAnim, "ChangeToAnswers");
    // The score page itself is passed as the overlay, so the back key leaves for the menu only
    // while this page is open. On the pairs page the Score button takes the back key and returns
    // here instead.
    BackButton(score, actions, "BackToMenu", ButtonStyle::Primary, {380, 140}, {-210, -130}, score);

    auto* qa = FullPanel(c, "QA Page");
    UI::PlacedLabel(qa, "Title", "چند تا از جفت‌های جدول", 56, Palette::Ink,
                    {0.5f, 0}, {860, 110}, {0, 140})
        ->SetBold(true);
    for (int i = 0; i < kEndLines; ++i) {
        auto* line =
            UI::Card(qa, "Line " + std::to_string(i), {0.5f, 0}, {860, 150},
                     {0, 330.0f + 180.0f * static_cast<float>(i)}, {0.93f, 0.98f, 0.93f, 1}, 36);
        Object* l = &line->gameObject();
        auto num = [&](const char* name, float x) {
            auto* o = l->AddChild(name);
            o->Place({0.5f, 0.5f}, {80, 80}, {x, 0});
            auto* bg = o->AddComponent<Image>();
            bg->SetColor(kNumber);
            bg->SetCornerRadius(40);
            auto* t = UI::Label(o, "Text", "", 40, Palette::White);
            t->SetRtl(false);
            t->SetBold(true);
            return t;
        };
        // The four lists grow by one entry per line, so index i in each belongs to the same pair.
        // From right to left a line reads number, question, answer, number.
        setter->questionsNumbers.push_back(num("Question Number", 370));
        setter->questions.push_back(UI::PlacedLabel(l, "Question", "", 44, Palette::Ink,
                                                    {0.5f, 0.5f}, {260, 100}, {190, 0}));
        UI::PlacedLabel(l, "And", "با", 36, Palette::SoftInk, {0.5f, 0.5f}, {60, 80}, {0, 0});
        setter->answers.push_back(UI::PlacedLabel(l, "Answer", "", 44, Palette::Ink, {0.5f, 0.5f},
                                                  {260, 100}, {-190, 0}));
        setter->answersNumbers.push_back(num("Answer Number", -370));
    }
    FootButton(qa, "Score", "امتیاز", ButtonStyle::Secondary, {380, 140}, {0, -130}, endAnim,
               "ChangeToScore", qa);
    // The pairs page starts closed so that the card opens on the score.
    qa->SetActive(false);
}

// Registers the scene's animation states on the animator that endAnim receives. It needs the game
// panel and the end card to be built already, because the results of Find are used without a null
// check.
void AddAnimations(Object* managers, Object* canvas, Manager::Game::AModeEndLevel* endAnim) {
    auto* animator = managers->AddComponent<Animator>();
    endAnim->animator = animator;
    Object* game = canvas->Find("Panel Game");
    Object* card = canvas->Find("Panel End Level/Card");
    Object* score = card->Find("Score Page");
    Object* qa = card->Find("QA Page");
    // The lambdas copy the pointers, since these locals are gone by the time a state plays.
    animator->AddState("Enter Game", [=](Object&) { Pop(game, 0.92f); });
    // Sets both pages explicitly, so the card opens on the score even if it was last left on the
    // pairs page.
    animator->AddState("Panel End PopUp", [=](Object&) {
        score->SetActive(true);
        qa->SetActive(false);
        Pop(card, 0.8f);
    });
    // The page is activated before it is scaled up, and the other one is closed first so the two
    // never show together.
    animator->AddState("PageFlipScoreToQA", [=](Object&) {
        score->SetActive(false);
        qa->SetActive(true);
        Pop(qa, 0.9f);
    });
    animator->AddState("PageFlipQAToScore", [=](Object&) {
        qa->SetActive(false);
        score->SetActive(true);
        Pop(score, 0.9f);
    });
}

}  // namespace

// Assembles the scene in dependency order: logic components, game panel, waiting screen, end card,
// animations, and finally the panel manager and message boxes. No veil colour is passed, so the
// scene uses none.
void BuildAMode(Scene& s) {
    const MatchRoots m = StartMatch(s);
    auto* canvas = m.canvas;
    auto* managers = m.managers;
    auto* mode = m.Add<Manager::Game::AModeManager>();
    auto* find = m.AddFind(mode);
    auto* end = m.AddEnd(mode);
    auto* endAnim = m.Add<Manager::Game::AModeEndLevel>();
    auto* setter = m.Add<Manager::Game::CorrectAnswerSetterAMode>();

    auto* game = FullPanel(canvas, "Panel Game");
    auto* im = game->AddComponent<Manager::Game::Input::AModeInputsManager>();
    im->modeManager = mode;
    im->correctAnswerSetter = setter;
    im->timeout = 1.5f;
    // The link between the mode and the inputs manager goes both ways and is set before any helper
    // fills the manager.
    mode->inputsManager = im;
    BuildHeader(game, mode, managers);
    BuildTable(game, im);
    BuildLabels(game, setter);
    auto* kbArea = game->AddChild("Keyboard");
    kbArea->Place({0.5f, 1}, {1080, 800}, {0, -400});
    auto* km = managers->AddComponent<Manager::Game::KeyboardManager>();
    for (int id = 30; id <= 33; ++id) {
        auto* kb = BuildSkin(kbArea, id, im);
        km->keyboards.push_back({id, kb});
        // All four skins stretch over the same area, so only one may be active; skin 30 is the one
        // shown at the start.
        kb->gameObject().SetActive(id == 30);
    }
    // The argument list picks the local three-parameter BuildFind here, as the kit's version is
    // visible too.
    BuildFind(canvas, find, mode);
    BuildEndLevel(canvas, end, setter, endAnim, m.actions);
    AddAnimations(managers, canvas, endAnim);

    // The waiting screen covers the table until the match starts.
    Panels(canvas, {"Panel Find", "Panel Game", "Panel End Level"}, {"Panel End Level"},
           {"Panel Find", "Panel End Level"});
    BuildMessageBoxes(s);
}

}  // namespace scenes

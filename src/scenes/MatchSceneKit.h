#pragma once
// Pieces every match scene builds from: the canvas and message boxes, the waiting
// slots, the answer rows of self-checking fields, the keyboard skins, the header
// badges, the clock digits, the result boxes and the scene's plain button actions.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Object.h"
#include "game/EndLevel.h"
#include "game/FindOpponent.h"
#include "game/MatchRecords.h"
#include "game/ScoreboardManager.h"
#include "game/Seats.h"
#include "game/input/SelfCheckingInput.h"
#include "input/InputKeyboard.h"
#include "ui/Kit.h"
#include "ui/PreMatchLoadingAvatar.h"

namespace engine {
class Scene;
}
namespace Manager::Game {
class ModeManager;
class KeyboardManager;
}  // namespace Manager::Game
namespace Tools {
class PanelManager;
}
namespace UI::Scoreboard {
class ScoreboardItem;
}
namespace UI::User {
class UserDetail;
}

namespace scenes::kit {

// The names a match scene's builder writes in.
using namespace engine;
using UI::ButtonStyle;
namespace Palette = UI::Palette;

inline constexpr int kSpeedFields = 5;
inline constexpr int kSpeedCells = 7;
inline constexpr int kKeys = 32;

// "Open"/"Close" a panel by name and "BackToMenu".
class SceneActions : public engine::Component {
  protected:
    void Awake() override;
    bool WantsUpdate() const override { return false; }
};

class WaitingSeat : public engine::Component, public Manager::Game::IWaitingSeat {
  public:
    Avatar::PreMatchLoadingAvatar* slot = nullptr;
    void Run() override { slot->Run(); }
    void SetAvatar(int id) override { slot->SetAvatar(id); }
    void ForceSetAvatar(int id) override { slot->ForceSetAvatar(id); }
    void DisableAnimation() override { slot->DisableAnimation(); }
    void SetNickName(const std::string& n) override { slot->SetNickName(n); }
    void SetReady(bool r) override { slot->SetReady(r); }
    bool WantsUpdate() const override { return false; }
};

// The scene's sprites, sounds and game hooks, and its "Canvas" on the game background.
engine::Object* MatchCanvas(engine::Scene& s);
// The message box, popup message box and exit box every match scene ends with.
void BuildMessageBoxes(engine::Scene& s);

// "Managers", the object that carries the scene's logic, with its SceneActions.
engine::Object* Managers(engine::Object* canvas);

// What a match scene's logic hangs on: the canvas, a "Theme" veil over its background
// when the mode has one, and "Managers" with its actions.
struct MatchRoots {
    engine::Object* canvas = nullptr;
    engine::Object* veil = nullptr;
    engine::Object* managers = nullptr;
    SceneActions* actions = nullptr;

    template <class C>
    C* Add() const {
        return managers->AddComponent<C>();
    }
    // The room search, the score table and the end card, each known to the mode.
    template <class M>
    Manager::Game::FindOpponent* AddFind(M* mode) const {
        auto* find = Add<Manager::Game::FindOpponent>();
        mode->findOpponent = find;
        return find;
    }
    template <class M>
    Manager::Game::ScoreboardManager* AddScoreboard(M* mode) const {
        auto* sb = Add<Manager::Game::ScoreboardManager>();
        mode->scoreboardManager = sb;
        return sb;
    }
    template <class M>
    Manager::Game::EndLevel* AddEnd(M* mode) const {
        auto* end = Add<Manager::Game::EndLevel>();
        mode->endLevel = end;
        return end;
    }
};
// The veil lets taps through to the panels below.
MatchRoots StartMatch(engine::Scene& s, const engine::Color* veil = nullptr);
// The scene's panels for its PanelManager: `hidden` start closed, `onTop` are raised
// above the rest in that order. Then the message boxes.
Tools::PanelManager* Panels(engine::Object* canvas, std::initializer_list<const char*> names,
                            std::initializer_list<const char*> hidden,
                            std::initializer_list<const char*> onTop);
// The animator of "Managers" and the mode's controller that drives it.
template <class Ctl>
engine::Animator* Animations(engine::Object* managers) {
    auto* animator = managers->AddComponent<engine::Animator>();
    managers->AddComponent<Ctl>()->animator = animator;
    return animator;
}
engine::Object* FullPanel(engine::Object* parent, const std::string& name);
// The header band across the top of the game panel, `height` tall.
engine::Object* Header(engine::Object* panel, float height, engine::Color color);
// The clock's ring: "Clock" of `size` at `pos`.
engine::Object* ClockRing(engine::Object* header, engine::Vec2 anchor, float size,
                          engine::Vec2 pos);
// The action bar above the keyboard, from `top` down `height`.
engine::Object* ActionBar(engine::Object* panel, float height, float top);
// The hint button on the right of the bar; its caption shows the hint's price.
engine::Button* HintButton(engine::Object* bar, engine::Component* mode,
                           SerializedData::GameMode gameMode, engine::Vec2 size, float x,
                           bool classic32 = false);
// "Down" and "Up", on the left of the bar: they move the focus between the fields.
struct Arrows {
    engine::Button* down = nullptr;
    engine::Button* up = nullptr;
};
Arrows ArrowButtons(engine::Object* bar, engine::Vec2 size, float downX, float upX);
// The "Keyboard" area at the bottom of the panel with the four skins (see BuildKeyboards)
// and the scene's KeyboardManager; the area is returned.
engine::Object* KeyboardPanel(engine::Object* panel, engine::Object* managers,
                              Manager::Game::Input::InputsManager* im, Arrows arrows,
                              const std::function<UI::Input::InputKeyboard*(engine::Object*)>& make,
                              bool oneTimeKey = true);
// The computer keyboard's Enter (and Backspace, when the mode has one) on the panel.
void PhysicalKeys(engine::Object* panel, engine::Button* next, engine::Button* backspace = nullptr);
// A dimmed full panel `name` with a card of `height` that pops in; the card is returned.
engine::Object* PopupCard(engine::Object* canvas, const std::string& name, float height);
// The in-game menu's "Resume" (closes "PopUp Menu", and the back key presses it) and
// "Leave" (asks the mode's leave question).
void ResumeAndLeave(engine::Object* card, SceneActions* actions, engine::Component* mode,
                    float resumeY, float leaveY);
// The end card's picture and rank line.
void EndThumb(engine::Object* page, Manager::Game::EndLevel* end, const std::string& icon,
              float size, float y);
engine::Text* EndRank(engine::Object* page, Manager::Game::EndLevel* end, float fontSize,
                      engine::Color color, engine::Vec2 box, float y);
// A button at the foot of a card: it calls `target`'s `action`, and the back key presses
// it while `overlay` is open.
engine::Button* FootButton(engine::Object* parent, const std::string& name,
                           const std::string& label, ButtonStyle style, engine::Vec2 size,
                           engine::Vec2 pos, engine::Component* target, const std::string& action,
                           engine::Object* overlay, const engine::ActionArg& arg = {});
// "Back": back to the menu through `target`'s `action`, as FootButton.
engine::Button* BackButton(engine::Object* parent, engine::Component* target,
                           const std::string& action, ButtonStyle style, engine::Vec2 size,
                           engine::Vec2 pos, engine::Object* overlay);
// A bold number text on `o` (Persian digits).
engine::Text* NumberText(engine::Object* o, float fontSize, engine::Color color);
// A row of the score table: its background, highlight, caption and one cell per seat,
// chained after the table's previous row.
struct ScoreRowLook {
    engine::Color total{1, 1, 1, 1};
    float radius = 22;
    float captionSize = 36;
    engine::Color captionColor{1, 1, 1, 1};
    engine::Vec2 captionBox{260, 120};
    float captionX = 0;
    float cellSize = 38, totalSize = 46;
    engine::Vec2 cellBox{320, 120};
    bool wrapCells = false;
};
UI::Scoreboard::ScoreboardItem* ScoreRow(engine::Object* row, Manager::Game::ScoreboardManager* sb,
                                         bool total, int seats, const ScoreRowLook& look,
                                         const std::function<float(int)>& cellX);
void Dim(engine::Object* panel, float alpha = 0.62f);
// "Panel End Level", dimmed, and its card of `height`; the card is returned.
engine::Object* EndCard(engine::Object* canvas, float height);
// "Panel Scores", dimmed, and its titled card of `size`; the card is returned.
engine::Object* ScoresCard(engine::Object* canvas, engine::Vec2 size, float titleY);
// A row's "Highlight": the light picture over the row, clear until the row is chosen.
engine::Image* Highlight(engine::Object* row, float inset = 0);

// What a waiting slot looks like: the seat's box, its framed avatar window and its name.
struct SlotLook {
    engine::Vec2 size{380, 460};
    float frame = 360, radius = 60, window = 320;
    float nameSize = 46, nameHeight = 70, nameY = -30;
    std::vector<std::string> names{"سارا", "علی", "نگار", "امیر", "پارسا", "مهسا"};
};
// Waiting slot `i` ("Seat i+1") at `pos`, its avatar strip scrolling at `speed`.
WaitingSeat* WaitingSlot(engine::Object* panel, int i, engine::Vec2 pos, float speed,
                         const SlotLook& look = {});
// "Panel Find" on the menu's background.
engine::Object* FindPanel(engine::Object* canvas);
// Where the waiting screen puts its lines and slots: two slots a row, right to left.
struct FindLook {
    float titleY = 300, subtitleY = 410;
    float seatX = 230, seatY = 880, rowStep = 0;
    float speed = 3.2f, speedStep = 0.5f;
    float versusSize = 56, versusY = 1060;
    SlotLook slot{};
};
// The waiting screen with `seats` slots (seat 1, the player, on the right); the panel is
// returned.
engine::Object* BuildFind(engine::Object* canvas, Manager::Game::FindOpponent* find, int seats,
                          const std::string& title, const std::string& subtitle,
                          const FindLook& look = {});

// What a seat badge looks like: its box, the avatar and the name and score lines below.
struct BadgeLook {
    engine::Vec2 size{260, 180};
    float avatar = 104, avatarY = 58, radius = 52;
    float nameSize = 32, nameHeight = 44, nameY = 132;
    float scoreSize = 26, scoreHeight = 32, scoreY = 166;
    bool boldName = true;
};
// A seat badge: avatar, name and score.
UI::User::UserDetail* Badge(engine::Object* parent, const std::string& name, engine::Vec2 anchor,
                            engine::Vec2 pos, bool dark, const BadgeLook& look = {},
                            const std::string& nick = "…");
engine::Button* IconButton(engine::Object* parent, const std::string& name, const std::string& icon,
                           UI::ButtonStyle style, engine::Vec2 anchor, engine::Vec2 size,
                           engine::Vec2 pos);
// A letter cell of an answer: its box, its letter and the button that picks it.
UI::Text::Letter* LetterCell(engine::Object* cell, float fontSize);
// Five rows of seven cells, right to left; cells stay hidden until the round sizes them.
void BuildFields(engine::Object* parent, Manager::Game::Input::InputsManager* im,
                 Manager::Game::ModeManager* mode,
                 const std::function<UI::Input::SelfCheckingInput*(engine::Object*)>& make);
// The answer area of the speed-format modes: the inputs manager `Im` and five rows of
// `Field`s.
template <class Im, class Field, class Mode>
Im* BuildAnswers(engine::Object* panel, Mode* mode) {
    auto* answers = panel->AddChild("Answers");
    answers->Place({0.5f, 0}, {1080, 1030}, {0, 210 + 515});
    auto* im = answers->AddComponent<Im>();
    im->modeManager = mode;
    mode->inputsManager = im;
    BuildFields(answers, im, mode, [](engine::Object* row) -> UI::Input::SelfCheckingInput* {
        return row->AddComponent<Field>();
    });
    return im;
}
// The four skins of 32 one-time keys; the selected item's skin shows.
void BuildKeyboards(engine::Object* area, Manager::Game::KeyboardManager* km,
                    Manager::Game::Input::InputsManager* im, engine::Button* up,
                    engine::Button* down,
                    const std::function<UI::Input::InputKeyboard*(engine::Object*)>& make,
                    bool oneTimeKey = true);
// The clock's digit texts, at `xs` across the clock's middle. Numbers a player reads are
// drawn in Persian digits, in every mode alike.
std::vector<engine::Text*> ClockDigits(engine::Object* clock, const std::vector<float>& xs,
                                       engine::Vec2 box, float fontSize, const std::string& initial,
                                       bool persianDigits = true);
// "+12" reads left to right: a plain text.
engine::Text* Number(engine::Object* parent, const std::string& name, float size,
                     engine::Color color, engine::Vec2 anchor, engine::Vec2 box, engine::Vec2 pos,
                     bool persianDigits = true);
// The end card's two boxes side by side at `y`: points (or what the mode counts) and coins.
struct ResultBoxesLook {
    std::string scoreBox = "Score Box", scoreCaption = "امتیاز";
    float height = 200, captionSize = 38, captionY = 45, coinIconX = -110;
    float valueSize = 72, valueY = 130;
    bool persianDigits = true;
};
void ResultBoxes(engine::Object* card, Manager::Game::EndLevel* end, float y,
                 const ResultBoxesLook& look = {});
// Fades a canvas group in, or scales an object from `from` to 1.
void FadeIn(engine::Object* target, float from, double duration);
void Pop(engine::Object* target, float from = 0.8f, double duration = 0.35);
void Slide(engine::Object* target, engine::Vec2 from, engine::Vec2 to, double duration);

}  // namespace scenes::kit

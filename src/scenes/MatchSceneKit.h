#pragma once
// Pieces every match scene builds from: the canvas and message boxes, the waiting
// slots, the answer rows of self-checking fields, the keyboard skins, the header
// badges, the clock digits, the result boxes and the scene's plain button actions.
#include <functional>
#include <string>
#include <vector>

#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Object.h"
#include "game/Seats.h"
#include "game/input/SelfCheckingInput.h"
#include "input/InputKeyboard.h"
#include "ui/Kit.h"
#include "ui/PreMatchLoadingAvatar.h"

namespace engine {
class Scene;
}
namespace Manager::Game {
class EndLevel;
class ModeManager;
class FindOpponent;
class KeyboardManager;
}  // namespace Manager::Game
namespace UI::User {
class UserDetail;
}

namespace scenes::kit {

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
engine::Object* FullPanel(engine::Object* parent, const std::string& name);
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
// The waiting screen with `seats` slots (seat 1, the player, on the right).
void BuildFind(engine::Object* canvas, Manager::Game::FindOpponent* find, int seats,
               const std::string& title, const std::string& subtitle);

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

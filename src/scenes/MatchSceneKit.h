#pragma once
// Pieces the speed-format match scenes (speed mode, mode B) build from: the waiting
// slots, the answer rows of self-checking fields, the keyboard skins, the header
// badges and the scene's plain button actions.
#include <functional>
#include <string>

#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Object.h"
#include "game/Seats.h"
#include "game/input/SelfCheckingInput.h"
#include "input/InputKeyboard.h"
#include "ui/Kit.h"
#include "ui/PreMatchLoadingAvatar.h"

namespace Manager::Game {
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

engine::Object* FullPanel(engine::Object* parent, const std::string& name);
void Dim(engine::Object* panel, float alpha = 0.62f);
// The waiting screen with `seats` slots (seat 1, the player, on the right).
void BuildFind(engine::Object* canvas, Manager::Game::FindOpponent* find, int seats,
               const std::string& title, const std::string& subtitle);
// A seat badge: avatar, name and score.
UI::User::UserDetail* Badge(engine::Object* parent, const std::string& name, engine::Vec2 anchor,
                            engine::Vec2 pos, bool dark);
engine::Button* IconButton(engine::Object* parent, const std::string& name, const std::string& icon,
                           UI::ButtonStyle style, engine::Vec2 anchor, engine::Vec2 size,
                           engine::Vec2 pos);
// Five rows of seven cells, right to left; cells stay hidden until the round sizes them.
void BuildFields(engine::Object* parent, Manager::Game::Input::InputsManager* im,
                 Manager::Game::ModeManager* mode,
                 const std::function<UI::Input::SelfCheckingInput*(engine::Object*)>& make);
// The four skins of 32 one-time keys; the selected item's skin shows.
void BuildKeyboards(engine::Object* area, Manager::Game::KeyboardManager* km,
                    Manager::Game::Input::InputsManager* im, engine::Button* up,
                    engine::Button* down,
                    const std::function<UI::Input::InputKeyboard*(engine::Object*)>& make);
// "+12" reads left to right: a plain text.
engine::Text* Number(engine::Object* parent, const std::string& name, float size,
                     engine::Color color, engine::Vec2 anchor, engine::Vec2 box, engine::Vec2 pos);
// Fades a canvas group in, or scales an object from `from` to 1.
void FadeIn(engine::Object* target, float from, double duration);
void Pop(engine::Object* target, float from = 0.8f, double duration = 0.35);
void Slide(engine::Object* target, engine::Vec2 from, engine::Vec2 to, double duration);

}  // namespace scenes::kit

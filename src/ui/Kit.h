#pragma once
// The interface kit: colours, Persian labels, picture buttons and cards that every
// screen builds with, and builders for the three message boxes of a screen.
#include <string>

#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Object.h"

namespace Tools {
class MessageBox;
class PopupMessageBox;
class ExitMessageBox;
}  // namespace Tools

namespace UI {

namespace Palette {
inline constexpr engine::Color Ink{0.16f, 0.18f, 0.25f, 1};
inline constexpr engine::Color SoftInk{0.40f, 0.42f, 0.50f, 1};
inline constexpr engine::Color Card{1.0f, 0.98f, 0.94f, 1};
inline constexpr engine::Color White{1, 1, 1, 1};
inline constexpr engine::Color Dim{0.05f, 0.04f, 0.12f, 0.6f};
inline constexpr engine::Color Toast{0.13f, 0.15f, 0.24f, 0.95f};
inline constexpr engine::Color Primary{0.20f, 0.66f, 0.42f, 1};
inline constexpr engine::Color Secondary{0.22f, 0.50f, 0.90f, 1};
inline constexpr engine::Color Danger{0.88f, 0.30f, 0.28f, 1};
inline constexpr engine::Color Gold{0.96f, 0.72f, 0.20f, 1};
// Captions on the light gold face (11:1 there; white would be 1.8:1).
inline constexpr engine::Color OnGold{0.23f, 0.15f, 0.0f, 1};
}  // namespace Palette

enum class ButtonStyle { Primary, Secondary, Danger, Gold };

// A picture from the sprite registry by name, or "" when no registry is installed.
std::string Sprite(const std::string& name);

// A right-to-left label filling `parent` (or placed, when a size is given).
engine::RtlText* Label(engine::Object* parent, const std::string& name, const std::string& text,
                       float fontSize, engine::Color color,
                       engine::HAlign align = engine::HAlign::Center);
engine::RtlText* PlacedLabel(engine::Object* parent, const std::string& name,
                             const std::string& text, float fontSize, engine::Color color,
                             engine::Vec2 anchor, engine::Vec2 size, engine::Vec2 pos,
                             engine::HAlign align = engine::HAlign::Center);
// A rounded plain rectangle.
engine::Image* Card(engine::Object* parent, const std::string& name, engine::Vec2 anchor,
                    engine::Vec2 size, engine::Vec2 pos, engine::Color color, float radius);
// A picture by registry name or id.
engine::Image* Picture(engine::Object* parent, const std::string& name, const std::string& sprite,
                       engine::Vec2 anchor, engine::Vec2 size, engine::Vec2 pos);
engine::Image* Picture(engine::Object* parent, const std::string& name, int spriteId,
                       engine::Vec2 anchor, engine::Vec2 size, engine::Vec2 pos);
// A button with a face picture of its style and a bold caption (its "Text" child).
engine::Button* MakeButton(engine::Object* parent, const std::string& name,
                           const std::string& caption, ButtonStyle style, engine::Vec2 anchor,
                           engine::Vec2 size, engine::Vec2 pos);
// The caption label of a button made by MakeButton.
engine::Text* Caption(engine::Button* b);

// A round home button in the top corner of `parent` that goes back to the menu.
engine::Button* MenuButton(engine::Object* parent);

// The three boxes, each on its own root drawn above the screen.
Tools::MessageBox* BuildMessageBox(engine::Object* root);
Tools::PopupMessageBox* BuildPopupMessageBox(engine::Object* root);
Tools::ExitMessageBox* BuildExitMessageBox(engine::Object* root);

// Scales its object in from a little smaller whenever it is shown.
class PopIn : public engine::Component {
  public:
    float from = 0.85f;
    double duration = 0.28;

  protected:
    void OnEnable() override;
    bool WantsUpdate() const override { return false; }
};

// Breathes its object's scale in and out while enabled, to draw the eye.
class Pulse : public engine::Component {
  public:
    float to = 1.06f;
    double period = 0.9;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }
};

}  // namespace UI

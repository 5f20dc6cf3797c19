#pragma once
// Interactive widgets: buttons, sliders, scroll bars, input fields.
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Graphic.h"
#include "engine/Input.h"

namespace engine {

class Selectable : public Component, public PointerTarget {
  public:
    bool Interactable() const { return interactable_; }
    virtual void SetInteractable(bool on);
    bool AcceptsPointer() const override { return interactable_; }
    bool WantsUpdate() const override { return false; }

  protected:
    bool interactable_ = true;
};

class Button : public Selectable {
  public:
    Event<> onClick;
    // Every click of every button, for the tap sound.
    static inline Event<Button*> onAnyClick;

    // Binds a click to an operation of a component, as the driver would call it.
    void Bind(Component* target, const std::string& action, ActionArg arg = {});
    void SetInteractable(bool on) override;
    // Presses the button as a tap would (when interactable).
    void Click();

    void OnPointerDown(Vec2) override;
    void OnPointerUp(Vec2) override;
    void OnPointerClick(Vec2) override;

  protected:
    void OnDisable() override;

  private:
    void Tint();
    bool pressed_ = false;
    Vec2 restScale_{1, 1};
    bool haveBaseColor_ = false;
    Color baseColor_;
};

// A horizontal slider: a track, a fill to the value, and a knob.
class Slider : public Selectable, public Drawable {
  public:
    Event<float> onValueChanged;
    float Value() const { return value_; }
    void SetValue(float v);
    void SetRange(float min, float max, bool wholeNumbers = false);
    float NormalizedValue() const;
    Color trackColor{0.85f, 0.85f, 0.88f, 1}, fillColor{0.2f, 0.6f, 0.95f, 1};

    void Draw(const DrawContext& ctx, DrawList& out) const override;
    bool RaycastTarget() const override { return true; }
    void OnPointerDown(Vec2 p) override { SetFromPointer(p); }
    bool WantsDrag() const override { return interactable_; }
    void OnDrag(Vec2 p, Vec2) override { SetFromPointer(p); }

  private:
    void SetFromPointer(Vec2 p);
    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
};

// A vertical scroll bar: value 1 at the top, 0 at the bottom.
class Scrollbar : public Selectable, public Drawable {
  public:
    Event<float> onValueChanged;
    float Value() const { return value_; }
    void SetValue(float v, bool notify = true);
    void SetHandleSize(float s);
    Color trackColor{0, 0, 0, 0.08f}, handleColor{0, 0, 0, 0.35f};

    void Draw(const DrawContext& ctx, DrawList& out) const override;
    bool RaycastTarget() const override { return true; }
    bool WantsDrag() const override { return interactable_; }
    void OnDrag(Vec2 p, Vec2 delta) override;

  private:
    float value_ = 1, size_ = 0.2f;
};

// One line (or several) of text typed from the keyboard, Persian included.
class InputField : public Selectable, public KeyboardTarget, public Drawable {
  public:
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& GetText() const { return text_; }
    // Replaces the text as if typed (limits apply, listeners are told).
    void SetText(const std::string& t);
    void SetPlaceholder(const std::string& p);
    void SetCharacterLimit(int n) { limit_ = n; }  // code points; 0 for none
    void SetFontSize(float s) { fontSize_ = s; }
    void SetRtl(bool r) { rtl_ = r; }
    void SetMultiLine(bool m) { multiLine_ = m; }
    bool Focused() const;
    Color textColor{0.1f, 0.1f, 0.15f, 1}, placeholderColor{0.5f, 0.5f, 0.55f, 1};

    void OnText(const std::string& utf8) override;
    void OnBackspace() override;
    void OnEnter() override;
    void OnFocusLost() override;
    void OnPointerClick(Vec2) override;

    void Draw(const DrawContext& ctx, DrawList& out) const override;
    bool RaycastTarget() const override { return true; }
    bool WantsUpdate() const override { return true; }
    // The caret's next blink while focused.
    double UpdateDueIn() const override;

  protected:
    void Update() override;

  private:
    std::string text_, placeholder_;
    int limit_ = 0;
    float fontSize_ = 44;
    bool rtl_ = true;
    bool multiLine_ = false;
    bool caretOn_ = false;
    double caretAt_ = 0;
};

// Code point helpers for UTF-8 text.
std::size_t Utf8Length(const std::string& s);
void Utf8PopBack(std::string& s);
std::string Utf8Truncate(const std::string& s, std::size_t codePoints);

}  // namespace engine

/*
 * Turns pointer and keyboard input into clicks, values and text, and draws the controls that show
 * them. The value setters share one pattern: bring the input into range, return if nothing
 * changed, store, mark the frame dirty, then notify. Input handlers go through these setters, so a
 * listener that writes the same value back does not start a loop. Draw methods append their items
 * back to front.
 */
#include "engine/Controls.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"

namespace engine {
namespace {
void Dirty() {
    if (auto* e = Engine::Current()) e->MarkDirty();
}
}  // namespace

std::size_t Utf8Length(const std::string& s) {
    std::size_t n = 0;
    // Continuation bytes have the form 10xxxxxx; counting the others counts code points, so four
    // Persian letters of two bytes each give 4.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void Utf8PopBack(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        // Stops once the lead byte is gone, so a letter of several bytes is removed whole.
        if ((c & 0xC0) != 0x80) break;
    }
}

std::string Utf8Truncate(const std::string& s, std::size_t codePoints) {
    std::size_t n = 0, i = 0;
    for (; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Stops at the lead byte of the first code point over the limit, so no letter is
            // split: a limit of 2 on "aبc" keeps the first three bytes.
            if (n == codePoints) break;
            ++n;
        }
    }
    return s.substr(0, i);
}

void Selectable::SetInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    Dirty();
}

void Button::Bind(Component* target, const std::string& action, ActionArg arg) {
    // The handler keeps the bare target pointer, so the target must outlive the clicks.
    onClick.Add([target, action, arg] {
        std::string err;
        if (!target->CallAction(action, arg, &err)) Log::Error("button: " + err);
    });
}

void Button::Tint() {
    auto* g = gameObject().GetComponent<Image>();
    if (!g) return;
    // The normal colour is taken once and each tint starts from it. Starting from the current
    // colour would darken the image again at each change; this way a red of 1 goes to 0.6 and back
    // to 1.
    if (!haveBaseColor_) {
        baseColor_ = g->GetColor();
        haveBaseColor_ = true;
    }
    Color c = baseColor_;
    if (!interactable_) {
        c.r *= 0.6f;
        c.g *= 0.6f;
        c.b *= 0.6f;
        c.a *= 0.7f;
    }
    g->SetColor(c);
}

void Button::SetInteractable(bool on) {
    if (interactable_ == on) return;
    // The base makes the same equality test, but cannot tell us its outcome; the test above keeps
    // Tint to real changes.
    Selectable::SetInteractable(on);
    Tint();
}

void Button::Click() {
    if (!interactable_ || !IsActiveAndEnabled()) return;
    // The general event runs before the button's own handlers.
    onAnyClick(this);
    onClick();
}

void Button::OnPointerDown(Vec2) {
    if (!interactable_) return;
    pressed_ = true;
    // Remembered so that release restores the exact scale instead of dividing by 0.95.
    restScale_ = gameObject().LocalScale();
    gameObject().SetLocalScale(restScale_ * 0.95f);
}

void Button::OnPointerUp(Vec2) {
    // Looks at pressed_ and not at interactable_, so a button switched off while held still
    // returns to its size.
    if (!pressed_) return;
    pressed_ = false;
    gameObject().SetLocalScale(restScale_);
}

void Button::OnPointerClick(Vec2) {
    Click();
}

void Button::OnDisable() {
    // Without this a button disabled while held could stay shrunk, and the next press would take
    // the shrunk scale as its rest scale.
    if (pressed_) {
        pressed_ = false;
        gameObject().SetLocalScale(restScale_);
    }
}

// Slider.
void Slider::SetRange(float min, float max, bool whole) {
    min_ = min;
    // A maximum below the minimum collapses the range to the minimum.
    max_ = max > min ? max : min;
    whole_ = whole;
    // Brings the present value into the new range, and notifies listeners if that changes it.
    SetValue(value_);
}

void Slider::SetValue(float v) {
    v = std::clamp(v, min_, max_);
    if (whole_) v = std::round(v);
    // Compared after rounding, so on a whole-number slider moving from 2.6 to 2.9 stays at 3 and
    // raises no event.
    if (v == value_) return;
    value_ = v;
    Dirty();
    onValueChanged(v);
}

float Slider::NormalizedValue() const {
    // An empty range answers 0 instead of dividing by zero.
    return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
}

void Slider::SetFromPointer(Vec2 p) {
    if (!interactable_) return;
    RectF r = gameObject().WorldRect();
    if (r.w <= 0) return;
    // A pointer beyond either end holds the value at that limit. With a track at x 100, 400 wide,
    // and a range of 0 to 10, a pointer at 200 gives 2.5.
    SetValue(min_ + (max_ - min_) * Clamp01((p.x - r.x) / r.w));
}

void Slider::Draw(const DrawContext& ctx, DrawList& out) const {
    DrawItem track;
    track.rect = {ctx.rect.x, ctx.rect.y + ctx.rect.h * 0.35f, ctx.rect.w, ctx.rect.h * 0.3f};
    track.color = trackColor;
    track.color.a *= ctx.alpha;
    track.cornerRadius = track.rect.h / 2;
    track.clipped = ctx.clipped;
    track.clip = ctx.clip;
    // Fill and knob start as copies of the track to inherit its clipping.
    DrawItem fill = track;
    fill.rect.w *= NormalizedValue();
    fill.color = fillColor;
    fill.color.a *= ctx.alpha;
    DrawItem knob = track;
    // A square as high as the control, centred on the value, so at either end half of it reaches
    // past the track.
    knob.rect = {ctx.rect.x + ctx.rect.w * NormalizedValue() - ctx.rect.h / 2, ctx.rect.y,
                 ctx.rect.h, ctx.rect.h};
    knob.color = {1, 1, 1, ctx.alpha};
    knob.cornerRadius = ctx.rect.h / 2;
    out.push_back(track);
    if (fill.rect.w > 0) out.push_back(fill);
    out.push_back(knob);
}

// Scrollbar.
void Scrollbar::SetValue(float v, bool notify) {
    v = Clamp01(v);
    if (v == value_) return;
    value_ = v;
    Dirty();
    // With notify off, a caller can make the bar follow something else without being called back.
    if (notify) onValueChanged(v);
}

void Scrollbar::SetHandleSize(float s) {
    // The handle keeps at least a twentieth of the track, however small the share asked for.
    s = std::clamp(s, 0.05f, 1.0f);
    if (size_ == s) return;
    size_ = s;
    Dirty();
}

void Scrollbar::OnDrag(Vec2, Vec2 delta) {
    RectF r = gameObject().WorldRect();
    // The handle can move only over the part of the track it does not cover. At height 400 and
    // size 0.25 that is 300, so dragging 30 down lowers the value by 0.1. A handle filling the
    // track has no travel and would divide by zero.
    float travel = r.h * (1 - size_);
    if (travel <= 0) return;
    SetValue(value_ - delta.y / travel);
}

void Scrollbar::Draw(const DrawContext& ctx, DrawList& out) const {
    DrawItem track;
    track.rect = ctx.rect;
    track.color = trackColor;
    track.color.a *= ctx.alpha;
    track.cornerRadius = ctx.rect.w / 2;
    track.clipped = ctx.clipped;
    track.clip = ctx.clip;
    DrawItem handle = track;
    float h = ctx.rect.h * size_;
    // Value 1 is the top and 0 the bottom, while y grows downward, hence 1 - value_.
    handle.rect = {ctx.rect.x, ctx.rect.y + (ctx.rect.h - h) * (1 - value_), ctx.rect.w, h};
    handle.color = handleColor;
    handle.color.a *= ctx.alpha;
    out.push_back(track);
    out.push_back(handle);
}

// InputField.
bool InputField::Focused() const {
    auto* e = Engine::Current();
    return e && e->KeyboardFocus() == static_cast<const KeyboardTarget*>(this);
}

void InputField::SetText(const std::string& t) {
    // The limit counts code points, not bytes; zero or less means no limit.
    std::string v = limit_ > 0 ? Utf8Truncate(t, static_cast<std::size_t>(limit_)) : t;
    if (!multiLine_) v.erase(std::remove(v.begin(), v.end(), '\n'), v.end());
    if (v == text_) return;
    text_ = v;
    Dirty();
    onValueChanged(text_);
}

void InputField::SetPlaceholder(const std::string& p) {
    if (placeholder_ == p) return;
    placeholder_ = p;
    Dirty();
}

void InputField::OnText(const std::string& utf8) {
    if (!interactable_) return;
    // Typing adds at the end of the text. In a full field the addition is cut off again, so
    // SetText sees no change and raises no event.
    SetText(text_ + utf8);
}

void InputField::OnBackspace() {
    if (!interactable_ || text_.empty()) return;
    std::string t = text_;
    Utf8PopBack(t);
    SetText(t);
}

void InputField::OnEnter() {
    if (multiLine_) {
        OnText("\n");
        return;
    }
    // Enter gives up the focus; onEndEdit is raised in OnFocusLost, not here.
    if (auto* e = Engine::Current()) e->SetKeyboardFocus(nullptr);
}

void InputField::OnFocusLost() {
    caretOn_ = false;
    Dirty();
    onEndEdit(text_);
}

void InputField::OnPointerClick(Vec2) {
    if (!interactable_) return;
    if (auto* e = Engine::Current()) e->SetKeyboardFocus(this);
}

double InputField::UpdateDueIn() const {
    if (!Focused()) return kOnOtherFrames;
    // Time to the next half-second edge, where Update switches the caret: 1.3 s after caretAt_ the
    // phase is 0.3, so a frame is due in 0.2 s.
    const double phase = std::fmod(Time::unscaledTime() - caretAt_, 0.5);
    return 0.5 - phase;
}

void InputField::Update() {
    // The caret blinks in real time while focused.
    bool want = Focused() && std::fmod(Time::unscaledTime() - caretAt_, 1.0) < 0.5;
    // Only a switch asks for a redraw, not each frame.
    if (want != caretOn_) {
        caretOn_ = want;
        Dirty();
    }
}

void InputField::Draw(const DrawContext& ctx, DrawList& out) const {
    DrawItem d;
    d.kind = DrawKind::Text;
    d.rect = {ctx.rect.x + 20, ctx.rect.y, ctx.rect.w - 40, ctx.rect.h};
    d.clipped = ctx.clipped;
    d.clip = ctx.clip;
    d.rtl = rtl_;
    d.fontSize = fontSize_;
    d.hAlign = rtl_ ? HAlign::Right : HAlign::Left;
    d.wrap = multiLine_;
    bool empty = text_.empty();
    d.text = empty ? placeholder_ : text_;
    d.color = empty ? placeholderColor : textColor;
    d.color.a *= ctx.alpha;
    if (!d.text.empty()) out.push_back(d);
    if (caretOn_) {
        DrawItem caret;
        caret.kind = DrawKind::Rect;
        float w = 0, h = 0;
        // An empty field leaves the width at 0, so the caret stands at the starting edge whatever
        // the placeholder's length.
        if (!empty) {
            if (auto* e = Engine::Current())
                e->GetBackend().MeasureText(text_, rtl_, fontSize_, false, w, h);
        }
        // Right-to-left text ends on its left side, so the caret goes there, 4 wide with a gap of
        // 2. For a rectangle at x 20, 400 wide, and a text width of 100, x is 314, or 122 for
        // left-to-right text.
        float x = rtl_ ? d.rect.x + d.rect.w - w - 6 : d.rect.x + w + 2;
        caret.rect = {x, ctx.rect.y + ctx.rect.h * 0.2f, 4, ctx.rect.h * 0.6f};
        caret.color = {textColor.r, textColor.g, textColor.b, ctx.alpha};
        out.push_back(caret);
    }
}

}  // namespace engine

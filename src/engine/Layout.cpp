/*
 * Scrolls a content object inside a viewport and places children in grids and stacks. Dragging and
 * flinging both move the content's anchored position and then clamp it through the normalized
 * setters; the vertical one also updates the scrollbar and the listeners. The layouts rewrite
 * their children's anchors, pivot, size and position on each pass, but Object's setters ignore
 * equal values, so a settled layout asks for no redraw. Inactive and destroyed children take no
 * slot.
 */
#include "engine/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Time.h"

namespace engine {

void CanvasGroup::SetAlpha(float a) {
    if (alpha == a) return;
    alpha = a;
    if (auto* e = Engine::Current()) e->MarkDirty();
}

// ScrollRect. The content hangs from the viewport's top-left corner; scrolling
// moves its anchored position between 0 and -overflow.
Vec2 ScrollRect::Overflow() const {
    if (!content) return {};
    RectF view = gameObject().LayoutRect();
    RectF c = content->LayoutRect();
    return {std::max(0.0f, c.w - view.w), std::max(0.0f, c.h - view.h)};
}

// 1 is the top, and content that fits also reads 1. Example: a 400 high view over 1000 high
// content has 600 of overflow; moved up by 150 it reads 1 - 150/600 = 0.75.
float ScrollRect::VerticalNormalizedPosition() const {
    if (!content) return 1;
    float over = Overflow().y;
    if (over <= 0) return 1;
    RectF view = gameObject().LayoutRect();
    float offset = view.y - content->LayoutRect().y;  // how far the content moved up
    return 1 - std::clamp(offset / over, 0.0f, 1.0f);
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
    if (!content) return;
    float over = Overflow().y;
    RectF view = gameObject().LayoutRect();
    float target = (1 - Clamp01(v)) * over;  // wanted offset
    float now = view.y - content->LayoutRect().y;
    Vec2 p = content->AnchoredPosition();
    // Moves by the difference, so the content's own anchors and pivot don't matter: from an offset
    // of 150 to a wanted 450, y drops by 300.
    content->SetAnchoredPosition({p.x, p.y - (target - now)});
    if (verticalScrollbar) verticalScrollbar->SetValue(Clamp01(v), false);
    onValueChanged({HorizontalNormalizedPosition(), Clamp01(v)});
}

float ScrollRect::HorizontalNormalizedPosition() const {
    if (!content) return 0;
    float over = Overflow().x;
    if (over <= 0) return 0;
    RectF view = gameObject().LayoutRect();
    float offset = view.x - content->LayoutRect().x;
    return std::clamp(offset / over, 0.0f, 1.0f);
}

// Here 0 is the left edge and 1 the right; no scrollbar or listener is told.
void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    if (!content) return;
    float over = Overflow().x;
    RectF view = gameObject().LayoutRect();
    float target = Clamp01(v) * over;
    float now = view.x - content->LayoutRect().x;
    Vec2 p = content->AnchoredPosition();
    content->SetAnchoredPosition({p.x - (target - now), p.y});
}

// Reading limits the position to 0..1 and writing it back puts the content there, which undoes any
// overshoot.
void ScrollRect::Clamp() {
    if (!content) return;
    if (vertical) SetVerticalNormalizedPosition(VerticalNormalizedPosition());
    if (horizontal) SetHorizontalNormalizedPosition(HorizontalNormalizedPosition());
}

void ScrollRect::OnBeginDrag(Vec2) {
    dragging_ = true;
    velocity_ = {};
}

void ScrollRect::OnDrag(Vec2, Vec2 delta) {
    if (!content) return;
    Vec2 p = content->AnchoredPosition();
    Vec2 move{horizontal ? delta.x : 0, vertical ? delta.y : 0};
    content->SetAnchoredPosition(p + move);
    Clamp();
    double dt = Time::unscaledDeltaTime() > 0 ? Time::unscaledDeltaTime() : 1.0 / 60;
    velocity_ = move * static_cast<float>(1.0 / dt);
}

void ScrollRect::OnEndDrag(Vec2) {
    dragging_ = false;
}

void ScrollRect::LateUpdate() {
    if (dragging_ || !content || !inertia) return;
    if (std::fabs(velocity_.x) < 5 && std::fabs(velocity_.y) < 5) {
        velocity_ = {};
        return;
    }
    float dt = static_cast<float>(Time::unscaledDeltaTime());
    content->SetAnchoredPosition(content->AnchoredPosition() + velocity_ * dt);
    Clamp();
    // The exponent makes the decay independent of the frame rate: 0.135 of the speed is left after
    // one second, however many frames it took.
    velocity_ = velocity_ * std::pow(0.135f, dt);  // like a decelerating fling
}

void GridLayout::Relayout() {
    auto& kids = gameObject().Children();
    int cols = std::max(1, columns);
    int index = 0;
    int total = 0;
    for (auto& k : kids)
        if (k->ActiveSelf() && !k->Destroyed()) ++total;
    RectF self = gameObject().LayoutRect();
    for (auto& k : kids) {
        if (!k->ActiveSelf() || k->Destroyed()) continue;
        int row = index / cols, col = index % cols;
        // The last row may be short: 5 children in 3 columns leave min(3, 5 - 3) = 2 for row 1,
        // and centring uses that width.
        int inRow = std::min(cols, total - row * cols);
        float rowWidth = inRow * cellSize.x + (inRow - 1) * spacing.x;
        float start = paddingLeft;
        if (centerRows) start = (self.w - rowWidth) / 2;
        float x = start + col * (cellSize.x + spacing.x);
        if (startCorner == Corner::UpperRight)
            x = centerRows ? self.w - (start + col * (cellSize.x + spacing.x)) - cellSize.x
                           : self.w - paddingRight - (col + 1) * cellSize.x - col * spacing.x;
        float y = paddingTop + row * (cellSize.y + spacing.y);
        k->SetAnchors({0, 0}, {0, 0});
        k->SetPivot({0, 0});
        k->SetSize(cellSize);
        k->SetAnchoredPosition({x, y});
        ++index;
    }
    if (fitHeight) {
        int rows = (total + cols - 1) / cols;
        float h = paddingTop + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
        auto& r = gameObject().Rect();
        if (r.anchorMin.y == r.anchorMax.y) gameObject().SetSize({r.sizeDelta.x, h});
    }
}

void VerticalLayout::Relayout() {
    float y = paddingTop;
    for (auto& k : gameObject().Children()) {
        if (!k->ActiveSelf() || k->Destroyed()) continue;
        Vec2 size = k->Size();
        // Anchored across the full width with a width of 0 added, the child gets this object's
        // width; its height was read before the anchors change.
        k->SetAnchors({0, 0}, {1, 0});
        k->SetPivot({0.5f, 0});
        k->SetSize({0, size.y});
        k->SetAnchoredPosition({0, y});
        y += size.y + spacing;
    }
    // Heights 100 and 50 with spacing 10 and top padding 5 leave y at 175; the trailing 10 comes
    // off, then the bottom padding is added.
    if (fitHeight) {
        auto& r = gameObject().Rect();
        if (r.anchorMin.y == r.anchorMax.y)
            gameObject().SetSize({r.sizeDelta.x, y - spacing + paddingBottom});
    }
}

}  // namespace engine

#pragma once
// Grouping and layout: canvas groups, masks, scroll views, grids.
#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Render.h"

namespace engine {

class CanvasGroup : public Component, public GroupProvider {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    void SetAlpha(float a);
    float GroupAlpha() const override { return alpha; }
    bool GroupInteractable() const override { return interactable; }
    bool GroupBlocksRaycasts() const override { return blocksRaycasts; }
    bool WantsUpdate() const override { return false; }
};

// Clips children to this object's rectangle while enabled.
class Mask : public Component, public ClipProvider {
  public:
    bool ClipsChildren() const override { return true; }
    bool WantsUpdate() const override { return false; }
};

// A viewport (this object, clipping) over a content child that is dragged to scroll.
class ScrollRect : public Component, public PointerTarget, public ClipProvider, public Drawable {
  public:
    Object* content = nullptr;
    bool vertical = true;
    bool horizontal = false;
    bool inertia = true;
    Scrollbar* verticalScrollbar = nullptr;
    Event<Vec2> onValueChanged;

    // 1 is the top (or left), 0 the bottom (or right).
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v);
    void StopMovement() { velocity_ = {}; }

    bool ClipsChildren() const override { return true; }
    bool RaycastTarget() const override { return true; }  // drags start anywhere inside
    void Draw(const DrawContext&, DrawList&) const override {}
    bool WantsDrag() const override { return true; }
    void OnBeginDrag(Vec2) override;
    void OnDrag(Vec2 pos, Vec2 delta) override;
    void OnEndDrag(Vec2) override;
    void OnPointerDown(Vec2) override { velocity_ = {}; }
    // A fling moves on its own; dragging follows input frames.
    double UpdateDueIn() const override {
        return !dragging_ && velocity_ != Vec2{} ? 0 : kOnOtherFrames;
    }

  protected:
    void LateUpdate() override;

  private:
    void Clamp();
    Vec2 Overflow() const;  // how far content exceeds the viewport
    Vec2 velocity_{};
    bool dragging_ = false;
};

enum class Corner { UpperLeft, UpperRight };

// Lays children out in cells, row by row; optionally sizes this object to fit.
class GridLayout : public Component {
  public:
    Vec2 cellSize{200, 200};
    Vec2 spacing{0, 0};
    float paddingLeft = 0, paddingTop = 0, paddingRight = 0;
    int columns = 1;  // fixed column count
    Corner startCorner = Corner::UpperLeft;
    bool centerRows = false;  // centre a row's cells horizontally
    bool fitHeight = false;   // grow this object's height to its rows
    void Relayout();
    double UpdateDueIn() const override { return kOnOtherFrames; }  // follows changes

  protected:
    void LateUpdate() override { Relayout(); }
    void OnEnable() override { Relayout(); }
};

// Stacks children top to bottom with their own heights.
class VerticalLayout : public Component {
  public:
    float spacing = 0, paddingTop = 0, paddingBottom = 0;
    bool fitHeight = true;
    void Relayout();
    double UpdateDueIn() const override { return kOnOtherFrames; }  // follows changes

  protected:
    void LateUpdate() override { Relayout(); }
    void OnEnable() override { Relayout(); }
};

}  // namespace engine

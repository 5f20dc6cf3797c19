#pragma once
// The win/lose/draw ring of a mode: one ring image per value filled to the
// running share, and a label with each share placed in the middle of its arc.
#include <array>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Math.h"

namespace UI {

class CircleChart : public engine::Component {
  public:
    std::vector<engine::Image*> circlesImage;  // drawn on top of each other
    std::vector<engine::Text*> circleText;
    std::array<int, 3> values{};  // draws, losses, wins
    float r = 150;
    float dif = 6.28f;
    engine::Vec2 centerPoint{};

    void ChangeValue(int equalsCount, int loseCount, int winCount);
    // The share of each value in percent; not numbers when all are zero.
    std::array<float, 3> Percents() const;
    void Redraw();

  protected:
    void FixedUpdate() override { Redraw(); }
};

}  // namespace UI

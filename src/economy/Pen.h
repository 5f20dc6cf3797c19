#pragma once
// A row of pen pictures with the countdown to the next pen. Only the row marked
// as the main counter moves the local count on when the countdown ends, and it
// then asks the server, whose values always win.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Object.h"

namespace Shop {

class Pen : public engine::Component {
  public:
    // A full row: the server recharges no further, so there is nothing to count down.
    static constexpr int kFullRow = 6;

    std::vector<engine::Image*> pens;
    std::string pen, breakPen, emptypen;  // picture files
    engine::Text* timeLeft = nullptr;
    engine::Object* TimeLeftObject = nullptr;
    bool mainPenCounter = false;
    int penCount = 0;

    void SetCount(int n);
    // One step of the countdown (run every second while the row is active).
    void Tick();

  protected:
    void OnEnable() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine Countdown();
};

}  // namespace Shop

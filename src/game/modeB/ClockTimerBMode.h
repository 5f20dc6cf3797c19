#pragma once
// Mode B's clock: three digits counting down from the round's seconds to 000.
#include "game/RoundClock.h"

namespace Manager::Game {

class ClockTimerBMode : public SceneClock<ClockTimerBMode, DigitClock> {
  public:
    ClockTimerBMode() : SceneClock(3) {}
    std::string TypeName() const override { return "ClockTimerBMode"; }
};

}  // namespace Manager::Game

#pragma once
// Mode A's round clock: two digits counting down from the round's time to 00.
#include "game/RoundClock.h"

namespace Manager::Game {

class ClockTimerAMode : public SceneClock<ClockTimerAMode, DigitClock> {
  public:
    ClockTimerAMode() : SceneClock(2) {}
    std::string TypeName() const override { return "ClockTimerAMode"; }
    // Shows the round's time before it starts.
    void PrepaireTimer(double time) { ShowSeconds(time); }
};

}  // namespace Manager::Game

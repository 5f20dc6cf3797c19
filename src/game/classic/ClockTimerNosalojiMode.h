#pragma once
// The round clock: three digits counting down from the round's time to 000, blank
// while no round's time is known.
#include "game/RoundClock.h"

namespace Manager::Game {

class ClockTimerNosalojiMode : public SceneClock<ClockTimerNosalojiMode, DigitClock> {
  public:
    ClockTimerNosalojiMode() : SceneClock(3) {}
    std::string TypeName() const override { return "ClockTimerNosalojiMode"; }
    // The round's time, still: the clock waits for the letter to be chosen.
    void PrepaireTimer(double time) {
        Stop();
        ShowSeconds(time);
    }
    // Stops and blanks the digits until the next round's time is known.
    void Clear() {
        Stop();
        Blank();
    }
};

}  // namespace Manager::Game

#pragma once
// The speed round's dial: one hand turning once clockwise over the round.
#include "engine/Object.h"
#include "game/RoundClock.h"
#include "net/TimeSpan.h"

namespace Manager::Game {

class ClockTimerSpeedMode : public SceneClock<ClockTimerSpeedMode, RoundClock> {
  public:
    engine::Object* arrow = nullptr;

    std::string TypeName() const override { return "ClockTimerSpeedMode"; }
    void StartTimer(Tools::TimeSpan time);
    // The hand's rotation about the axis out of the screen, in degrees: 0 at the start,
    // -360 after a whole round (negative turns clockwise).
    float HandAngle() const { return angle; }

  protected:
    void ShowRunning(double spent) override;

  private:
    void SetAngle(float a);
    float angle = 0;
};

}  // namespace Manager::Game

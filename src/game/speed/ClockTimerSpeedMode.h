#pragma once
// The speed round's dial: one hand turning once clockwise over the round.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "net/TimeSpan.h"

namespace Manager::Game {

class ClockTimerSpeedMode : public engine::Component {
  public:
    static inline ClockTimerSpeedMode* Instance = nullptr;
    engine::Object* arrow = nullptr;
    Tools::TimeSpan roundTime;  // zero: stopped
    double spendTime = 0;
    engine::Time::Clock::time_point startTime{};

    std::string TypeName() const override { return "ClockTimerSpeedMode"; }
    void StartTimer(Tools::TimeSpan time);
    // The round is over before its time: the hand stays where it is.
    void Stop() { roundTime = {}; }
    // The hand's rotation about the axis out of the screen, in degrees: 0 at the start,
    // -360 after a whole round (negative turns clockwise).
    float HandAngle() const { return angle; }

  protected:
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
    void Update() override;

  private:
    void SetAngle(float a);
    float angle = 0;
};

}  // namespace Manager::Game

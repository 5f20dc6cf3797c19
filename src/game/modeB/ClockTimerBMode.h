#pragma once
// Mode B's clock: three digits counting down from the round's seconds to 000.
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Time.h"

namespace Manager::Game {

class ClockTimerBMode : public engine::Component {
  public:
    static inline ClockTimerBMode* Instance = nullptr;
    engine::Text* time0 = nullptr;
    engine::Text* time1 = nullptr;
    engine::Text* time2 = nullptr;
    float roundTime = 0;  // 0: not running
    double spendTime = 0;
    engine::Time::Clock::time_point startTime{};

    std::string TypeName() const override { return "ClockTimerBMode"; }
    void StartTimer(double seconds);
    // The sheet is over before its time: the digits stay as they are.
    void Stop() { roundTime = 0; }
    // The seconds left as the three digits show them: halves to even, "0"-padded.
    static std::string Digits(double secondsLeft);

  protected:
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
    void Update() override;

  private:
    std::string shown;
};

}  // namespace Manager::Game

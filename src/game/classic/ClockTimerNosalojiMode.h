#pragma once
// The round clock: three digits counting down from the round's time to 000, blank
// while no round's time is known.
#include <chrono>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Time.h"

namespace Manager::Game {

class ClockTimerNosalojiMode : public engine::Component {
  public:
    static inline ClockTimerNosalojiMode* Instance = nullptr;
    engine::Text* time0 = nullptr;
    engine::Text* time1 = nullptr;
    engine::Text* time2 = nullptr;
    float roundTime = 0;
    double spendTime = 0;
    engine::Time::Clock::time_point startTime{};

    std::string TypeName() const override { return "ClockTimerNosalojiMode"; }
    void PrepaireTimer(double time);
    void StartTimer(double time);
    // Stops and blanks the digits until the next round's time is known.
    void Clear();
    // What the three digits show.
    std::string Shown() const;

  protected:
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
    void Update() override;

  private:
    void Show(double seconds);
    long long lastShown = -1;
};

}  // namespace Manager::Game

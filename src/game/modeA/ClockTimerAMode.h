#pragma once
// Mode A's round clock: two digits counting down from the round's time to 00.
#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Time.h"

namespace Manager::Game {

class ClockTimerAMode : public engine::Component {
  public:
    static inline ClockTimerAMode* Instance = nullptr;
    engine::Text* time0 = nullptr;
    engine::Text* time1 = nullptr;
    float roundTime = 0;  // 0: not running
    double spendTime = 0;
    engine::Time::Clock::time_point startTime{};

    std::string TypeName() const override { return "ClockTimerAMode"; }
    void PrepaireTimer(double time);
    void StartTimer(double time);
    // What the two digits show.
    std::string Shown() const;

  protected:
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
    void Update() override;

  private:
    void Show(double seconds);
};

}  // namespace Manager::Game

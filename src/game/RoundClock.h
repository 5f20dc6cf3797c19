#pragma once
// What every mode's round clock shares: how long the round runs, when it started and how
// far it has run. Each frame of a running round the mode's face shows the time; most faces
// are digits of the whole seconds left.
#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Time.h"

namespace Manager::Game {

class RoundClock : public engine::Component {
  public:
    double spendTime = 0;  // seconds since the start, as of the last frame
    engine::Time::Clock::time_point startTime{};

    // A round of `seconds` starts now.
    void StartTimer(double seconds);
    // The round is over before its time: the face stays as it is.
    void Stop() { roundTime = 0; }
    bool Running() const { return roundTime != 0; }

  protected:
    double RoundTime() const { return roundTime; }
    void Update() override;
    // The face `spent` seconds into the running round.
    virtual void ShowRunning(double spent) = 0;

  private:
    double roundTime = 0;  // 0: not running
};

// Digit texts showing the whole seconds left: halves to the even neighbour, never below
// zero, "0"-padded to the number of digits; a longer number shows its first digits.
class DigitClock : public RoundClock {
  public:
    engine::Text* time0 = nullptr;
    engine::Text* time1 = nullptr;
    engine::Text* time2 = nullptr;

    static std::string Digits(double secondsLeft, std::size_t width);
    // What the digits show.
    std::string Shown() const;

  protected:
    explicit DigitClock(std::size_t width) : width(std::min<std::size_t>(width, 3)) {}
    // Shows `secondsLeft`, running or not.
    void ShowSeconds(double secondsLeft);
    // Blanks the digits until the next round's time is known.
    void Blank();
    void ShowRunning(double spent) override;

  private:
    const std::size_t width;
    std::string shown;  // what the digits were last given; "" when blank
};

// The clock of the scene, for its mode manager to reach.
template <class Self, class Face>
class SceneClock : public Face {
  public:
    static inline Self* Instance = nullptr;

  protected:
    using Face::Face;
    void Awake() override { Instance = static_cast<Self*>(this); }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};

}  // namespace Manager::Game

#pragma once
// Frame time (scaled and unscaled) and the one injectable "now" clock.
#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

class Time {
  public:
    using Clock = std::chrono::system_clock;

    static double time() { return time_; }                  // scaled seconds since start
    static double unscaledTime() { return unscaledTime_; }  // real seconds since start
    static double deltaTime() { return deltaTime_; }
    static double unscaledDeltaTime() { return unscaledDeltaTime_; }
    static double fixedDeltaTime() { return fixedDeltaTime_; }
    static void SetFixedDeltaTime(double d) { fixedDeltaTime_ = d; }
    static double timeScale() { return timeScale_; }
    static void SetTimeScale(double s) { timeScale_ = s < 0 ? 0 : s; }
    static std::int64_t frameCount() { return frameCount_; }

    // The local date-time. By default the system clock; tests install a
    // manual clock that only moves when they say (or with the frames).
    static Clock::time_point Now();
    static void SetNowProvider(std::function<Clock::time_point()> provider);
    // A manual clock starting at `start` that advances with unscaled frame time.
    static void UseManualNow(Clock::time_point start);
    static void AdvanceManualNow(std::chrono::milliseconds by);
    static void UseSystemNow();

    // Called by the engine only.
    static void Reset();
    static void BeginFrame(double unscaledDelta);
    // Time that passed while the loop slept with nothing to do: the clocks move on, but
    // no frame's delta holds it (so fixed steps and per-frame movement do not catch up).
    static void Skip(double unscaledSeconds);

  private:
    static inline double time_ = 0, unscaledTime_ = 0, deltaTime_ = 0, unscaledDeltaTime_ = 0;
    static inline double fixedDeltaTime_ = 0.02, timeScale_ = 1;
    static inline std::int64_t frameCount_ = 0;
};

}  // namespace engine

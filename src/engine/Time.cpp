/*
 * Answers what the time is now and adds up frame time in statics shared by the whole program. Now
 * prefers the manual clock, then the provider, then the system clock. BeginFrame and Skip both
 * move the totals and push a manual clock on by the unscaled amount, but Skip leaves the deltas
 * and the frame count alone.
 */
#include "engine/Time.h"

#include <optional>

namespace engine {
namespace {
std::function<Time::Clock::time_point()> provider;
std::optional<Time::Clock::time_point> manualNow;
}  // namespace

Time::Clock::time_point Time::Now() {
    if (manualNow) return *manualNow;
    if (provider) return provider();
    return Clock::now();
}

void Time::SetNowProvider(std::function<Clock::time_point()> p) {
    manualNow.reset();
    provider = std::move(p);
}

void Time::UseManualNow(Clock::time_point start) {
    manualNow = start;
}

void Time::AdvanceManualNow(std::chrono::milliseconds by) {
    if (manualNow) *manualNow += by;
}

void Time::UseSystemNow() {
    manualNow.reset();
    provider = nullptr;
}

// Only the frame figures are reset; an installed manual clock or provider stays.
void Time::Reset() {
    time_ = unscaledTime_ = deltaTime_ = unscaledDeltaTime_ = 0;
    fixedDeltaTime_ = 0.02;
    timeScale_ = 1;
    frameCount_ = 0;
}

void Time::Skip(double unscaled) {
    if (unscaled <= 0) return;
    unscaledTime_ += unscaled;
    time_ += unscaled * timeScale_;
    if (manualNow)
        *manualNow +=
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(unscaled));
}

void Time::BeginFrame(double unscaledDelta) {
    if (unscaledDelta < 0) unscaledDelta = 0;
    unscaledDeltaTime_ = unscaledDelta;
    // At scale 0.5, a 0.02 s frame adds 0.01 to time_ and 0.02 to unscaledTime_.
    deltaTime_ = unscaledDelta * timeScale_;
    unscaledTime_ += unscaledDelta;
    time_ += deltaTime_;
    ++frameCount_;
    if (manualNow)
        *manualNow += std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(unscaledDelta));
}

}  // namespace engine

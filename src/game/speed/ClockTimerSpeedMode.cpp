#include "game/speed/ClockTimerSpeedMode.h"

#include <chrono>
#include <cmath>

namespace Manager::Game {

void ClockTimerSpeedMode::StartTimer(Tools::TimeSpan time) {
    SetAngle(0);
    startTime = engine::Time::Now();
    roundTime = time;
    spendTime = 0;
}

void ClockTimerSpeedMode::SetAngle(float a) {
    angle = a;
    // The engine turns clockwise for positive angles.
    if (arrow) arrow->SetRotation(-a);
}

void ClockTimerSpeedMode::Update() {
    if (roundTime.Ticks() == 0) return;
    spendTime = std::chrono::duration<double>(engine::Time::Now() - startTime).count();
    const double total = roundTime.TotalSeconds();
    if (spendTime > total) return;  // the hand stays where it last was
    const double whole = std::floor(total);
    // A round shorter than a second has no whole second to divide by: the hand goes
    // round at once.
    SetAngle(whole < 1 ? -360.0f : static_cast<float>(-(spendTime * 360.0 / whole)));
}

}  // namespace Manager::Game

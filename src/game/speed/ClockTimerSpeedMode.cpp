#include "game/speed/ClockTimerSpeedMode.h"

#include <cmath>

namespace Manager::Game {

void ClockTimerSpeedMode::StartTimer(Tools::TimeSpan time) {
    SetAngle(0);
    RoundClock::StartTimer(time.TotalSeconds());
}

void ClockTimerSpeedMode::SetAngle(float a) {
    angle = a;
    // The engine turns clockwise for positive angles.
    if (arrow) arrow->SetRotation(-a);
}

void ClockTimerSpeedMode::ShowRunning(double spent) {
    const double total = RoundTime();
    if (spent > total) return;  // the hand stays where it last was
    const double whole = std::floor(total);
    // A round shorter than a second has no whole second to divide by: the hand goes
    // round at once.
    SetAngle(whole < 1 ? -360.0f : static_cast<float>(-(spent * 360.0 / whole)));
}

}  // namespace Manager::Game

#include "game/modeA/ClockTimerAMode.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace Manager::Game {

void ClockTimerAMode::PrepaireTimer(double time) {
    Show(time);
}

void ClockTimerAMode::StartTimer(double time) {
    startTime = engine::Time::Now();
    roundTime = static_cast<float>(time);
}

void ClockTimerAMode::Update() {
    if (roundTime == 0) return;
    spendTime = std::chrono::duration<double>(engine::Time::Now() - startTime).count();
    Show(std::max(static_cast<double>(roundTime) - spendTime, 0.0));
}

void ClockTimerAMode::Show(double seconds) {
    // Halves go to the even neighbour (the default rounding mode). Three digits and
    // more show only their first two.
    std::string s = std::to_string(std::llrint(seconds));
    if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
    if (time0 && time0->GetText() != s.substr(0, 1)) time0->SetText(s.substr(0, 1));
    if (time1 && time1->GetText() != s.substr(1, 1)) time1->SetText(s.substr(1, 1));
}

std::string ClockTimerAMode::Shown() const {
    return (time0 ? time0->GetText() : "") + (time1 ? time1->GetText() : "");
}

}  // namespace Manager::Game

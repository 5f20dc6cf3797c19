/*
 * Counts a round down on three digit texts. StartTimer notes the start and the length, and Update
 * works out the time left from the clock on each call, so slow frames add no drift.
 */
#include "game/modeB/ClockTimerBMode.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Manager::Game {

std::string ClockTimerBMode::Digits(double secondsLeft) {
    // llrint rounds halves to the even neighbour in the default rounding mode.
    std::string s = std::to_string(std::llrint(std::max(secondsLeft, 0.0)));
    // 7 becomes "007"; Update needs three characters to cut its digits from.
    if (s.size() < 3) s.insert(0, 3 - s.size(), '0');
    return s;
}

void ClockTimerBMode::StartTimer(double seconds) {
    startTime = engine::Time::Now();
    roundTime = static_cast<float>(seconds);
}

void ClockTimerBMode::Update() {
    if (roundTime == 0) return;
    spendTime = std::chrono::duration<double>(engine::Time::Now() - startTime).count();
    const std::string s = Digits(static_cast<double>(roundTime) - spendTime);
    if (s == shown) return;
    shown = s;
    if (time0) time0->SetText(s.substr(0, 1));
    if (time1) time1->SetText(s.substr(1, 1));
    if (time2) time2->SetText(s.substr(2, 1));
}

}  // namespace Manager::Game

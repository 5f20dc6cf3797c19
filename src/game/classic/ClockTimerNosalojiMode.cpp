/*
 * Shows a round's remaining seconds as three separate digits. PrepaireTimer shows the full time
 * standing still, StartTimer sets it running, and Update works the rest out from the start
 * instant, so uneven frames add no drift.
 */
#include "game/classic/ClockTimerNosalojiMode.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Manager::Game {

void ClockTimerNosalojiMode::PrepaireTimer(double time) {
    // Zero is the stopped state: Update leaves the digits alone.
    roundTime = 0;
    Show(time);
}

void ClockTimerNosalojiMode::StartTimer(double time) {
    startTime = engine::Time::Now();
    roundTime = static_cast<float>(time);
}

void ClockTimerNosalojiMode::Clear() {
    roundTime = 0;
    // Otherwise a next round that begins with the number last shown would stay blank.
    lastShown = -1;
    for (auto* t : {time0, time1, time2})
        if (t) t->SetText("");
}

void ClockTimerNosalojiMode::Update() {
    if (roundTime == 0) return;
    spendTime = std::chrono::duration<double>(engine::Time::Now() - startTime).count();
    Show(std::max(static_cast<double>(roundTime) - spendTime, 0.0));
}

void ClockTimerNosalojiMode::Show(double seconds) {
    // Halves go to the even neighbour (the default rounding mode).
    const long long n = std::llrint(seconds);
    if (n == lastShown) return;
    lastShown = n;
    std::string s = std::to_string(n);
    // 7 becomes "007".
    if (s.size() < 3) s.insert(0, 3 - s.size(), '0');
    if (time0) time0->SetText(s.substr(0, 1));
    if (time1) time1->SetText(s.substr(1, 1));
    if (time2) time2->SetText(s.substr(2, 1));
}

std::string ClockTimerNosalojiMode::Shown() const {
    std::string s;
    for (auto* t : {time0, time1, time2}) s += t ? t->GetText() : "";
    return s;
}

}  // namespace Manager::Game

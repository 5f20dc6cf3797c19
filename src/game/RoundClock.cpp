/*
 * Measures a running round from its start time and turns the seconds left into digit texts.
 * StartTimer sets what Update reads each frame; Update passes the elapsed seconds to ShowRunning,
 * which a digit face answers through ShowSeconds and Digits. The end of the round's time does not
 * stop the clock: the digits stay at zero until Stop or another StartTimer.
 */
#include "game/RoundClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Manager::Game {

void RoundClock::StartTimer(double seconds) {
    startTime = engine::Time::Now();
    spendTime = 0;
    roundTime = seconds;
}

void RoundClock::Update() {
    if (!Running()) return;
    spendTime = std::chrono::duration<double>(engine::Time::Now() - startTime).count();
    ShowRunning(spendTime);
}

std::string DigitClock::Digits(double secondsLeft, std::size_t width) {
    // llrint rounds halves to the even neighbour in the default rounding mode.
    std::string s = std::to_string(std::llrint(std::max(secondsLeft, 0.0)));
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    // With a width of 3, 7 gives "007" and 1234 gives "123".
    return s.substr(0, width);
}

void DigitClock::ShowSeconds(double secondsLeft) {
    const std::string s = Digits(secondsLeft, width);
    // Blank empties `shown`, so the next time is written even when it equals the last one.
    if (s == shown) return;
    shown = s;
    engine::Text* texts[] = {time0, time1, time2};
    for (std::size_t i = 0; i < width; ++i)
        if (texts[i]) texts[i]->SetText(s.substr(i, 1));
}

void DigitClock::Blank() {
    shown.clear();
    for (auto* t : {time0, time1, time2})
        if (t) t->SetText("");
}

void DigitClock::ShowRunning(double spent) {
    ShowSeconds(RoundTime() - spent);
}

std::string DigitClock::Shown() const {
    const engine::Text* texts[] = {time0, time1, time2};
    std::string s;
    for (std::size_t i = 0; i < width; ++i) s += texts[i] ? texts[i]->GetText() : "";
    return s;
}

}  // namespace Manager::Game

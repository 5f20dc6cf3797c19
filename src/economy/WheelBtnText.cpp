/*
 * Turns the user's wheel time into either a ready free spin or a countdown redrawn once a second.
 * Start and the server's notification both copy the time and go through WheelTimeSeter, which ends
 * the old countdown before choosing. The result is shared through Server::Account::UseWheel, which
 * is set before onChanged runs, so a listener reads the new state.
 */
#include "economy/WheelBtnText.h"

#include <string>

#include "account/Account.h"
#include "account/DataManager.h"
#include "engine/Object.h"

namespace Shop {

void WheelBtnText::Awake() {
    if (!instanse) instanse = this;
}

void WheelBtnText::Start() {
    if (const auto& user = Data::DataManager::User) WheelTime = user->WheelTime;
    WheelTimeSeter();
    // The server's own timer decides; every new wheel time it sends restarts the countdown.
    Server::Account::wheelTimeUpdated = [this] {
        if (const auto& user = Data::DataManager::User) WheelTime = user->WheelTime;
        WheelTimeSeter();
    };
}

void WheelBtnText::OnDestroy() {
    if (instanse != this) return;
    instanse = nullptr;
    // The stored callback holds this pointer, so it has to go before the component does.
    Server::Account::wheelTimeUpdated = nullptr;
}

void WheelBtnText::ShowSpin() {
    if (TimeText) TimeText->SetText(kSpin);
    if (TimeTextWheelPage) TimeTextWheelPage->gameObject().SetActive(false);
    if (onChanged) onChanged();
}

void WheelBtnText::WheelTimeSeter() {
    // Strictly negative: a time of exactly zero still enters the countdown, whose first step then
    // opens the spin.
    Server::Account::UseWheel = WheelTime.Ticks() < 0;
    // Whole seconds, split by division and remainder: 3725 gives 1:2:5.
    const std::int64_t total = WheelTime.Ticks() / Tools::TicksPerSecond;
    TimeConverted = {static_cast<int>(total / 3600 % 24), static_cast<int>(total / 60 % 60),
                     static_cast<int>(total % 60)};
    // Two running countdowns would each take seconds off the same TimeConverted.
    if (countdown) StopRoutine(countdown);
    countdown = {};
    if (Server::Account::UseWheel) {
        ShowSpin();
    } else {
        if (onChanged) onChanged();
        countdown = StartRoutine(TurnTimeReminder());
    }
}

engine::Routine WheelBtnText::TurnTimeReminder() {
    auto& t = TimeConverted;
    while (true) {
        // The second is taken off before the text is drawn, borrowing from minutes and then hours:
        // 1:0:0 is first shown as 0:59:59. With nothing left to borrow the routine opens the spin
        // and ends.
        if (t.seconds > 0) {
            --t.seconds;
        } else {
            t.seconds = 59;
            if (t.minutes > 0) {
                --t.minutes;
            } else {
                t.minutes = 59;
                if (t.hours > 0) {
                    --t.hours;
                } else {
                    Server::Account::UseWheel = true;
                    ShowSpin();
                    co_return;
                }
            }
        }
        const std::string time = std::to_string(t.hours) + ":" + std::to_string(t.minutes) + ":" +
                                 std::to_string(t.seconds);
        if (TimeText) TimeText->SetText(time);
        if (TimeTextWheelPage) {
            TimeTextWheelPage->gameObject().SetActive(true);
            TimeTextWheelPage->SetText(kUntilNextFree + time);
        }
        co_await engine::Seconds{1};
    }
}

}  // namespace Shop

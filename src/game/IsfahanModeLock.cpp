/*
 * Decides whether mode B is open from two counters kept in the prefs, and shows the result on the
 * panel. Start launches LateStart, which clears counters left from another server day, colours the
 * lines, settles the lock and then starts DayCounter. Pausing or quitting stores the server's
 * date, which the next LateStart compares with the current one.
 */
#include "game/IsfahanModeLock.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "game/LeagueTime.h"
#include "net/ServerTime.h"
#include "ui/MessageBox.h"

namespace Manager::Game {

namespace {
// The server's clock, or nothing before it was heard.
bool ServerNow(Tools::DateTime& out) {
    auto* st = TcpClientKit::ServerTime::Instance();
    // Zero ticks means the clock has not been heard yet; out is then left untouched.
    if (!st || st->Time().Ticks() == 0) return false;
    out = st->Time();
    return true;
}
}  // namespace

void IsfahanModeLock::Awake() {
    RegisterAction("AlertUser", std::function<void()>([this] { AlertUser(); }));
}

void IsfahanModeLock::Start() {
    StartRoutine(LateStart());
}

engine::Routine IsfahanModeLock::LateStart() {
    co_await engine::Seconds{1};
    const bool haveTime = ServerNow(dt);
    const std::string stored = engine::Prefs::GetString(kDateQuitKey, "");
    if (!stored.empty()) {
        if (!League::ParseDateText(stored, dateQuit)) {
            engine::Log::Warning("dateQuit \"" + stored + "\" is not a date-time; counters kept");
        } else if (!haveTime) {
            // Against an unknown clock every stored day would look like another day.
            engine::Log::Warning("server time unknown; the league's day is not checked");
        } else if (dateQuit.Year() != dt.Year() || dateQuit.Month() != dt.Month() ||
                   dateQuit.Day() != dt.Day()) {
            // Zeroed before the reads below, so those load the reset values. Only the calendar
            // date counts: 23:59 followed by 00:01 resets, while two times on one date do not.
            engine::Prefs::SetInt(kModeAKey, 0);
            engine::Prefs::SetInt(kModeBKey, 0);
        }
    }
    modeA = engine::Prefs::GetInt(kModeAKey, 0);
    modeB = engine::Prefs::GetInt(kModeBKey, 0);
    for (int i = 0; i < modeA && i < static_cast<int>(linesA.size()); ++i)
        if (linesA[i]) linesA[i]->SetColor({1, 1, 1, 1});
    for (int i = 0; i < modeB && i < 3 && i < static_cast<int>(linesB.size()); ++i)
        if (linesB[i]) linesB[i]->SetColor(hadeghOff);
    if (modeA == 5) isBOpen = true;
    // Must follow the modeA test: with modeA 5 and modeB 3, the line above opens B and this one
    // closes it again. When neither test holds, isBOpen keeps the value it had.
    if (modeB > 2) isBOpen = false;
    if (isBOpen) {
        if (cancelButton) cancelButton->SetActive(false);
    } else {
        if (modeBButton) modeBButton->SetInteractable(false);
        for (auto* l : linesB)
            if (l) l->SetColor(hadeghOff);
    }
    if (!isBOpen && modeA == 5 && timeText) timeText->gameObject().SetActive(true);
    const Tools::DateTime now = Tools::DateTime::Now();
    const auto midnight = Tools::DateTime::FromDate(now.Year(), now.Month(), now.Day());
    ts1 = midnight.Add(Tools::TimeSpan::FromDays(1)) - dt;
    ready = true;
    StartRoutine(DayCounter());
}

engine::Routine IsfahanModeLock::DayCounter() {
    for (;;) {
        co_await engine::Seconds{1};
        // ts1 stands still while B is open or modeA is not 5, but the loop keeps checking each
        // second.
        if (isBOpen || modeA != 5) continue;
        ts1 = ts1 - Tools::TimeSpan::FromSeconds(1);
        const std::int64_t total = ts1.Ticks() / Tools::TicksPerSecond;
        // The parts are not padded: 3725 seconds show as 1:2:5.
        const std::int64_t h = total / 3600 % 24, m = total / 60 % 60, s = total % 60;
        if (timeText)
            timeText->SetText(std::to_string(h) + ":" + std::to_string(m) + ":" +
                              std::to_string(s));
        if (h == 0 && m == 0 && s == 0) co_return;
    }
}

void IsfahanModeLock::AlertUser() {
    // Silent while B is open; otherwise a modeA of 5 selects the used-up text and other values the
    // win-five text.
    if (isBOpen) return;
    auto* mb = Tools::MessageBox::Instance;
    if (!mb) return;
    mb->ShowMessage(0.5f, modeA == 5 ? kPlaysUsedUp : kWinFive,
                    Tools::MessageBox::MessageType::Alert, true, true);
}

void IsfahanModeLock::WriteDateQuit() {
    Tools::DateTime now;
    // Without a server time nothing is written, so the date stored earlier remains for the next
    // day check.
    if (!ServerNow(now)) return;
    engine::Prefs::SetString(kDateQuitKey, League::DateText(now));
}

void IsfahanModeLock::OnApplicationPause(bool paused) {
    if (paused) WriteDateQuit();
}

void IsfahanModeLock::OnApplicationQuit() {
    WriteDateQuit();
}

}  // namespace Manager::Game

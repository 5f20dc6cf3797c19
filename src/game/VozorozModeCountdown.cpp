/*
 * Keeps the league button closed until both remote flags read 0, and runs a days-to-seconds
 * countdown on the panel. When remote values arrive, two handlers store one flag each and run the
 * matching check, and both checks end by trying to open the button. The flags are static, so they
 * outlast the component, and a menu opened again starts from the last values. Server time is read
 * once; after that the countdown takes off one second per step by itself.
 */
#include "game/VozorozModeCountdown.h"

#include <charconv>

#include "engine/Log.h"
#include "engine/Object.h"
#include "game/LeagueTime.h"
#include "net/ServerTime.h"
#include "platform/RemoteConfig.h"

namespace Manager::Game {

// A missing config or unreadable text gives 0, which counts as open. The whole string must be a
// number: "1" gives 1, while "1 " stops before the end and gives 0.
int VozorozModeCountdown::RemoteInt(const char* key) {
    auto* rc = Platform::RemoteConfig::Current();
    const std::string s = rc ? rc->GetString(key, "0") : std::string("0");
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        engine::Log::Warning(std::string("remote value ") + key + " \"" + s +
                             "\" is not a number; read as 0");
        return 0;
    }
    return v;
}

void VozorozModeCountdown::Start() {
    if (auto* rc = Platform::RemoteConfig::Current()) {
        eydToken = rc->ValuesUpdated.Add([this] { BeforeEydDisable(); });
        tempToken = rc->ValuesUpdated.Add([this] { TemporaryDisable(); });
    }
    // Applies flags left by an earlier instance before new values are fetched. The handlers are
    // added first so that the fetch cannot finish unheard.
    EydCheck();
    TempCheck();
    if (auto* st = TcpClientKit::ServerTime::Instance(); st && st->Time().Ticks() != 0) GetTime();
    if (auto* rc = Platform::RemoteConfig::Current()) rc->Fetch();
}

// Both handlers hold this object's pointer, so they must leave the event before it goes.
void VozorozModeCountdown::OnDestroy() {
    if (auto* rc = Platform::RemoteConfig::Current()) {
        rc->ValuesUpdated.Remove(eydToken);
        rc->ValuesUpdated.Remove(tempToken);
    }
}

void VozorozModeCountdown::BeforeEydDisable() {
    beforeEyd = RemoteInt("countdown30");
    EydCheck();
}

void VozorozModeCountdown::TemporaryDisable() {
    temp = RemoteInt("countdown");
    TempCheck();
}

void VozorozModeCountdown::EydCheck() {
    if (beforeEyd == 1) {
        if (panel) panel->SetActive(true);
        if (wellBlur) wellBlur->SetActive(true);
        if (hadeghTimeText) hadeghTimeText->SetActive(false);
        if (DateTextTemp) DateTextTemp->gameObject().SetActive(false);
    }
    UpdateButton();
}

void VozorozModeCountdown::TempCheck() {
    if (temp == 1) {
        if (panel) panel->SetActive(true);
        if (wellBlur) wellBlur->SetActive(true);
        if (hadeghTimeText) hadeghTimeText->SetActive(false);
        if (DateTextEyd) DateTextEyd->gameObject().SetActive(false);
    }
    UpdateButton();
}

// Only ever opens the button: a flag of 2, not yet known, holds it back just as 1 does.
void VozorozModeCountdown::UpdateButton() {
    if (wellButton && temp == 0 && beforeEyd == 0) wellButton->SetInteractable(true);
}

void VozorozModeCountdown::GetTime() {
    auto* st = TcpClientKit::ServerTime::Instance();
    if (!st) return;
    dt = st->Time();
    Tools::DateTime start;
    if (!League::ParseDateText(modeDate, start)) {
        engine::Log::Warning("league start \"" + modeDate + "\" is not a date-time");
        return;
    }
    ts1 = start - dt;
    StartRoutine(Countdown());
}

engine::Routine VozorozModeCountdown::Countdown() {
    for (;;) {
        co_await engine::Seconds{1};
        ts1 = ts1 - Tools::TimeSpan::FromSeconds(1);
        // Whole seconds left, split below by division and remainder: 93784 gives 1 day, 2 hours, 3
        // minutes and 4 seconds.
        const std::int64_t total = ts1.Ticks() / Tools::TicksPerSecond;
        if (DateTextEyd)
            DateTextEyd->SetText(std::to_string(total / 86400) + " روز و " +
                                 std::to_string(total / 3600 % 24) + " ساعت و " +
                                 std::to_string(total / 60 % 60) + " دقیقه و " +
                                 std::to_string(total % 60) + " ثانیه تا شروع لیگ اصفهان ");
    }
}

}  // namespace Manager::Game

/*
 * Redraws a row of pen pictures and its clock once a second from the signed-in user's shared
 * record. OnEnable starts the routine that calls Tick, which paints the row through SetCount and
 * then works out the time left. A main counter also edits that record and asks the server for
 * fresh values.
 */
#include "economy/Pen.h"

#include <algorithm>
#include <string>

#include "account/DataManager.h"
#include "economy/Send.h"

namespace Shop {

void Pen::SetCount(int n) {
    // An unchanged row is not repainted, except at 0, which is also the value before the first
    // paint.
    if (penCount > 0 && penCount == n) return;
    penCount = n;
    for (auto* slot : pens)
        if (slot) slot->SetPicture(emptypen);
    // A count beyond the row fills just the pictures there are.
    const int full = std::clamp(n, 0, static_cast<int>(pens.size()));
    for (int i = 0; i < full; ++i)
        if (pens[static_cast<std::size_t>(i)]) pens[static_cast<std::size_t>(i)]->SetPicture(pen);
}

void Pen::OnEnable() {
    StartRoutine(Countdown());
}

engine::Routine Pen::Countdown() {
    while (true) {
        Tick();
        co_await engine::Seconds{1};
    }
}

void Pen::Tick() {
    const auto& user = Data::DataManager::User;
    if (!user) return;
    SetCount(user->Pen);
    if (user->Pen >= kFullRow) {
        if (TimeLeftObject) TimeLeftObject->SetActive(false);
        return;
    }
    if (TimeLeftObject) TimeLeftObject->SetActive(true);
    const auto now = Tools::DateTime::Now();
    const auto s =
        static_cast<std::int64_t>((user->TimeLeft.Ticks() - now.Ticks()) / Tools::TicksPerSecond);
    if (s < 1 && mainPenCounter) {
        // Keeps the row moving until the server's values arrive; they override this.
        user->Pen += user->Pen % 2 == 0 ? 2 : 1;
        if (user->Pen < 2 * static_cast<int>(pens.size())) {
            // Moving the deadline on also keeps the next tick from adding pens again.
            user->TimeLeft = now.Add(user->ChargePenTime + user->ChargePenTime);
        } else {
            user->NextPenTime = Tools::TimeSpan();
            if (TimeLeftObject) TimeLeftObject->SetActive(false);
        }
        TrySend("UpdateValues", "");
    }
    // s was taken before the deadline moved, so this tick shows zero and the new time follows a
    // second later.
    const std::int64_t shown = std::max<std::int64_t>(s, 0);
    if (timeLeft) timeLeft->SetText(std::to_string(shown / 60) + ":" + std::to_string(shown % 60));
}

}  // namespace Shop
